// One finished edit of a destination line as a step of the window's undo stack.
#pragma once

#include <QUndoCommand>

#include <functional>
#include <string>

namespace verbalis
{

class Document;

class DestinationEditCommand : public QUndoCommand
{
public:
    // The edit is already in the document when the command is made: the first redo, which
    // QUndoStack::push runs, changes nothing. applied runs after every undo and redo with the
    // entry's index, so that the window can show it.
    DestinationEditCommand(Document &document, int index, std::u16string before,
                           std::u16string after, std::function<void(int)> applied);

    void undo() override;
    void redo() override;

    int index() const { return m_index; }

private:
    Document &m_document; // not owned
    int m_index;
    std::u16string m_before;
    std::u16string m_after;
    std::function<void(int)> m_applied;
    bool m_done = true;
};

} // namespace verbalis
