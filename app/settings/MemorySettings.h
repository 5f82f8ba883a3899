// Which translation memory the editor uses: "[Translation Memory] Memory" in the settings file.
#pragma once

#include <string>

namespace verbalis
{

class IniFile;

// The settings file's section of the memory's keys.
inline constexpr const char *MemorySettingsSection = "Translation Memory";

// The memory the settings name: a memory file's path or a team memory's URL
// (postgresql://...). Empty when they name none: the user's own memory file.
std::string configuredMemory(const IniFile &settings);

} // namespace verbalis
