// Where "Verbalis.ini" lives: beside the program when the program's folder can be written (a
// build tree, a portable copy), else in the user's configuration folder (an installed copy).
#pragma once

#include <string>

namespace verbalis
{

inline const char *const SettingsFileName = "Verbalis.ini";

struct SettingsLocation {
    std::string path; // the settings file
    bool userFolder;  // in the user's configuration folder, which may not exist yet
};

// configFolder: the user's configuration folder (see userConfigFolder()).
SettingsLocation settingsLocation(const std::string &programFolder,
                                  const std::string &configFolder);

} // namespace verbalis
