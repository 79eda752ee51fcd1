// The next run of the application, which the failing-write scenarios start
// in a fresh process: it logs in on the flow and the log that the scenario
// left behind, and releases its instance.
#include <cstdlib>
#include <string>

#include "disk/disk_world.h"

namespace ovdisk {
namespace {

TEST(DiskNextRun, LogsInOnTheFlowLeftBehind)
{
    const char* dir = std::getenv(kChildDir);
    const char* front = std::getenv(kChildFront);
    if (dir == nullptr || front == nullptr) {
        GTEST_SKIP() << "the next run of the application, started by the failing-write scenarios";
    }
    CTrader trader(dir, front);
    ASSERT_EQ(trader.LogIn(), 0);
    trader.Release();
}

}  // namespace
}  // namespace ovdisk
