// Undo and redo of one destination edit: the whole line, marker included, is put back.
#include "app/DestinationEditCommand.h"

#include "document/Document.h"

namespace verbalis
{

DestinationEditCommand::DestinationEditCommand(Document &document, int index, std::u16string before,
                                               std::u16string after,
                                               std::function<void(int)> applied)
    : m_document(document), m_index(index), m_before(std::move(before)), m_after(std::move(after)),
      m_applied(std::move(applied))
{
    setText(QStringLiteral("edit of line %1").arg(index));
}

void DestinationEditCommand::undo()
{
    m_document.restoreDestinationLine(m_index, m_before);
    m_done = false;
    if (m_applied)
        m_applied(m_index);
}

void DestinationEditCommand::redo()
{
    if (m_done)
        return; // pushed after the edit was made
    m_document.restoreDestinationLine(m_index, m_after);
    m_done = true;
    if (m_applied)
        m_applied(m_index);
}

} // namespace verbalis
