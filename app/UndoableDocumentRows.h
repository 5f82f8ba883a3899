// The document's rows as the window's grid edits them: each finished edit also becomes a step of
// the undo history.
#pragma once

#include "grid/DocumentRows.h"

#include <functional>
#include <string>

namespace verbalis
{

class UndoableDocumentRows : public DocumentRows
{
public:
    // edited gets the entry and its destination line before and after each stored edit.
    using Edited = std::function<void(int entry, std::u16string before, std::u16string after)>;

    UndoableDocumentRows(Document &document, Edited edited);

    void setDestinationText(int entry, std::u16string_view text) override;

private:
    Document &m_document; // not owned
    Edited m_edited;
};

} // namespace verbalis
