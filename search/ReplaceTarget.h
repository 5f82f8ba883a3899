// What the Replace dialog needs of the main window beyond what Find reads: storing texts and
// asking before Replace All.
#pragma once

#include "search/SearchTarget.h"
#include "search/TextReplace.h"

#include <QString>

#include <vector>

namespace verbalis
{

// One line Replace All would change, as its preview shows it.
struct ReplacePreviewEntry {
    int line = 0; // the Index
    QString before;
    QString after;
    std::vector<TextSpan> beforeSpans; // the matches
    std::vector<TextSpan> afterSpans;  // their replacements
};

// A Destination Language text for a data row.
struct RowText {
    int row = 0;
    QString text;
};

class ReplaceTarget : public SearchTarget
{
public:
    // Ends an edit open in the grid, as Enter would, so that the search sees what was typed.
    virtual void EndCellEdit() = 0;
    // Stores the texts as if typed into the rows' Destination Language cells, all as one step
    // that Undo takes back at once. Throws Error; then nothing is changed.
    virtual void ReplaceTexts(const std::vector<RowText> &texts) = 0;
    // Shows what Replace All would change and asks "Replace in N lines?"; true for Yes.
    virtual bool ConfirmReplace(const std::vector<ReplacePreviewEntry> &entries) = 0;
};

} // namespace verbalis
