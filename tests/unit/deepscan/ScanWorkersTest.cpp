// CScanWorkers: every job of a batch runs once on a numbered worker, and posted jobs run beside them.
#include "engine/deepscan/ScanWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

TEST(ScanWorkers, RunsEveryJobOnceOnANumberedWorkerBatchAfterBatch) {
    for (const unsigned extra : {0u, 1u, 7u}) {
        SCOPED_TRACE(extra);
        CScanWorkers workers(extra);
        EXPECT_EQ(workers.GetCount(), extra + 1);
        // Many batches in a row: a worker that wakes late for one must not run the next one's jobs
        // with the old job.
        for (size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{1000}}) {
            for (int round = 0; round < 50; ++round) {
                std::vector<std::atomic<int>> runs(count);
                std::atomic<bool> badWorker{false};
                workers.ForEach(count, [&](unsigned worker, size_t index) {
                    if (worker >= workers.GetCount())
                        badWorker = true;
                    ++runs[index];
                });
                for (size_t i = 0; i < count; ++i)
                    ASSERT_EQ(runs[i].load(), 1) << "job " << i << " of " << count;
                EXPECT_FALSE(badWorker.load());
            }
        }
    }
}

TEST(ScanWorkers, APostedTaskRunsWhileTheCallerWorksAndWaitEndsIt) {
    CScanWorkers workers(2);
    std::atomic<int> done{0};
    for (int round = 0; round < 100; ++round) {
        workers.Post([&] { ++done; });
        workers.ForEach(16, [](unsigned, size_t) {});
        workers.Wait();
        ASSERT_EQ(done.load(), round + 1);
    }
    // Posted jobs by number, beside a ForEach: each runs once, and Wait returns after all.
    for (int round = 0; round < 100; ++round) {
        std::vector<std::atomic<int>> runs(9);
        workers.PostEach(runs.size(), [&](unsigned, size_t index) { ++runs[index]; });
        workers.ForEach(16, [](unsigned, size_t) {});
        workers.Wait();
        for (size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i].load(), 1) << "posted job " << i;
    }
    // Without threads the task runs at once, on the caller.
    CScanWorkers alone(0);
    bool ran = false;
    alone.Post([&] { ran = true; });
    EXPECT_TRUE(ran);
    alone.Wait();
}
