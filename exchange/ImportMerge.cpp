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

// Without an early exit, so that the compiler can check many units at once.
bool needsSanitizing(std::u16string_view typed)
{
    unsigned found = 0;
    for (char16_t c : typed)
        found |= unsigned(c == 0) | unsigned(isLineBreak(c));
    return found != 0;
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

    // The line the unit makes: a marker and a text, or no line at all. It is built only when it
    // differs from the stored one, which an unchanged unit's never does.
    bool noLine = false;
    char16_t marker = markerOf(sourceLine);
    std::u16string_view body = textUnchanged ? visibleText(destLine) : text;
    // When the file carries the markers and the text came back as it was exported, the line is
    // restored as it was: the exported destination marker (none for an empty line) and the text.
    if (textUnchanged && unit.markers && unit.markers->source == sourceLine.front()) {
        bool restore = false;
        if (unit.markers->destination) {
            restore = true; // the stored form of the same text
        } else if (text.empty()) {
            restore = true; // the line was empty and stays so
        }
        // A file that now judges the entry otherwise than its markers did has been reviewed:
        // the text counts as typed anew.
        if (restore && unit.approved) {
            const bool restoredTranslated =
                unit.markers->destination && !isHeaderLine(index) && !body.empty() &&
                static_cast<unsigned>(*unit.markers->destination) >=
                    static_cast<unsigned>(markerOf(sourceLine));
            if (*unit.approved != restoredTranslated)
                restore = false;
        }
        if (restore) {
            if (unit.markers->destination)
                marker = *unit.markers->destination;
            else
                noLine = true;
        }
    }
    const bool same = noLine ? destLine.empty()
                             : destLine.size() == 1 + body.size() && destLine.front() == marker &&
                                   destLine.substr(1) == body;
    if (same)
        return UnitOutcome::Stored;
    std::u16string &line = m_line;
    line.clear();
    if (!noLine) {
        line.reserve(body.size() + 1);
        line.push_back(marker);
        line += body;
    }
    if (index >= m_destination.count())
        m_destination.padTo(index + 1);
    m_destination.replaceLine(index, line);
    return UnitOutcome::Stored;
}

} // namespace verbalis
