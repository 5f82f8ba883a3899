// The grid's view of a translation document: its three line lists, read where they lie.
#pragma once

#include "grid/GridRows.h"

namespace verbalis
{

class Document;
class SpellingMarks;

// Entry i is line i of the three lists. Edits go through the document's own write-back.
class DocumentRows : public GridRows
{
public:
    explicit DocumentRows(Document &document) : m_document(document) {}

    std::vector<int> shownEntries(bool all) const override;
    int lineIndex(int entry) const override { return entry; }
    std::u16string_view cellText(GridColumn column, int entry) const override;
    std::optional<std::uint32_t> rowColor(int entry) const override;
    void setDestinationText(int entry, std::u16string_view text) override;
    std::uint64_t revision(int entry) const override;
    std::vector<int> untranslatedEntries() const override;
    bool hasProblems(int entry) const override;
    std::string problemDescription(int entry) const override;

    // The spell check's problems of each entry, counted among its problems; nullptr: none.
    void setSpellingMarks(SpellingMarks *marks) { m_spelling = marks; }

private:
    Document &m_document;                // not owned
    SpellingMarks *m_spelling = nullptr; // not owned
};

} // namespace verbalis
