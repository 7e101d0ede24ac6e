// tamrivel-devserver: a loopback stand-in of the hosted backend for development and tests.
#include "server.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

using tamrivel::devserver::Config;
using tamrivel::devserver::DevServer;

namespace {

const char* kUsage =
    "usage: tamrivel-devserver [options]\n"
    "  --data DIR                 data folder (default: a new temporary folder, removed at exit)\n"
    "  --port N                   port on 127.0.0.1 (0, the default: any free port)\n"
    "  --jwt-secret TEXT          HS256 secret (default: random, kept in the data folder)\n"
    "  --anon-key TEXT            publishable key expected in the apikey header\n"
    "  --confirm-email            sign-up waits for the e-mailed confirmation code\n"
    "  --access-token-ttl SECS    access-token lifetime (default 3600)\n"
    "  --otp-ttl SECS             lifetime of e-mailed codes (default 86400)\n"
    "  --email-interval SECS      minimum time between two mails to one user (default 60; 0: none)\n"
    "  --refresh-token-reuse-interval SECS\n"
    "                             how long a rotated refresh token may be swapped again (default 10)\n"
    "  --manifest FILE            served at /apps/tamrivel/versions.json\n"
    "  --sync-keepalive-ms N      interval of the sync stream's keepalive lines (default 20000)\n"
    "  --verbose                  log every request (method, path, status) to standard error\n"
    "The first line on standard output is \"listening on 127.0.0.1:PORT\".\n";

[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "tamrivel-devserver: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

long long number(const std::string& option, const std::string& text, long long min, long long max) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < min || v > max)
        usageError(option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    Config cfg;
    bool tempData = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--data") cfg.dataDir = value();
        else if (a == "--port") cfg.port = int(number(a, value(), 0, 65535));
        else if (a == "--jwt-secret") cfg.jwtSecret = value();
        else if (a == "--anon-key") cfg.anonKey = value();
        else if (a == "--confirm-email") cfg.confirmEmail = true;
        else if (a == "--access-token-ttl") cfg.accessTokenTtl = number(a, value(), 1, 100000000);
        else if (a == "--otp-ttl") cfg.otpTtl = number(a, value(), 1, 100000000);
        else if (a == "--email-interval") cfg.emailInterval = number(a, value(), 0, 100000000);
        else if (a == "--refresh-token-reuse-interval") cfg.refreshTokenReuseInterval = number(a, value(), 0, 100000000);
        else if (a == "--manifest") cfg.manifestFile = value();
        else if (a == "--sync-keepalive-ms") cfg.syncKeepaliveMs = number(a, value(), 50, 100000000);
        else if (a == "--verbose") cfg.verbose = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else usageError("unknown option " + a);
    }
    if (cfg.anonKey.empty())
        usageError("--anon-key must not be empty");
    if (!cfg.manifestFile.empty() && !std::filesystem::is_regular_file(cfg.manifestFile)) {
        std::fprintf(stderr, "tamrivel-devserver: manifest %s is not a readable file\n", cfg.manifestFile.c_str());
        return 1;
    }

    std::error_code ec;
    if (cfg.dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "tamrivel-devserver-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "tamrivel-devserver: cannot create a temporary folder: %s\n", std::strerror(errno));
            return 1;
        }
        cfg.dataDir = pattern;
        tempData = true;
    } else {
        std::filesystem::create_directories(cfg.dataDir, ec);
        if (ec || !std::filesystem::is_directory(cfg.dataDir)) {
            std::fprintf(stderr, "tamrivel-devserver: cannot use data folder %s: %s\n", cfg.dataDir.c_str(),
                         ec ? ec.message().c_str() : "not a folder");
            return 1;
        }
    }
    // The folder holds the JWT secret and password hashes.
    chmod(cfg.dataDir.c_str(), 0700);

    // Signals go to one waiting thread; every other thread inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    int rc = 0;
    try {
        DevServer server(cfg);
        const int port = server.bind();
        if (port <= 0) {
            std::fprintf(stderr, "tamrivel-devserver: cannot listen on 127.0.0.1:%d\n", cfg.port);
            rc = 1;
        } else {
            std::atomic<bool> done{false};
            std::thread waiter([&] {
                const timespec tick{0, 200 * 1000 * 1000};
                while (!done) {
                    if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                        server.stop();
                        return;
                    }
                }
            });
            std::fprintf(stderr, "tamrivel-devserver: data in %s\n", cfg.dataDir.c_str());
            std::printf("listening on 127.0.0.1:%d\n", port);
            std::fflush(stdout);
            if (!server.listen())
                rc = 1;
            done = true;
            waiter.join();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tamrivel-devserver: %s\n", e.what());
        rc = 1;
    }
    if (tempData)
        std::filesystem::remove_all(cfg.dataDir, ec);
    return rc;
}
