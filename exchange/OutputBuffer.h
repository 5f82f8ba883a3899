// Bytes on their way to a sink, gathered and handed on in large pieces: a writer fills it
// through a raw pointer, with no string growing or zero-filling per entry.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace verbalis
{

class OutputBuffer
{
public:
    using Sink = std::function<void(std::string_view)>;

    // sink gets the bytes in order, in pieces of about pieceSize bytes.
    explicit OutputBuffer(const Sink &sink, std::size_t pieceSize = std::size_t(4) << 20)
        : m_sink(sink), m_pieceSize(pieceSize)
    {
    }
    OutputBuffer(const OutputBuffer &) = delete;
    OutputBuffer &operator=(const OutputBuffer &) = delete;

    // Where the next at most n bytes go; commit() then says where they ended.
    char *room(std::size_t n)
    {
        if (m_capacity - m_size < n)
            makeRoom(n);
        return m_data.get() + m_size;
    }
    void commit(char *end)
    {
        m_size = static_cast<std::size_t>(end - m_data.get());
        if (m_size >= m_pieceSize)
            flush();
    }

    void append(std::string_view bytes)
    {
        char *to = room(bytes.size());
        std::memcpy(to, bytes.data(), bytes.size());
        commit(to + bytes.size());
    }

    // Hands what is gathered to the sink.
    void flush()
    {
        if (m_size == 0)
            return;
        const std::size_t size = m_size;
        m_size = 0; // nothing is handed on twice, even when the sink throws
        m_sink(std::string_view(m_data.get(), size));
    }

private:
    void makeRoom(std::size_t n)
    {
        flush();
        if (m_capacity >= n)
            return;
        // A piece, and room to finish the entry that fills it.
        m_capacity = m_pieceSize + std::max(n, m_pieceSize / 4);
        m_data = std::make_unique_for_overwrite<char[]>(m_capacity);
    }

    const Sink &m_sink;
    std::size_t m_pieceSize;
    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

} // namespace verbalis
