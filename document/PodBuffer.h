// A growable array of trivially copyable values for the large stores of the grid and the search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace verbalis
{

// Like a vector, but keeps its capacity when cleared and, on Linux, asks for huge pages for
// large blocks: a million rows fill some hundred megabytes, and faulting that in page by page
// would cost more than filling it.
template <typename T> class PodBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer &) = delete;
    PodBuffer &operator=(const PodBuffer &) = delete;
    PodBuffer(PodBuffer &&other) noexcept { swap(other); }
    PodBuffer &operator=(PodBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~PodBuffer() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    T &operator[](std::size_t i) { return m_data[i]; }
    const T &operator[](std::size_t i) const { return m_data[i]; }

    void clear() { m_size = 0; }

    // Grows or shrinks to count values; new values are left uninitialised.
    void resize(std::size_t count)
    {
        reserve(count);
        m_size = count;
    }

    void swap(PodBuffer &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        constexpr std::size_t HugePage = std::size_t(2) << 20;
        std::size_t bytes = capacity * sizeof(T);
        void *block = nullptr;
        if (bytes >= HugePage) {
            bytes = (bytes + HugePage - 1) / HugePage * HugePage;
            block = std::aligned_alloc(HugePage, bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            if (block)
                madvise(block, bytes, MADV_HUGEPAGE);
#endif
        } else {
            block = std::malloc(bytes);
        }
        if (!block)
            throw std::bad_alloc();
        if (m_size > 0)
            std::memcpy(block, m_data, m_size * sizeof(T));
        std::free(m_data);
        m_data = static_cast<T *>(block);
        m_capacity = bytes / sizeof(T);
    }

    void append(const T *values, std::size_t count)
    {
        grow(count);
        if (count > 0)
            std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }

    void push_back(const T &value)
    {
        grow(1);
        m_data[m_size++] = value;
    }

private:
    void grow(std::size_t extra)
    {
        if (m_size + extra > m_capacity)
            reserve(std::max({m_size + extra, m_capacity * 2, std::size_t(64)}));
    }

    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace verbalis
