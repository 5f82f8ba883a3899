// Which memory units belong to the document being translated: its project is the folder of its
// destination file, and a unit is of that project when the destination file it came from lies
// in that folder. A unit that records only a file's name, or no file at all, is of no project:
// two projects' German.kvl are not told apart by their names.
#pragma once

#include "memory/MemoryUnit.h"

#include <string>

namespace verbalis
{

// The project of a document saved (or to be saved) as destinationPath: the absolute folder that
// holds it, without a trailing "/"; empty when destinationPath is empty.
std::string projectFolderOf(const std::string &destinationPath);

// Whether unit came from a file in projectFolder (as projectFolderOf gives it). Never when
// projectFolder is empty.
bool inProject(const MemoryUnit &unit, const std::string &projectFolder);

} // namespace verbalis
