// Grid edits written into the document and handed on with the line they replaced.
#include "app/UndoableDocumentRows.h"

#include "document/Document.h"

namespace verbalis
{

UndoableDocumentRows::UndoableDocumentRows(Document &document, Edited edited)
    : DocumentRows(document), m_document(document), m_edited(std::move(edited))
{
}

void UndoableDocumentRows::setDestinationText(int entry, std::u16string_view text)
{
    std::u16string before(m_document.destLines().line(entry)); // throws before any change
    DocumentRows::setDestinationText(entry, text);
    m_edited(entry, std::move(before), std::u16string(m_document.destLines().line(entry)));
}

} // namespace verbalis
