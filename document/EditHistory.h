// The history of a document's destination lines: every change is one step holding the lines
// before and after it, and the position the file was last saved at. Modified, the undo and redo
// texts and the lines that differ from the saved file are all read from here.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace verbalis
{

// One destination line before and after a step, marker included.
struct LineChange {
    int index = 0;
    std::u16string before;
    std::u16string after;
};

struct EditStep {
    std::string name;                // what undo and redo call it: "edit of line 42"
    std::vector<LineChange> changes; // each index once
};

// The name of a step that changes the given lines: "<verb> of line 42" for one line,
// "<verb> in 12 lines" for more.
std::string stepName(const std::string &verb, const std::vector<LineChange> &changes);

// How a step over many lines is named: by its line ("replace of line 42", "replace in 12 lines")
// or by the count alone ("pre-translation of 1 line", "pre-translation of 12 lines"), for a
// command whose lines lie all over the document.
enum class StepNaming { ByLine, ByCount };

std::string stepName(const std::string &verb, const std::vector<LineChange> &changes,
                     StepNaming naming);

class EditHistory
{
public:
    // A new history whose lines are those of the saved file.
    void reset();

    // Records a step that has just been made; the steps that could have been redone are gone.
    void push(EditStep step);

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < m_steps.size(); }
    // The step undo would take back, and the one redo would make again. Unchecked.
    const EditStep &undoStep() const { return m_steps[m_position - 1]; }
    const EditStep &redoStep() const { return m_steps[m_position]; }
    // Moves the position once the lines of undoStep() (redoStep()) have been put back (made).
    void stepBack() { --m_position; }
    void stepForward() { ++m_position; }

    // The name of the step undo (redo) would take; empty when there is none.
    std::string undoName() const { return canUndo() ? undoStep().name : std::string(); }
    std::string redoName() const { return canRedo() ? redoStep().name : std::string(); }

    // Whether the lines may differ from the saved file: the position is not the saved one.
    bool modified() const { return m_position != m_savedAt || !m_savedPatch.empty(); }
    // The lines are now what the file holds.
    void markSaved();

    // Every line that a step has changed since the saved state, or that a step undone since
    // has changed back, with its text in the saved file. Lines not named here are as saved.
    std::map<int, std::u16string> savedTextOfChangedLines() const;

    std::size_t stepCount() const { return m_steps.size(); }
    std::size_t position() const { return m_position; }

private:
    std::vector<EditStep> m_steps;
    std::size_t m_position = 0; // steps before it are done, those from it on can be redone
    // The saved lines are those at step position m_savedAt with m_savedPatch laid over them.
    // The patch is empty unless the saved position was among steps that a new step dropped.
    std::size_t m_savedAt = 0;
    std::map<int, std::u16string> m_savedPatch;
};

} // namespace verbalis
