// CScanWorkers: the deep scan's fixed set of worker threads, started once for a whole run.
#pragma once

#include "platform/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/// Threads started once per scan that match and analyse every window in turn, and read the next
/// window meanwhile, instead of threads started for each window. The calling thread is worker 0
/// and takes part in every ForEach; the others are numbered from 1, so a job may keep per-worker
/// state (a reader) by that number.
class CScanWorkers {
public:
    /// Starts up to extra threads beside the caller (fewer when the system gives fewer).
    explicit CScanWorkers(unsigned extra);
    /// Ends the threads once they finish what they run.
    ~CScanWorkers();
    CScanWorkers(const CScanWorkers&) = delete;
    CScanWorkers& operator=(const CScanWorkers&) = delete;

    /// Workers, the caller included.
    unsigned GetCount() const { return static_cast<unsigned>(m_Threads.size()) + 1; }
    /// Runs job(worker, index) for every index below count, spread over the workers and the
    /// caller; returns when every job has ended.
    void ForEach(size_t count, const std::function<void(unsigned worker, size_t index)>& job);
    /// Runs task on a worker while the caller goes on (on the caller at once when there is none).
    /// One posting at a time; Wait ends it.
    void Post(std::function<void()> task);
    /// Runs job(worker, index) for every index below count on the workers, before the jobs of any
    /// ForEach, while the caller goes on (on the caller at once when there is no worker).
    void PostEach(size_t count, std::function<void(unsigned worker, size_t index)> job);
    /// Takes part in the posted jobs that are left, then waits for all of them.
    void Wait();

private:
    /// One ForEach: its jobs are taken by number, so a worker that wakes late finds them all taken.
    struct tagBatch {
        const std::function<void(unsigned, size_t)>* m_Job = nullptr;
        std::function<void(unsigned, size_t)> m_OwnJob; ///< a posted batch's job, kept with it
        size_t m_Count = 0;
        std::atomic<size_t> m_Next{0};
        std::atomic<size_t> m_Ended{0};
    };

    void WorkerLoop(unsigned worker);
    /// Takes and runs the batch's jobs until none is left.
    void RunJobs(tagBatch& batch, unsigned worker);

    std::vector<std::unique_ptr<CThread>> m_Threads;
    std::mutex m_Lock;
    std::condition_variable m_Wake;  ///< a batch or a posted one for the workers, or the end
    std::condition_variable m_Ended; ///< a batch's last job ended
    std::shared_ptr<tagBatch> m_Batch;
    std::shared_ptr<tagBatch> m_Posted;
    bool m_Stop = false;
};
