// The translation memory's settings in "Verbalis.ini": the section "[Translation Memory]", one
// table of its keys with their defaults.
#pragma once

#include <string>

namespace verbalis
{

class IniFile;

struct MemorySettings {
    // Memory: a memory file's path or a team memory's URL (postgresql://...). Empty when the
    // settings name none: the user's own memory file. Read only, never written.
    std::string memory;
    // Suggestions: whether the Suggestions panel is shown; "0" hides it, anything else shows it.
    bool suggestionsShown;

    // Every default, as a missing settings file gives them.
    MemorySettings();

    static MemorySettings read(const IniFile &file);
    // Notes the keys the window writes (Suggestions) in file, for its next save().
    void write(IniFile &file) const;
};

// The memory the settings name: MemorySettings::read(settings).memory.
std::string configuredMemory(const IniFile &settings);

} // namespace verbalis
