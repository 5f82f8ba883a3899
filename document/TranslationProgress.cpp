// The per-entry status and problem bits and the counts over them.
#include "document/TranslationProgress.h"

#include "document/LineList.h"
#include "document/TranslationRules.h"

#include <bit>

namespace verbalis
{

// Keeps one byte per entry, holding its state and failed checks, together with running totals that
// match the sum over those bytes. judge works the byte out from the two lines, count adds or takes
// away its share of the totals, and status turns it back into an answer for callers. rebuild does
// this for a whole pair of lists and sets the number of entries; update then redoes a single
// entry, so it needs an index that rebuild has covered.
std::uint8_t TranslationProgress::judge(int index, std::u16string_view sourceLine,
                                        std::u16string_view destLine)
{
    // A header line is stored as NoText: status() tells it by its index.
    State state = State::NoText;
    if (!isHeaderLine(index) && hasText(sourceLine)) {
        if (isTranslated(index, sourceLine, destLine))
            state = State::Translated;
        else if (verbalis::needsReview(index, sourceLine, destLine))
            state = State::NeedsReview;
        else
            state = State::Untranslated;
    }
    // Translated (3) with only LeadingSpaces failing (bit 3) gives 192 + 8 = 200. Header lines are
    // checked too, so their problems count although they are no part of the work.
    return static_cast<std::uint8_t>(static_cast<unsigned>(state) << StateShift) |
           entryProblemMask(sourceLine, destLine);
}

EntryStatus TranslationProgress::status(int index) const
{
    if (isHeaderLine(index))
        return EntryStatus::Header;
    switch (stateOf(m_entries[index])) {
    case State::NoText:
        return EntryStatus::NoText;
    case State::Translated:
        return EntryStatus::Translated;
    case State::Untranslated:
    case State::NeedsReview:
        break;
    }
    return EntryStatus::Untranslated;
}

void TranslationProgress::count(std::uint8_t entry, int sign)
{
    const State state = stateOf(entry);
    m_translated += sign * (state == State::Translated);
    // An entry that needs review goes into both this total and the next, so workCount() must not
    // add m_needsReview again.
    m_untranslated += sign * (state == State::Untranslated || state == State::NeedsReview);
    m_needsReview += sign * (state == State::NeedsReview);
    m_problems += sign * std::popcount(static_cast<unsigned>(entry & ProblemBits));
}

void TranslationProgress::rebuild(const LineList &source, const LineList &dest)
{
    // Built aside, so that a failure leaves the previous state whole.
    TranslationProgress fresh;
    fresh.m_entries.resize(static_cast<std::size_t>(source.count()));
    for (int i = 0; i < source.count(); ++i) {
        fresh.m_entries[i] = judge(i, source.line(i), dest.line(i));
        fresh.count(fresh.m_entries[i], 1);
    }
    *this = std::move(fresh);
}

void TranslationProgress::update(int index, std::u16string_view sourceLine,
                                 std::u16string_view destLine)
{
    std::uint8_t &entry = m_entries.at(static_cast<std::size_t>(index));
    // The old byte's share has to go before the byte is overwritten, or the totals drift. An index
    // out of range throws in at() above, with the totals untouched.
    count(entry, -1);
    entry = judge(index, sourceLine, destLine);
    count(entry, 1);
}

void TranslationProgress::clear()
{
    m_entries.clear();
    m_translated = m_untranslated = m_needsReview = m_problems = 0;
}

int TranslationProgress::percentTranslated() const
{
    const long long work = workCount();
    // Multiplying as long long avoids int overflow on large counts. 199 of 200 gives 99, so 100
    // appears only when nothing is left.
    return work == 0 ? 100 : static_cast<int>(m_translated * 100LL / work);
}

} // namespace verbalis
