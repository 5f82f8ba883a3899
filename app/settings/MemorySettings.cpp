// The memory the settings name.
#include "app/settings/MemorySettings.h"

#include "app/settings/IniFile.h"

namespace verbalis
{

std::string configuredMemory(const IniFile &settings)
{
    return settings.readString(MemorySettingsSection, "Memory", "");
}

} // namespace verbalis
