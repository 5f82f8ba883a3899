// The memory's worker thread.
#include "app/window/MemoryWorker.h"

#include "document/Error.h"

#include <algorithm>

namespace verbalis
{

MemoryWorker::MemoryWorker(Opener open) : m_open(std::move(open)), m_thread([this] { run(); })
{
}

MemoryWorker::~MemoryWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        std::erase_if(m_queue, [](const Queued &queued) { return queued.slot >= 0; });
    }
    m_wake.notify_one();
    m_thread.join();
}

void MemoryWorker::post(Job job, int slot)
{
    {
        std::lock_guard lock(m_mutex);
        if (slot >= 0)
            std::erase_if(m_queue, [slot](const Queued &queued) { return queued.slot == slot; });
        m_queue.push_back({std::move(job), slot});
    }
    m_wake.notify_one();
}

MemoryStore &MemoryWorker::Access::store()
{
    if (!m_store)
        m_store = m_open();
    return *m_store;
}

void MemoryWorker::run()
{
    Access access(m_open);
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, and nothing left to finish
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        try {
            next.job(access);
        } catch (...) {
            // A job reports its own errors; nothing may end the thread.
        }
    }
}

} // namespace verbalis
