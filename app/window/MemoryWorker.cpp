// The memory's worker thread.
#include "app/window/MemoryWorker.h"

#include "document/Error.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace verbalis
{

namespace
{

std::atomic<int> g_leftRunning{0};

} // namespace

// What the thread uses: shared by the worker and its thread, so that a thread left on its own
// when the worker goes keeps it.
struct MemoryWorker::State {
    struct Queued {
        Job job;
        int slot;
    };

    explicit State(Opener open) : open(std::move(open)) {}

    Opener open;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Queued> queue;
    bool stopping = false;

    static void run(const std::shared_ptr<State> &state);
};

MemoryWorker::MemoryWorker(Opener open) : m_state(std::make_shared<State>(std::move(open)))
{
    std::thread(State::run, m_state).detach();
}

MemoryWorker::~MemoryWorker()
{
    // Counted before the thread can see that it is stopping, so that it never counts below.
    noteLeftRunning();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        std::erase_if(m_state->queue, [](const State::Queued &queued) { return queued.slot >= 0; });
    }
    m_state->wake.notify_one();
}

void MemoryWorker::post(Job job, int slot)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (slot >= 0)
            std::erase_if(m_state->queue,
                          [slot](const State::Queued &queued) { return queued.slot == slot; });
        m_state->queue.push_back({std::move(job), slot});
    }
    m_state->wake.notify_one();
}

int MemoryWorker::leftRunning()
{
    return g_leftRunning.load();
}

void MemoryWorker::noteLeftRunning()
{
    ++g_leftRunning;
}

void MemoryWorker::noteLeftEnded()
{
    --g_leftRunning;
}

MemoryStore &MemoryWorker::Access::store()
{
    if (!m_store)
        m_store = m_open();
    return *m_store;
}

void MemoryWorker::State::run(const std::shared_ptr<State> &state)
{
    {
        Access access(state->open);
        for (;;) {
            Queued next;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
                if (state->queue.empty())
                    break; // stopping, and nothing left to finish
                next = std::move(state->queue.front());
                state->queue.pop_front();
            }
            try {
                next.job(access);
            } catch (...) {
                // A job reports its own errors; nothing may end the thread.
            }
        }
    } // the store closes here, on its own thread
    noteLeftEnded();
}

} // namespace verbalis
