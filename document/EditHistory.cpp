// The history of a document's destination lines.
#include "document/EditHistory.h"

#include <utility>

namespace verbalis
{

std::string stepName(const std::string &verb, const std::vector<LineChange> &changes)
{
    if (changes.size() == 1)
        return verb + " of line " + std::to_string(changes.front().index);
    return verb + " in " + std::to_string(changes.size()) + " lines";
}

std::string stepName(const std::string &verb, const std::vector<LineChange> &changes,
                     StepNaming naming)
{
    if (naming == StepNaming::ByLine)
        return stepName(verb, changes);
    return verb + " of " + std::to_string(changes.size()) +
           (changes.size() == 1 ? " line" : " lines");
}

void EditHistory::reset()
{
    m_steps.clear();
    m_position = 0;
    m_savedAt = 0;
    m_savedPatch.clear();
}

void EditHistory::push(EditStep step)
{
    if (m_savedAt > m_position) {
        // The saved state lies among the steps about to be dropped: keep what it held of their
        // lines, as a patch over the lines at the current position.
        std::map<int, std::u16string> patch;
        for (std::size_t s = m_position; s < m_savedAt; ++s) {
            for (const LineChange &change : m_steps[s].changes)
                patch[change.index] = change.after;
        }
        for (auto &[index, text] : m_savedPatch)
            patch[index] = std::move(text);
        m_savedPatch = std::move(patch);
        m_savedAt = m_position;
    }
    m_steps.resize(m_position);
    m_steps.push_back(std::move(step));
    ++m_position;
}

void EditHistory::markSaved()
{
    m_savedAt = m_position;
    m_savedPatch.clear();
}

std::map<int, std::u16string> EditHistory::savedTextOfChangedLines() const
{
    std::map<int, std::u16string> saved;
    if (m_savedAt > m_position) {
        // Redoing up to the saved position would give each line the text of its last step.
        for (std::size_t s = m_position; s < m_savedAt; ++s) {
            for (const LineChange &change : m_steps[s].changes)
                saved[change.index] = change.after;
        }
    } else {
        // Undoing down to it would give each line the text before its first step.
        for (std::size_t s = m_savedAt; s < m_position; ++s) {
            for (const LineChange &change : m_steps[s].changes)
                saved.try_emplace(change.index, change.before);
        }
    }
    for (const auto &[index, text] : m_savedPatch)
        saved[index] = text;
    return saved;
}

} // namespace verbalis
