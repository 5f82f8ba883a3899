// The Hunspell dictionaries installed for the user and the system, and the one that fits a
// language.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

struct Dictionary {
    std::string name; // "de_DE": the file name without ".aff" / ".dic"
    std::string affPath, dicPath;

    bool operator==(const Dictionary &) const = default;
};

// The folders searched for dictionaries, first the user's: $XDG_DATA_HOME/hunspell (when set
// and absolute), ~/.local/share/hunspell, then /usr/share/hunspell. A folder named twice is
// listed once.
std::vector<std::string> dictionaryFolders();

// Every dictionary with both its .aff and .dic file in the folders, sorted by name; a name found
// in several folders is taken from the first. Missing or unreadable folders are skipped.
std::vector<Dictionary> installedDictionaries(const std::vector<std::string> &folders);

// The dictionary for a language tag ("de-DE", "de_DE", "de", "pt-BR"): the exact language and
// region, else the language alone ("de"), else the first of that language with any region
// ("de_AT"). nullopt when none fits; never another language's dictionary.
std::optional<Dictionary> dictionaryFor(std::string_view language,
                                        const std::vector<Dictionary> &installed);

} // namespace verbalis
