// The per-entry status and problem bits and the counts over them.
#include "document/TranslationProgress.h"

#include "document/LineList.h"
#include "document/TranslationRules.h"

#include <bit>

namespace verbalis
{

std::uint8_t TranslationProgress::judge(int index, std::u16string_view sourceLine,
                                        std::u16string_view destLine)
{
    EntryStatus status = EntryStatus::Header;
    if (!isHeaderLine(index)) {
        if (!hasText(sourceLine))
            status = EntryStatus::NoText;
        else if (isTranslated(index, sourceLine, destLine))
            status = EntryStatus::Translated;
        else
            status = EntryStatus::Untranslated;
    }
    return static_cast<std::uint8_t>(static_cast<unsigned>(status) << StatusShift) |
           entryProblemMask(sourceLine, destLine);
}

void TranslationProgress::count(std::uint8_t entry, int sign)
{
    const EntryStatus status = statusOf(entry);
    m_translated += sign * (status == EntryStatus::Translated);
    m_untranslated += sign * (status == EntryStatus::Untranslated);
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
    count(entry, -1);
    entry = judge(index, sourceLine, destLine);
    count(entry, 1);
}

void TranslationProgress::clear()
{
    m_entries.clear();
    m_translated = m_untranslated = m_problems = 0;
}

int TranslationProgress::percentTranslated() const
{
    const long long work = workCount();
    return work == 0 ? 100 : static_cast<int>(m_translated * 100LL / work);
}

} // namespace verbalis
