// The writer's thread and the queue of pieces between it and the formatting thread.
#include "exchange/BackgroundWriter.h"

#include <system_error>

namespace verbalis
{

// Passes bytes from the calling thread to a sink on a second thread through a bounded queue.
// write() queues a copy, run() hands the oldest piece to the sink with the mutex released, and
// finish() waits until nothing is queued or in hand. The mutex guards the queue, the spare strings
// and the flags, and one condition variable announces their changes. A sink's exception is kept
// for the next write() or finish(), so call finish() before destruction to learn the outcome.
BackgroundWriter::BackgroundWriter(Sink sink, std::size_t maxPending)
    : m_sink(std::move(sink)), m_maxPending(maxPending)
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // write() hands the bytes on itself
    }
}

BackgroundWriter::~BackgroundWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundWriter::throwFailure()
{
    std::exception_ptr failure = m_failure;
    std::rethrow_exception(failure);
}

void BackgroundWriter::write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (!m_thread.joinable()) {
        m_sink(bytes);
        return;
    }
    std::unique_lock lock(m_mutex);
    // The piece in the sink's hands is not counted: with a limit of 4, five can be held at once.
    m_changed.wait(lock, [this] { return m_failure || m_pending.size() < m_maxPending; });
    if (m_failure)
        throwFailure();
    std::string piece;
    if (!m_spare.empty()) {
        piece = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    piece.assign(bytes); // copied outside the lock: the thread may write meanwhile
    lock.lock();
    m_pending.push_back(std::move(piece));
    lock.unlock();
    m_changed.notify_all();
}

void BackgroundWriter::finish()
{
    std::unique_lock lock(m_mutex);
    // m_writing matters because the last piece leaves the queue before the sink has had it.
    m_changed.wait(lock, [this] { return m_failure || (m_pending.empty() && !m_writing); });
    if (m_failure)
        throwFailure();
}

void BackgroundWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        // Stopping comes before waiting pieces, which is why destruction drops them.
        if (m_stop || m_failure)
            return;
        std::string piece = std::move(m_pending.front());
        m_pending.pop_front();
        m_writing = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_sink(piece);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_writing = false;
        m_failure = failure;
        // The string goes back with its capacity, so later writes can often copy without
        // allocating.
        m_spare.push_back(std::move(piece));
        m_changed.notify_all();
        if (m_failure)
            return;
    }
}

} // namespace verbalis
