// Where a unit came from: the full path of the destination file it was added from, or of the
// TMX file it was imported from. Units of earlier versions hold only the file's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// The file a unit records for the file at path: its absolute path, without "." and ".." parts
// (links are not resolved: the path is the one the user opened). Empty for an empty path.
std::string unitFilePath(const std::string &path);

// The name part of what a unit records: the file's name without its folder.
std::string_view unitFileName(std::string_view file);

// What a unit records among files (each a distinct value the units hold) that --file given names:
//  - a path (it holds a "/") names the units of that file, given relative to the current folder
//    or in full;
//  - a name names every file of that name: the units that hold only the name and those that hold
//    a path ending in it. When that is more than one file (the same name in several folders),
//    the name is refused, with an Error that lists them, so that the units of one project are
//    never removed with another's.
// Empty when no unit came from the file.
std::vector<std::string> unitFilesNamed(const std::string &given,
                                        const std::vector<std::string> &files);

} // namespace verbalis
