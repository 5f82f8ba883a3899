// What is known of every entry (translated or not, which checks fail) and the counts the
// window shows, kept current one entry at a time.
#pragma once

#include "document/TranslationChecks.h"
#include "document/TranslationRules.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace verbalis
{

class LineList;

enum class EntryStatus : std::uint8_t {
    Header, // lines 0 to 9
    NoText, // no source text: nothing to translate
    Untranslated,
    Translated
};

class TranslationProgress
{
public:
    // Judges and checks every entry of source; dest holds at least as many lines.
    void rebuild(const LineList &source, const LineList &dest);
    // Judges and checks entry index again after its destination line changed: the cost of one
    // entry, whatever the count of entries.
    void update(int index, std::u16string_view sourceLine, std::u16string_view destLine);
    void clear();

    int entryCount() const { return static_cast<int>(m_entries.size()); }
    // Entries from line 10 on with source text: the translator's work.
    int workCount() const { return m_translated + m_untranslated; }
    int translatedCount() const { return m_translated; }
    int untranslatedCount() const { return m_untranslated; }
    // Untranslated entries that have destination text: marked for review, or left as a guess.
    int needsReviewCount() const { return m_needsReview; }
    // Problems of all entries together (an entry can have several); misspelled entries count
    // only while spelling is active.
    int problemCount() const { return m_problems + (m_spellingActive ? m_spellingCount : 0); }
    // Translated share of the work in whole percent, rounded down; 100 when there is no work.
    int percentTranslated() const;

    EntryStatus status(int index) const;
    // An untranslated entry with destination text.
    bool needsReview(int index) const { return stateOf(m_entries[index]) == State::NeedsReview; }
    ProblemMask problems(int index) const { return m_entries[index] & ProblemBits; }

    // Spelling: one flag an entry beside its byte (which is full), set by the spell check, which
    // answers later than the judging. rebuild clears every flag; update leaves the entry's flag
    // as it was, for the spell check to set again. The flags count as problems, and
    // spellingProblem answers true, only while spelling is active (a dictionary is in use).
    void setSpellingActive(bool active) { m_spellingActive = active; }
    bool spellingActive() const { return m_spellingActive; }
    void setSpellingProblem(int index, bool misspelled);
    bool spellingProblem(int index) const
    {
        return m_spellingActive && static_cast<std::size_t>(index) < m_spelling.size() &&
               m_spelling[static_cast<std::size_t>(index)];
    }
    // Misspelled entries, whether or not spelling is active.
    int spellingProblemCount() const { return m_spellingCount; }
    // Clears every spelling flag (another dictionary, or none).
    void clearSpelling();

private:
    // What the two bits above the problem mask hold. A header line's status follows from its
    // index, so it needs no value of its own and leaves room for the entries that need review.
    enum class State : std::uint8_t { NoText, Untranslated, NeedsReview, Translated };

    // One byte an entry: the problem mask in the low six bits, the state above.
    static constexpr std::uint8_t ProblemBits = (1u << ProblemKindCount) - 1;
    static constexpr int StateShift = ProblemKindCount;
    static_assert(ProblemKindCount + 2 <= 8);

    static std::uint8_t judge(int index, std::u16string_view sourceLine,
                              std::u16string_view destLine);
    static State stateOf(std::uint8_t entry) { return static_cast<State>(entry >> StateShift); }
    void count(std::uint8_t entry, int sign);

    std::vector<std::uint8_t> m_entries;
    int m_translated = 0;
    int m_untranslated = 0; // needs review included
    int m_needsReview = 0;
    int m_problems = 0;
    std::vector<bool> m_spelling; // as many as m_entries once a flag is set
    int m_spellingCount = 0;
    bool m_spellingActive = false;
};

} // namespace verbalis
