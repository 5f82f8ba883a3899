// Why a recovery file that was found is not offered.
#pragma once

namespace verbalis
{

enum class RecoveryProblem {
    Damaged,      // cut short, changed, or lines that do not fit the document
    Unreadable,   // it cannot be read (no permission, an I/O error)
    NotRegular,   // a folder, a device, a pipe or a link
    TooLarge,     // larger than the document's lines allow
    ForeignOwner  // another user's file
};

} // namespace verbalis
