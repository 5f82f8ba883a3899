// Open addressing with linear probing over a table that grows by a quarter at three quarters
// full, so that it stays between 60 and 75 per cent full: 11 to 14 bytes a word.
#include "spelling/WordVerdicts.h"

namespace verbalis
{

std::uint64_t WordVerdicts::keyOf(std::u16string_view word)
{
    std::uint64_t hash = 0xcbf29ce484222325ull ^ word.size();
    for (char16_t unit : word)
        hash = (hash ^ unit) * 0x100000001b3ull;
    // The finaliser of MurmurHash3, so that every bit of the key depends on every unit.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    const std::uint64_t key = hash & KeyBits;
    return key == 0 ? 1 : key;
}

std::size_t WordVerdicts::slotOf(std::uint64_t key) const
{
    // The key's top bits scaled to the table's size, which need not be a power of two.
    return static_cast<std::size_t>((static_cast<unsigned __int128>(key << 2) * m_slots.size()) >>
                                    64);
}

Verdict WordVerdicts::find(std::uint64_t key) const
{
    if (m_slots.empty())
        return Verdict::Unknown;
    for (std::size_t i = slotOf(key);; i = i + 1 == m_slots.size() ? 0 : i + 1) {
        const std::uint64_t slot = m_slots[i];
        if (slot == 0)
            return Verdict::Unknown;
        if ((slot & KeyBits) == key)
            return static_cast<Verdict>(slot >> VerdictShift);
    }
}

Verdict WordVerdicts::findOrAddPending(std::uint64_t key)
{
    if ((m_count + 1) * 4 > m_slots.size() * 3)
        grow();
    for (std::size_t i = slotOf(key);; i = i + 1 == m_slots.size() ? 0 : i + 1) {
        std::uint64_t &slot = m_slots[i];
        if (slot == 0) {
            slot = key | (std::uint64_t(Verdict::Pending) << VerdictShift);
            ++m_count;
            return Verdict::Unknown;
        }
        if ((slot & KeyBits) == key)
            return static_cast<Verdict>(slot >> VerdictShift);
    }
}

void WordVerdicts::set(std::uint64_t key, Verdict verdict)
{
    findOrAddPending(key);
    for (std::size_t i = slotOf(key);; i = i + 1 == m_slots.size() ? 0 : i + 1) {
        std::uint64_t &slot = m_slots[i];
        if ((slot & KeyBits) == key) {
            slot = key | (std::uint64_t(verdict) << VerdictShift);
            return;
        }
    }
}

void WordVerdicts::grow()
{
    std::vector<std::uint64_t> old = std::move(m_slots);
    // Exactly the size asked for: a vector's own doubling would leave a table half empty.
    std::vector<std::uint64_t> slots;
    slots.reserve(old.size() < 1024 ? 1024 : old.size() + old.size() / 4);
    slots.resize(slots.capacity());
    m_slots = std::move(slots);
    for (std::uint64_t slot : old) {
        if (slot == 0)
            continue;
        std::size_t i = slotOf(slot & KeyBits);
        while (m_slots[i] != 0)
            i = i + 1 == m_slots.size() ? 0 : i + 1;
        m_slots[i] = slot;
    }
}

} // namespace verbalis
