// The entries a right click on a misspelled word offers, in the grid's cells and its editor.
#pragma once

#include "grid/SpellingMarks.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace verbalis
{

// What the spelling entries do besides asking the marks.
struct SpellingMenuActions {
    std::function<void(const QString &suggestion)> replace; // the word becomes the suggestion
    std::function<void()> marksChanged;                     // after Ignore or Add to Dictionary
    std::function<void(const QString &text)> failed;        // Add to Dictionary failed
};

// Puts up to five suggestions, "Ignore" and "Add to Dictionary" for word at the top of menu,
// with a separator before what the menu already held.
void addSpellingEntries(QMenu &menu, SpellingMarks &marks, const QString &word,
                        const SpellingMenuActions &actions);

} // namespace verbalis
