// Which entries of a document have a misspelled word: one flag an entry, set by the spell check
// as its verdicts come, and whether a dictionary is in use at all.
#pragma once

#include <cstddef>
#include <vector>

namespace verbalis
{

class SpellingFlags
{
public:
    // A dictionary is in use: the flags count. Without one, no entry has a spelling problem.
    void setActive(bool active) { m_active = active; }
    bool active() const { return m_active; }

    void set(int entry, bool misspelled);
    // Whether entry is flagged, while active.
    bool problem(int entry) const
    {
        return m_active && static_cast<std::size_t>(entry) < m_flags.size() &&
               m_flags[static_cast<std::size_t>(entry)];
    }
    // Entries with a spelling problem, while active: what the problem count adds.
    int problemCount() const { return m_active ? m_count : 0; }
    // Flagged entries, active or not.
    int flaggedCount() const { return m_count; }

    // Every flag cleared (another document or dictionary); active stays as it is.
    void clear();

private:
    std::vector<bool> m_flags; // as long as the last entry flagged needs
    int m_count = 0;
    bool m_active = false;
};

} // namespace verbalis
