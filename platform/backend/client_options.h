#pragma once

#include <QString>
#include <chrono>

namespace tamrivel {
class Clock;
}

namespace tamrivel::backend {

struct ClientOptions {
    QString baseUrl;  // https://<project>.<domain>, or http on loopback
    QString apiKey;   // publishable key, sent as "apikey"
    std::chrono::milliseconds requestTimeout{15000};
    std::chrono::milliseconds refreshTimeout{5000};
    // Refresh when the access token expires within this margin.
    std::chrono::seconds refreshMargin{60};
    // How often the signed-in client checks whether a refresh is due.
    std::chrono::milliseconds autoRefreshTick{30000};
    // Wall time (token expiry) and timers (time-outs, the refresh tick); the
    // process-wide clock when null.
    tamrivel::Clock* clock = nullptr;
};

}  // namespace tamrivel::backend
