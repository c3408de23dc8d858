// CScanWorkers: a fixed set of threads with a condition variable, a shared batch and a posted one.
#include "engine/deepscan/ScanWorkers.h"

// Hands numbered jobs to a fixed set of threads and to the calling thread, which works as number
// 0. A batch is shared under m_Lock, but its jobs are claimed through an atomic counter, so the
// lock is not held while a job runs. ForEach blocks until its batch has ended, while PostEach
// returns early and Wait later helps to finish the posting.
CScanWorkers::CScanWorkers(unsigned extra) {
    for (unsigned i = 0; i < extra; ++i) {
        auto thread = std::make_unique<CThread>();
        const unsigned worker = i + 1;
        // A thread that does not start leaves its share to the others.
        if (!thread->Start([this, worker] { WorkerLoop(worker); }))
            break;
        m_Threads.push_back(std::move(thread));
    }
}

CScanWorkers::~CScanWorkers() {
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    // A worker looks at m_Stop only when no batch has jobs left to take, so open batches are run
    // out before the join ends.
    for (auto& thread : m_Threads)
        (void)thread->Wait(-1);
}

void CScanWorkers::RunJobs(tagBatch& batch, unsigned worker) {
    for (;;) {
        const size_t index = batch.m_Next.fetch_add(1);
        if (index >= batch.m_Count)
            return;
        (*batch.m_Job)(worker, index);
        // With m_Count 3, the call that gets 2 back ended the last job. Notifying under m_Lock
        // keeps the wake-up from falling between a waiter's check and its sleep.
        if (batch.m_Ended.fetch_add(1) + 1 == batch.m_Count) {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Ended.notify_all();
        }
    }
}

void CScanWorkers::WorkerLoop(unsigned worker) {
    std::unique_lock<std::mutex> hold(m_Lock);
    // A batch whose jobs are all taken but still running is not open, so idle workers sleep
    // instead of spinning.
    const auto open = [](const std::shared_ptr<tagBatch>& batch) {
        return batch && batch->m_Next.load() < batch->m_Count;
    };
    for (;;) {
        m_Wake.wait(hold, [&] { return m_Stop || open(m_Posted) || open(m_Batch); });
        // The posted jobs first: they are the read the next window waits for.
        std::shared_ptr<tagBatch> batch = open(m_Posted) ? m_Posted : open(m_Batch) ? m_Batch : nullptr;
        if (batch) {
            // RunJobs may lock m_Lock itself, so holding it here would deadlock.
            hold.unlock();
            RunJobs(*batch, worker);
            hold.lock();
            continue;
        }
        if (m_Stop)
            return;
    }
}

void CScanWorkers::ForEach(size_t count, const std::function<void(unsigned, size_t)>& job) {
    if (count == 0)
        return;
    auto batch = std::make_shared<tagBatch>();
    // The caller's function is only borrowed: ForEach returns after the last job, and a late
    // worker gets an index past m_Count and never calls it.
    batch->m_Job = &job;
    batch->m_Count = count;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Batch = batch;
    }
    if (count > 1)
        m_Wake.notify_all();
    RunJobs(*batch, 0);
    std::unique_lock<std::mutex> hold(m_Lock);
    m_Ended.wait(hold, [&batch] { return batch->m_Ended.load() == batch->m_Count; });
    m_Batch.reset();
}

void CScanWorkers::Post(std::function<void()> task) {
    PostEach(1, [task = std::move(task)](unsigned, size_t) { task(); });
}

void CScanWorkers::PostEach(size_t count, std::function<void(unsigned, size_t)> job) {
    if (count == 0)
        return;
    if (m_Threads.empty()) {
        for (size_t i = 0; i < count; ++i)
            job(0, i);
        return;
    }
    auto batch = std::make_shared<tagBatch>();
    batch->m_OwnJob = std::move(job);
    // Points into the batch itself, so the job outlives this call.
    batch->m_Job = &batch->m_OwnJob;
    batch->m_Count = count;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Posted = batch;
    }
    m_Wake.notify_all();
}

void CScanWorkers::Wait() {
    std::shared_ptr<tagBatch> batch;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        batch = m_Posted;
    }
    if (!batch)
        return;
    RunJobs(*batch, 0);
    std::unique_lock<std::mutex> hold(m_Lock);
    m_Ended.wait(hold, [&batch] { return batch->m_Ended.load() == batch->m_Count; });
    if (m_Posted == batch)
        m_Posted.reset();
}
