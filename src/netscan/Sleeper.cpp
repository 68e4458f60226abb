/*
 * Waits in real time; a zero or negative time returns at once.
 */
#include "netscan/Sleeper.h"

#include <chrono>
#include <thread>

namespace netscan {

void SystemSleeper::SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace netscan
