// A unit's file: recorded as a full path, found by path or by name.
#include "memory/UnitFile.h"

#include "document/Error.h"

#include <algorithm>
#include <filesystem>

namespace verbalis
{

std::string unitFilePath(const std::string &path)
{
    if (path.empty())
        return path;
    // The error code overload returns an empty path on failure instead of throwing, and the path
    // as given is then kept, possibly still relative.
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(path, ignored);
    if (full.empty())
        full = path;
    // Works on the text alone: "/a/./b/../c.tmx" becomes "/a/c.tmx" whether or not the file
    // exists.
    return full.lexically_normal().string();
}

std::string_view unitFileName(std::string_view file)
{
    const std::size_t slash = file.rfind('/');
    // The view points into the caller's characters, so it must not outlive them.
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

std::vector<std::string> unitFilesNamed(const std::string &given,
                                        const std::vector<std::string> &files)
{
    std::vector<std::string> named;
    // A slash anywhere makes it a path, so "./c.tmx" picks one file where "c.tmx" could match
    // several.
    if (given.find('/') != std::string::npos) {
        const std::string path = unitFilePath(given);
        if (std::find(files.begin(), files.end(), path) != files.end())
            named.push_back(path);
        return named;
    }
    for (const std::string &file : files)
        if (unitFileName(file) == given)
            named.push_back(file);
    if (named.size() > 1) {
        std::sort(named.begin(), named.end());
        std::string list;
        for (const std::string &file : named)
            list += "\n  " + (file == given ? file + " (its folder not recorded)" : file);
        throw Error("The name \"" + given + "\" names the units of " +
                    std::to_string(named.size()) +
                    " files in different folders; give the path of the one meant:" + list);
    }
    return named;
}

} // namespace verbalis
