#include "runner/runner_main.h"

int main(int argc, char** argv) { return tamrivel::runner::runnerMain(argc, argv); }
