// Hands bytes to a sink on a thread of its own, so that formatting the next ones goes on while
// the system copies the last ones into a file.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace verbalis
{

class BackgroundWriter
{
public:
    using Sink = std::function<void(std::string_view)>;

    // sink is called on the writer's thread, one piece at a time and in order. At most
    // maxPending pieces wait for it; write() waits beyond that. Without a thread to be had,
    // write() calls the sink itself.
    explicit BackgroundWriter(Sink sink, std::size_t maxPending = 4);
    // Waits for the thread; pieces not yet written are dropped.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;

    // Queues a copy of bytes. Throws what the sink threw on an earlier piece; nothing is
    // written after that.
    void write(std::string_view bytes);
    // Returns once the sink has had every piece; throws what it threw.
    void finish();

private:
    void run();
    void throwFailure();

    Sink m_sink;
    const std::size_t m_maxPending;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_pending;
    std::vector<std::string> m_spare; // written pieces, kept for their capacity
    bool m_writing = false;           // the thread holds a piece
    bool m_stop = false;
    std::exception_ptr m_failure;
    std::thread m_thread; // started once everything above is in place
};

} // namespace verbalis
