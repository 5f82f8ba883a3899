// A thread that owns one translation memory store and runs jobs on it, one after another. The
// store is opened on the thread, at its first job, so that the window never waits for it.
#pragma once

#include "memory/MemoryStore.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace verbalis
{

class MemoryWorker
{
public:
    using Opener = std::function<std::unique_ptr<MemoryStore>()>;
    // Runs on the worker with the store, or with nullptr and the error's text when the store
    // could not be opened (it is tried again at the next job).
    using Job = std::function<void(MemoryStore *store, const std::string &openError)>;

    explicit MemoryWorker(Opener open);
    // Drops the jobs that only answer questions, finishes the others, and ends the thread.
    ~MemoryWorker();
    MemoryWorker(const MemoryWorker &) = delete;
    MemoryWorker &operator=(const MemoryWorker &) = delete;

    // Queues job. A job given a slot (0 or more) answers a question that a newer one of the same
    // slot makes pointless: it replaces a job of its slot still waiting, and is dropped when the
    // worker ends. A job without one (-1) always runs.
    void post(Job job, int slot = -1);

private:
    void run();

    struct Queued {
        Job job;
        int slot;
    };

    Opener m_open;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Queued> m_queue;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is made
};

} // namespace verbalis
