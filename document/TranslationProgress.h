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
    // Problems of all entries together (an entry can have several).
    int problemCount() const { return m_problems; }
    // Translated share of the work in whole percent, rounded down; 100 when there is no work.
    int percentTranslated() const;

    EntryStatus status(int index) const;
    // An untranslated entry with destination text.
    bool needsReview(int index) const { return stateOf(m_entries[index]) == State::NeedsReview; }
    ProblemMask problems(int index) const { return m_entries[index] & ProblemBits; }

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
};

} // namespace verbalis
