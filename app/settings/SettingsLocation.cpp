// Where "Verbalis.ini" lives.
#include "app/settings/SettingsLocation.h"

#include <unistd.h>

namespace verbalis
{

SettingsLocation settingsLocation(const std::string &programFolder, const std::string &configFolder)
{
    // An empty folder becomes "."; otherwise the path would start at the root directory.
    const std::string folder = programFolder.empty() ? std::string(".") : programFolder;
    // Without a configuration folder the program's folder is used even if it is not writable.
    if (access(folder.c_str(), W_OK) == 0 || configFolder.empty())
        return {folder + "/" + SettingsFileName, false};
    return {configFolder + "/Verbalis/" + SettingsFileName, true};
}

} // namespace verbalis
