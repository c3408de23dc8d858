// The monotonic clock; the local time lives in each backend.
#include "platform/Clock.h"

#include <chrono>
#include <thread>

uint64_t GetTickCountMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
