// Puts the units of an exchange file into destination lines, as the editor's edits would.
#pragma once

#include "exchange/ExchangeUnit.h"

#include <string>
#include <vector>

namespace verbalis
{

class CodePage;

enum class UnitOutcome {
    Stored, // the line now holds the unit's text
    // Stored as translated although the file says it needs review: no code unit below the source
    // line's marker can mark it so (a source marker U+0001, or none the code page holds).
    StoredTranslated,
    SourceChanged, // the unit's source text is not the source line's any more: skipped
    UnknownId,     // no entry with source text has this id: skipped
    DuplicateId    // an earlier unit had the same id: skipped
};

// The text standard error shows for a skipped unit ("source changed", ...).
const char *outcomeText(UnitOutcome outcome);

class ImportMerge
{
public:
    // destination is changed in place; source only read. Both must outlive the merge.
    ImportMerge(const LineList &source, LineList &destination);

    // A unit's target goes to its line as a typed edit would: the source line's marker in
    // front, line breaks and U+0000 as spaces, normalised; a text the file says needs review
    // takes the review marker instead (header lines excepted: they are never judged). When the
    // file carries the entry's markers and neither the text nor the file's verdict on it
    // changed, the line is restored exactly as it was exported instead.
    UnitOutcome apply(const ImportedUnit &unit);

private:
    const LineList &m_source;
    LineList &m_destination;
    const CodePage *m_page; // the destination's code page when it is saved as ANSI
    std::vector<bool> m_seen;
    std::u16string m_line; // the line being built, kept for its capacity
};

// The entry index a unit id names: decimal digits only, below count; -1 otherwise.
int entryIndexOf(const std::string &id, int count);

} // namespace verbalis
