// A thread that owns one translation memory store and runs jobs on it, one after another. The
// store is opened on the thread, when a job first needs it, so that the window never waits for
// it and a job that need not ask the store (a server known to be away) does not open it.
#pragma once

#include "memory/MemoryStore.h"

#include <functional>
#include <memory>

namespace verbalis
{

class MemoryWorker
{
public:
    using Opener = std::function<std::unique_ptr<MemoryStore>()>;

    // The worker's store as a job sees it: opened when a job first asks for it, and again at a
    // later job's asking when opening failed (a server that was away may be back).
    class Access
    {
    public:
        explicit Access(const Opener &open) : m_open(open) {}
        // Throws what opening the store threw.
        MemoryStore &store();

    private:
        const Opener &m_open;
        std::unique_ptr<MemoryStore> m_store;
    };

    using Job = std::function<void(Access &access)>;

    explicit MemoryWorker(Opener open);
    // Returns at once, whatever a job waits for (another program's lock): the jobs that only
    // answer questions are dropped, and the thread is left to finish the job under way and the
    // others on its own, with everything they use, while the process lasts. A job must
    // therefore hold what it needs itself, never the object that posted it.
    ~MemoryWorker();
    MemoryWorker(const MemoryWorker &) = delete;
    MemoryWorker &operator=(const MemoryWorker &) = delete;

    // Queues job. A job given a slot (0 or more) answers a question that a newer one of the same
    // slot makes pointless: it replaces a job of its slot still waiting, and is dropped when the
    // worker ends. A job without one (-1) always runs, unless the process ends first.
    void post(Job job, int slot = -1);

    // How many threads of the memory, of workers (and pre-translations) that were destroyed,
    // still run jobs: a program that ends while there are any ends without running its static
    // destructors under them.
    static int leftRunning();
    // A thread is left to finish on its own, and one that was has ended.
    static void noteLeftRunning();
    static void noteLeftEnded();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace verbalis
