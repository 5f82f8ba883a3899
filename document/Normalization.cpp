// Normalization Form C over the Unicode 3.0 data, with a fast path for text already normal.
#include "document/Normalization.h"

#include "document/generated/NormalizationData.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace verbalis
{

namespace
{

using namespace nfdata;

constexpr char16_t kSBase = 0xAC00;
constexpr char16_t kLBase = 0x1100;
constexpr char16_t kVBase = 0x1161;
constexpr char16_t kTBase = 0x11A7;
constexpr unsigned kLCount = 19;
constexpr unsigned kVCount = 21;
constexpr unsigned kTCount = 28;
constexpr unsigned kNCount = kVCount * kTCount;
constexpr unsigned kSCount = kLCount * kNCount;

inline bool unitMayChange(char16_t unit)
{
    return unit >= kFirstMayChange && mayChange(unit);
}

// The text splits before every unit that cannot change into pieces that normalise independently.
// A piece is a stable unit followed by the run of units that may change (or, at the very start
// of the text, that run alone).
struct Piece {
    std::size_t start;
    std::size_t end;
};

// Finds the next piece at or after from that holds a unit that may change; start == size when
// the rest of the text cannot change.
Piece nextPiece(const char16_t *data, std::size_t from, std::size_t size)
{
    std::size_t i = from;
    // Four units at a time: most text has no unit that may change, and most units of Latin
    // text lie below the first one that may.
    for (; i + 4 <= size; i += 4) {
        const char16_t *p = data + i;
        if (std::max({p[0], p[1], p[2], p[3]}) < kFirstMayChange)
            continue;
        // Bitwise on purpose: one test instead of four branches.
        if (unsigned(mayChange(p[0])) | unsigned(mayChange(p[1])) | unsigned(mayChange(p[2])) |
            unsigned(mayChange(p[3])))
            break;
    }
    while (i < size && !unitMayChange(data[i]))
        ++i;
    if (i == size)
        return {size, size};
    const std::size_t start = i > 0 ? i - 1 : 0;
    ++i;
    while (i < size && unitMayChange(data[i]))
        ++i;
    return {start, i};
}

char16_t composePair(char16_t first, char16_t second)
{
    const unsigned leading = unsigned(first) - kLBase;
    if (leading < kLCount) {
        const unsigned vowel = unsigned(second) - kVBase;
        return vowel < kVCount ? char16_t(kSBase + (leading * kVCount + vowel) * kTCount) : 0;
    }
    const unsigned syllable = unsigned(first) - kSBase;
    if (syllable < kSCount) {
        const unsigned trailing = unsigned(second) - kTBase;
        if (syllable % kTCount == 0 && trailing - 1 < kTCount - 1)
            return char16_t(first + trailing);
        return 0;
    }
    const unsigned offset = composeOffset(first);
    if (offset == 0)
        return 0;
    // The seconds of a first unit are sorted and end with 0.
    for (const char16_t *pair = kComposePairs + 2 * offset; pair[0] != 0; pair += 2) {
        if (pair[0] >= second)
            return pair[0] == second ? pair[1] : 0;
    }
    return 0;
}

// Working storage for the normal form of one piece; pieces are almost always a few units long,
// so the heap is used only for long runs of combining marks.
class PieceBuffer
{
public:
    void reserve(std::size_t pieceLength)
    {
        const std::size_t needed = pieceLength * kMaxDecomposition;
        if (needed <= kInlineSize) {
            m_units = m_inlineUnits.data();
            m_classes = m_inlineClasses.data();
        } else {
            if (m_heapUnits.size() < needed) {
                m_heapUnits.resize(needed);
                m_heapClasses.resize(needed);
            }
            m_units = m_heapUnits.data();
            m_classes = m_heapClasses.data();
        }
    }

    // Replaces the contents by the normal form of [begin, end).
    void normalize(const char16_t *begin, const char16_t *end);
    // Replaces the contents by the canonical decomposition of [begin, end), canonically ordered.
    void decomposeAndOrder(const char16_t *begin, const char16_t *end);

    const char16_t *units() const { return m_units; }
    std::size_t length() const { return m_length; }

    bool equals(const char16_t *begin, const char16_t *end) const
    {
        return std::size_t(end - begin) == m_length && std::equal(begin, end, m_units);
    }

private:
    void decompose(const char16_t *begin, const char16_t *end);
    void reorder();
    void insertionSort(std::size_t begin, std::size_t end);
    void countingSort(std::size_t begin, std::size_t end);
    void compose();

    static constexpr std::size_t kInlineSize = 128;
    // Runs of combining marks up to this length are sorted in place.
    static constexpr std::size_t kShortRun = 32;
    std::array<char16_t, kInlineSize> m_inlineUnits;
    std::array<std::uint8_t, kInlineSize> m_inlineClasses;
    std::vector<char16_t> m_heapUnits;
    std::vector<std::uint8_t> m_heapClasses;
    std::vector<char16_t> m_sorted; // scratch of countingSort
    char16_t *m_units = nullptr;
    std::uint8_t *m_classes = nullptr;
    std::size_t m_length = 0;
};

void PieceBuffer::normalize(const char16_t *begin, const char16_t *end)
{
    reserve(std::size_t(end - begin));
    decompose(begin, end);
    reorder();
    compose();
}

void PieceBuffer::decomposeAndOrder(const char16_t *begin, const char16_t *end)
{
    reserve(std::size_t(end - begin));
    decompose(begin, end);
    reorder();
}

void PieceBuffer::decompose(const char16_t *begin, const char16_t *end)
{
    std::size_t n = 0;
    for (const char16_t *p = begin; p != end; ++p) {
        const char16_t unit = *p;
        const unsigned syllable = unsigned(unit) - kSBase;
        if (syllable < kSCount) {
            m_units[n] = char16_t(kLBase + syllable / kNCount);
            m_classes[n++] = 0;
            m_units[n] = char16_t(kVBase + syllable % kNCount / kTCount);
            m_classes[n++] = 0;
            if (const unsigned trailing = syllable % kTCount) {
                m_units[n] = char16_t(kTBase + trailing);
                m_classes[n++] = 0;
            }
        } else if (const unsigned offset = decompositionOffset(unit)) {
            const char16_t *parts = kDecompositionPool + offset;
            for (unsigned k = 1; k <= parts[0]; ++k) {
                m_units[n] = parts[k];
                m_classes[n++] = std::uint8_t(combiningClass(parts[k]));
            }
        } else {
            m_units[n] = unit;
            m_classes[n++] = std::uint8_t(combiningClass(unit));
        }
    }
    m_length = n;
}

void PieceBuffer::reorder()
{
    for (std::size_t i = 0; i < m_length;) {
        if (m_classes[i] == 0) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < m_length && m_classes[end] != 0)
            ++end;
        if (end - i <= kShortRun)
            insertionSort(i, end);
        else
            countingSort(i, end);
        i = end;
    }
}

void PieceBuffer::insertionSort(std::size_t begin, std::size_t end)
{
    // Stable, and quickest on the one to three marks a letter usually carries.
    for (std::size_t i = begin + 1; i < end; ++i) {
        const std::uint8_t cls = m_classes[i];
        if (m_classes[i - 1] <= cls)
            continue;
        const char16_t unit = m_units[i];
        std::size_t j = i;
        while (j > begin && m_classes[j - 1] > cls) {
            m_units[j] = m_units[j - 1];
            m_classes[j] = m_classes[j - 1];
            --j;
        }
        m_units[j] = unit;
        m_classes[j] = cls;
    }
}

void PieceBuffer::countingSort(std::size_t begin, std::size_t end)
{
    // Stable and linear: a long run of alternating marks (only a hostile file has one) would
    // make insertion sort quadratic.
    std::array<std::size_t, 257> next{};
    for (std::size_t i = begin; i < end; ++i)
        ++next[m_classes[i] + 1u];
    for (std::size_t cls = 1; cls < next.size(); ++cls)
        next[cls] += next[cls - 1];
    m_sorted.resize(end - begin);
    for (std::size_t i = begin; i < end; ++i)
        m_sorted[next[m_classes[i]]++] = m_units[i];
    std::copy(m_sorted.begin(), m_sorted.end(), m_units + begin);
    // next[cls] is now where the units of class cls end.
    std::size_t i = begin;
    for (std::size_t cls = 0; cls < 256; ++cls) {
        for (const std::size_t classEnd = begin + next[cls]; i < classEnd; ++i)
            m_classes[i] = std::uint8_t(cls);
    }
}

void PieceBuffer::compose()
{
    if (m_length == 0)
        return;
    std::size_t starterPos = 0;
    // A text that begins with a non-starter has no starter to compose with until the next one.
    unsigned lastClass = m_classes[0] == 0 ? 0 : 256;
    std::size_t out = 1;
    for (std::size_t i = 1; i < m_length; ++i) {
        const char16_t unit = m_units[i];
        const unsigned cls = m_classes[i];
        // lastClass is 0 only when nothing stands between the starter and this unit; otherwise
        // it is the highest class in between, as the run is ordered.
        if (lastClass < cls || lastClass == 0) {
            if (const char16_t composite = composePair(m_units[starterPos], unit)) {
                m_units[starterPos] = composite;
                continue;
            }
        }
        if (cls == 0)
            starterPos = out;
        lastClass = cls;
        m_units[out] = unit;
        m_classes[out++] = std::uint8_t(cls);
    }
    m_length = out;
}

// The first piece of the text whose normal form differs from it, with that normal form left in
// buffer; start == size when the text is normal.
Piece firstChangedPiece(const char16_t *data, std::size_t size, PieceBuffer &buffer)
{
    std::size_t from = 0;
    for (;;) {
        const Piece piece = nextPiece(data, from, size);
        if (piece.start == size)
            return piece;
        buffer.normalize(data + piece.start, data + piece.end);
        if (!buffer.equals(data + piece.start, data + piece.end))
            return piece;
        from = piece.end;
    }
}

// The normal form of a text whose first changed piece has been found and is held in buffer.
std::u16string rebuild(const char16_t *data, std::size_t size, Piece piece, PieceBuffer &buffer)
{
    std::u16string out;
    out.reserve(size + size / 4 + 4);
    out.append(data, piece.start);
    for (;;) {
        out.append(buffer.units(), buffer.length());
        const std::size_t from = piece.end;
        piece = nextPiece(data, from, size);
        out.append(data + from, piece.start - from);
        if (piece.start == size)
            return out;
        buffer.normalize(data + piece.start, data + piece.end);
    }
}

} // namespace

bool isNormalized(std::u16string_view text)
{
    PieceBuffer buffer;
    return firstChangedPiece(text.data(), text.size(), buffer).start == text.size();
}

void normalize(std::u16string &text)
{
    PieceBuffer buffer;
    const Piece piece = firstChangedPiece(text.data(), text.size(), buffer);
    if (piece.start == text.size())
        return;
    text = rebuild(text.data(), text.size(), piece, buffer);
}

std::u16string decomposed(std::u16string_view text)
{
    PieceBuffer buffer;
    buffer.decomposeAndOrder(text.data(), text.data() + text.size());
    return std::u16string(buffer.units(), buffer.length());
}

std::u16string normalized(std::u16string_view text)
{
    PieceBuffer buffer;
    const Piece piece = firstChangedPiece(text.data(), text.size(), buffer);
    if (piece.start == text.size())
        return std::u16string(text);
    return rebuild(text.data(), text.size(), piece, buffer);
}

} // namespace verbalis
