// The data columns every view of an entry shows, by the numbers the grid and Find use.
#pragma once

namespace verbalis
{

enum GridColumn : int {
    IndexColumn = 0,       // the entry's line index
    CommentColumn = 1,     // the comment line whole
    SourceColumn = 2,      // the source line's visible text
    DestinationColumn = 3, // the destination line's visible text, the only editable column
};

constexpr int GridColumnCount = 4;

} // namespace verbalis
