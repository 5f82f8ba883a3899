// A unit's project, by the folder of the file it came from.
#include "memory/ProjectUnits.h"

#include <filesystem>
#include <system_error>

namespace verbalis
{

namespace
{

std::string folderOf(const std::string &path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = path;
    return absolute.lexically_normal().parent_path().string();
}

} // namespace

std::string projectFolderOf(const std::string &destinationPath)
{
    return destinationPath.empty() ? std::string() : folderOf(destinationPath);
}

bool inProject(const MemoryUnit &unit, const std::string &projectFolder)
{
    // Only a path names a folder; a bare name would be taken for the current folder's.
    if (projectFolder.empty() || unit.file.find('/') == std::string::npos)
        return false;
    return folderOf(unit.file) == projectFolder;
}

} // namespace verbalis
