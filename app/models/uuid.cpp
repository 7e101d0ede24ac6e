#include "models/uuid.h"

#include <QRandomGenerator>

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace tamrivel {

namespace {

struct State {
    std::mutex mutex;
    std::uint64_t lastMs = 0;
    std::uint32_t counter = 0;  // 12 bits
};

State& state() {
    static State s;
    return s;
}

// A fresh counter starts in the lower half so that thousands of ids fit into one
// millisecond before the time field has to move on.
std::uint32_t freshCounter() {
    return QRandomGenerator::system()->bounded(2048u);
}

}  // namespace

QString newUuid() {
    const auto nowMs =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());

    std::uint64_t ms;
    std::uint32_t counter;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (nowMs > s.lastMs) {
            s.lastMs = nowMs;
            s.counter = freshCounter();
        } else if (++s.counter > 0xFFF) {
            // Counter spent (or the clock went back): borrow the next millisecond
            // rather than repeat or go backwards.
            ++s.lastMs;
            s.counter = freshCounter();
        }
        ms = s.lastMs;
        counter = s.counter;
    }

    const std::uint64_t randB = QRandomGenerator::system()->generate64();

    std::array<unsigned char, 16> b{};
    for (int i = 0; i < 6; ++i) b[i] = static_cast<unsigned char>(ms >> (8 * (5 - i)));
    b[6] = static_cast<unsigned char>(0x70 | ((counter >> 8) & 0x0F));
    b[7] = static_cast<unsigned char>(counter & 0xFF);
    for (int i = 8; i < 16; ++i) b[i] = static_cast<unsigned char>(randB >> (8 * (15 - i)));
    b[8] = static_cast<unsigned char>(0x80 | (b[8] & 0x3F));

    static constexpr char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += QLatin1Char('-');
        out += QLatin1Char(hex[b[i] >> 4]);
        out += QLatin1Char(hex[b[i] & 0x0F]);
    }
    return out;
}

}  // namespace tamrivel
