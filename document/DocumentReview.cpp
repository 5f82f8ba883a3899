// Marking an entry's translation as needing review, and taking the mark away.
#include "document/Document.h"

#include "document/CodePage.h"
#include "document/ReviewMarker.h"
#include "document/TranslationRules.h"

namespace verbalis
{

std::optional<char16_t> Document::reviewMarkerFor(int index, std::u16string_view destLine) const
{
    // An ANSI file must be able to store the marker; UTF-16 stores any unit a line can start with.
    const CodePage *page = m_destLines.saveFormat() == SaveFormat::Ansi
                               ? CodePage::find(m_destLines.codePage())
                               : nullptr;
    return reviewMarker(m_sourceLines.line(index), destLine, page);
}

bool Document::isWorkEntry(int index) const
{
    return !isHeaderLine(index) && index < m_sourceLines.count() && index < m_destLines.count() &&
           hasText(m_sourceLines.line(index));
}

bool Document::canMarkForReview(int index) const
{
    if (!isWorkEntry(index))
        return false;
    const std::u16string_view dest = m_destLines.line(index);
    return hasText(dest) && reviewMarkerFor(index, dest).has_value();
}

bool Document::canMarkTypedText(int index) const
{
    // A typed line takes the source marker, so its mark is the one an empty line would get.
    return isWorkEntry(index) && reviewMarkerFor(index, {}).has_value();
}

bool Document::setNeedsReview(int index, bool review)
{
    if (!canMarkForReview(index))
        return false;
    const std::u16string_view source = m_sourceLines.line(index);
    const std::u16string_view dest = m_destLines.line(index);
    if (needsReview(index, source, dest) == review)
        return true;
    std::u16string line(dest);
    line.front() = review ? *reviewMarkerFor(index, dest) : markerOf(source);
    changeLines("review mark", {{index, std::move(line)}});
    return true;
}

} // namespace verbalis
