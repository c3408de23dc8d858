// CScanWorkers: a fixed set of threads with a condition variable, a shared batch and one posted task.
#include "engine/deepscan/ScanWorkers.h"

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
    for (auto& thread : m_Threads)
        (void)thread->Wait(-1);
}

void CScanWorkers::RunJobs(tagBatch& batch, unsigned worker) {
    for (;;) {
        const size_t index = batch.m_Next.fetch_add(1);
        if (index >= batch.m_Count)
            return;
        (*batch.m_Job)(worker, index);
        if (batch.m_Ended.fetch_add(1) + 1 == batch.m_Count) {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Ended.notify_all();
        }
    }
}

void CScanWorkers::WorkerLoop(unsigned worker) {
    std::unique_lock<std::mutex> hold(m_Lock);
    for (;;) {
        m_Wake.wait(hold, [this] {
            return m_Stop || m_TaskPending || (m_Batch && m_Batch->m_Next.load() < m_Batch->m_Count);
        });
        if (m_TaskPending) {
            // The posted task first: it is the read the next window waits for.
            std::function<void()> task = std::move(m_Task);
            m_TaskPending = false;
            m_TaskRunning = true;
            hold.unlock();
            task();
            hold.lock();
            m_TaskRunning = false;
            m_Ended.notify_all();
            continue;
        }
        if (m_Batch && m_Batch->m_Next.load() < m_Batch->m_Count) {
            std::shared_ptr<tagBatch> batch = m_Batch;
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
    if (m_Threads.empty()) {
        task();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Task = std::move(task);
        m_TaskPending = true;
    }
    m_Wake.notify_one();
}

void CScanWorkers::Wait() {
    std::unique_lock<std::mutex> hold(m_Lock);
    m_Ended.wait(hold, [this] { return !m_TaskPending && !m_TaskRunning; });
}
