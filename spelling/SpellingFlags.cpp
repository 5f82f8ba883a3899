// The flags of the entries the spell check found misspelled, and their count.
#include "spelling/SpellingFlags.h"

namespace verbalis
{

void SpellingFlags::set(int entry, bool misspelled)
{
    if (entry < 0)
        return;
    const auto at = static_cast<std::size_t>(entry);
    if (at >= m_flags.size()) {
        if (!misspelled)
            return;
        m_flags.resize(at + 1);
    }
    if (m_flags[at] == misspelled)
        return;
    m_flags[at] = misspelled;
    m_count += misspelled ? 1 : -1;
}

void SpellingFlags::clear()
{
    m_flags.clear();
    m_count = 0;
}

} // namespace verbalis
