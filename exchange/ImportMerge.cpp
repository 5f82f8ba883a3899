// Putting imported units into destination lines.
#include "exchange/ImportMerge.h"

#include "document/CodePage.h"
#include "document/Normalization.h"
#include "document/ReviewMarker.h"
#include "document/TranslationRules.h"
#include "document/TypedLine.h"

namespace verbalis
{

const char *outcomeText(UnitOutcome outcome)
{
    switch (outcome) {
    case UnitOutcome::Stored:
        return "stored";
    case UnitOutcome::StoredTranslated:
        return "stored as translated: no marker below the source's can mark it for review";
    case UnitOutcome::SourceChanged:
        return "source changed";
    case UnitOutcome::UnknownId:
        return "unknown id";
    case UnitOutcome::DuplicateId:
        return "duplicate id";
    }
    return "";
}

int entryIndexOf(const std::string &id, int count)
{
    if (id.empty() || id.size() > 10 || (id.size() > 1 && id[0] == '0'))
        return -1;
    long long value = 0;
    for (char c : id) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value < count ? static_cast<int>(value) : -1;
}

ImportMerge::ImportMerge(const LineList &source, LineList &destination)
    : m_source(source), m_destination(destination),
      m_page(destination.saveFormat() == SaveFormat::Ansi ? CodePage::find(destination.codePage())
                                                          : nullptr),
      m_seen(source.count(), false)
{
}

namespace
{

// Compares as stored lines compare: the text as it is, or else in its normal form.
bool sameText(std::u16string_view stored, std::u16string_view incoming)
{
    if (stored == incoming)
        return true;
    return stored == normalized(incoming);
}

} // namespace

UnitOutcome ImportMerge::apply(const ImportedUnit &unit)
{
    const int index = entryIndexOf(unit.id, m_source.count());
    if (index < 0 || !hasText(m_source.line(index)))
        return UnitOutcome::UnknownId;
    if (m_seen[index])
        return UnitOutcome::DuplicateId;
    const std::u16string_view sourceLine = m_source.line(index);
    if (!sameText(visibleText(sourceLine), unit.source))
        return UnitOutcome::SourceChanged;
    m_seen[index] = true;

    const std::u16string_view destLine =
        index < m_destination.count() ? m_destination.line(index) : std::u16string_view();
    // The line a typed edit of the unit's text makes. When the text is the stored one, its stored
    // form is kept, so that an unchanged unit leaves its line as it is.
    std::u16string &line = m_line;
    assignTypedLine(line, sourceLine, unit.destination);
    const bool textUnchanged = sameText(visibleText(destLine), visibleText(line));
    if (textUnchanged)
        line.replace(1, std::u16string::npos, visibleText(destLine));

    // When the file carries the markers, the text came back as it was exported and the file
    // judges the entry as the markers do, the line is restored as it was: the exported
    // destination marker and the text, or no line at all for an entry exported without one (it
    // had no text then and has none now). A file that judges the entry otherwise has been
    // reviewed: the text counts as typed anew.
    bool noLine = false;
    bool restored = false;
    if (textUnchanged && unit.markers && unit.markers->source == sourceLine.front()) {
        if (!unit.markers->destination) {
            noLine = restored = line.size() == 1;
        } else {
            const char16_t typedMarker = line.front();
            line.front() = *unit.markers->destination;
            restored = !unit.approved || *unit.approved == isTranslated(index, sourceLine, line);
            if (!restored)
                line.front() = typedMarker;
        }
    }

    // A text the file sends back for review keeps a marker below the source's.
    UnitOutcome outcome = UnitOutcome::Stored;
    if (!restored && unit.approved == false && !isHeaderLine(index) && hasText(line)) {
        if (std::optional<char16_t> marker = reviewMarker(sourceLine, destLine, m_page))
            line.front() = *marker;
        else
            outcome = UnitOutcome::StoredTranslated;
    }
    const std::u16string_view stored = noLine ? std::u16string_view() : line;
    if (destLine == stored)
        return outcome;
    if (index >= m_destination.count())
        m_destination.padTo(index + 1);
    m_destination.replaceLine(index, stored);
    return outcome;
}

} // namespace verbalis
