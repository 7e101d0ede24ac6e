#include "services/focus/first_harvest_prompt.h"

#include <atomic>

namespace tamrivel::focus {

namespace {
std::atomic<FirstHarvestPrompt*> g_installed{nullptr};
}

QCoro::Task<void> FirstHarvestPrompt::maybeShow(QPointer<QObject>) { co_return; }

FirstHarvestPrompt& FirstHarvestPrompt::instance() {
    static FirstHarvestPrompt fallback;
    FirstHarvestPrompt* p = g_installed.load();
    return p ? *p : fallback;
}

void FirstHarvestPrompt::setInstance(FirstHarvestPrompt* prompt) { g_installed.store(prompt); }

}  // namespace tamrivel::focus
