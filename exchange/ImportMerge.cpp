// Putting imported units into destination lines.
#include "exchange/ImportMerge.h"

#include "document/Document.h"
#include "document/LineBreaks.h"
#include "document/Normalization.h"
#include "document/TranslationRules.h"

namespace verbalis
{

const char *outcomeText(UnitOutcome outcome)
{
    switch (outcome) {
    case UnitOutcome::Stored:
        return "stored";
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
    : m_source(source), m_destination(destination), m_seen(source.count(), false)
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

bool needsSanitizing(std::u16string_view typed)
{
    for (char16_t c : typed)
        if (c == 0 || isLineBreak(c))
            return true;
    return false;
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
    std::u16string sanitized;
    std::u16string_view text = unit.destination;
    if (needsSanitizing(text)) {
        sanitized = sanitizedTypedText(text);
        text = sanitized;
    }
    const bool textUnchanged = sameText(visibleText(destLine), text);

    // When the file carries the markers and the text came back as it was exported, the line is
    // restored as it was: the exported destination marker (none for an empty line) and the text.
    bool restore = false;
    std::u16string &line = m_line;
    line.clear();
    if (textUnchanged && unit.markers && unit.markers->source == sourceLine.front()) {
        if (unit.markers->destination) {
            line.reserve(text.size() + 1);
            line.push_back(*unit.markers->destination);
            line += visibleText(destLine); // the stored form of the same text
            restore = true;
        } else if (text.empty()) {
            restore = true; // the line was empty and stays so
        }
        // A file that now judges the entry otherwise than its markers did has been reviewed:
        // the text counts as typed anew.
        if (restore && unit.approved && *unit.approved != isTranslated(index, sourceLine, line))
            restore = false;
    }
    if (!restore) {
        line.clear();
        line.push_back(markerOf(sourceLine));
        line += textUnchanged ? visibleText(destLine) : text;
    }
    if (line == destLine)
        return UnitOutcome::Stored;
    if (index >= m_destination.count())
        m_destination.padTo(index + 1);
    m_destination.replaceLine(index, line);
    return UnitOutcome::Stored;
}

} // namespace verbalis
