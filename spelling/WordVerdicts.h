// The verdict on every distinct word asked about, kept by a 62-bit hash of the word instead of
// its text: eight bytes a slot, so that a document's words cost a few bytes each above the
// dictionary. Two words sharing a hash (about one chance in 10^7 for a million words) share a
// verdict.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace verbalis
{

enum class Verdict : std::uint8_t { Unknown, Pending, Correct, Wrong };

class WordVerdicts
{
public:
    // The key of a word in Normalization Form C; never 0.
    static std::uint64_t keyOf(std::u16string_view word);

    Verdict find(std::uint64_t key) const;
    // Sets the word's verdict, adding the word when it is not there.
    void set(std::uint64_t key, Verdict verdict);
    // The word's verdict; an unknown word is added as Pending (and Unknown returned), so that it
    // is asked about once.
    Verdict findOrAddPending(std::uint64_t key);

    std::size_t size() const { return m_count; }
    std::size_t bytes() const { return m_slots.capacity() * sizeof(std::uint64_t); }

private:
    static constexpr std::uint64_t KeyBits = (std::uint64_t(1) << 62) - 1;
    static constexpr int VerdictShift = 62;

    std::size_t slotOf(std::uint64_t key) const;
    void grow();

    // Each slot: the key in the low 62 bits, the verdict above; 0 is an empty slot.
    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
};

} // namespace verbalis
