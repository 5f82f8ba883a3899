// The translation memory's settings: one table of keys and defaults.
#include "app/settings/MemorySettings.h"

#include "app/settings/IniFile.h"

#include <variant>

namespace verbalis
{

namespace
{

// Bytes kept as they are: a path in the file system's own spelling, or a URL.
struct Text {
    std::string MemorySettings::*member;
    const char *fallback;
};

// On or off: "0" is off, anything else on; written as "1" or "0".
struct Switch {
    bool MemorySettings::*member;
    bool fallback;
};

struct Key {
    const char *name;
    std::variant<Text, Switch> value;
    bool written; // false: read only
};

const char *const Section = "Translation Memory";
using S = MemorySettings;

// The keys as the file shows them.
const Key Keys[] = {
    {"Memory", Text{&S::memory, ""}, false},
    {"Suggestions", Switch{&S::suggestionsShown, true}, true},
};

void readKeys(MemorySettings &settings, const IniFile *file)
{
    for (const Key &key : Keys) {
        if (const auto *text = std::get_if<Text>(&key.value)) {
            settings.*text->member =
                file ? file->readString(Section, key.name, text->fallback) : text->fallback;
        } else {
            const Switch &flag = std::get<Switch>(key.value);
            settings.*flag.member =
                file ? file->readString(Section, key.name, flag.fallback ? "1" : "0") != "0"
                     : flag.fallback;
        }
    }
}

} // namespace

MemorySettings::MemorySettings()
{
    readKeys(*this, nullptr);
}

MemorySettings MemorySettings::read(const IniFile &file)
{
    MemorySettings settings;
    readKeys(settings, &file);
    return settings;
}

void MemorySettings::write(IniFile &file) const
{
    for (const Key &key : Keys) {
        if (!key.written)
            continue;
        if (const auto *text = std::get_if<Text>(&key.value))
            file.writeString(Section, key.name, this->*text->member);
        else
            file.writeString(Section, key.name,
                             this->*std::get<Switch>(key.value).member ? "1" : "0");
    }
}

std::string configuredMemory(const IniFile &settings)
{
    return MemorySettings::read(settings).memory;
}

} // namespace verbalis
