// Finding the installed Hunspell dictionaries and the one for a language.
#include "spelling/Dictionaries.h"

#include "document/LanguageTag.h"
#include "document/UserFolders.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <unistd.h>

namespace verbalis
{

namespace
{

const char *const SystemFolder = "/usr/share/hunspell";

bool readable(const std::string &path)
{
    // Asks the system on each call, so the answer holds only for that moment; the dictionary can
    // still fail to open later.
    return ::access(path.c_str(), R_OK) == 0;
}

} // namespace

std::vector<std::string> dictionaryFolders()
{
    std::vector<std::string> folders;
    // Keeps the order of the calls and drops repeats by exact string comparison; the list is so
    // short that a linear search does.
    auto addFolder = [&folders](const std::string &folder) {
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    const char *home = std::getenv("HOME");
    const std::string data = xdgFolder(std::getenv("XDG_DATA_HOME"), home, ".local/share");
    // With XDG_DATA_HOME unset, both calls get the same arguments and so the same folder, which
    // addFolder then lists once.
    const std::string homeData = xdgFolder(nullptr, home, ".local/share");
    if (!data.empty())
        addFolder(data + "/hunspell");
    if (!homeData.empty())
        addFolder(homeData + "/hunspell");
    // Comes last because installedDictionaries keeps the first pair it finds for a name, so a
    // user's de_DE hides the system's.
    addFolder(SystemFolder);
    return folders;
}

std::vector<Dictionary> installedDictionaries(const std::vector<std::string> &folders)
{
    // Keyed by name: this drops duplicates and sorts the result, whatever order readdir returns.
    std::map<std::string, Dictionary> found;
    for (const std::string &folder : folders) {
        DIR *dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            const std::string file = entry->d_name;
            // "de_DE.dic" has 9 characters and gives "de_DE"; a file called just ".dic" has 4 and
            // is skipped, as its name would be empty.
            if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".dic") != 0)
                continue;
            const std::string name = file.substr(0, file.size() - 4);
            if (found.count(name))
                continue;
            Dictionary dictionary{name, folder + "/" + name + ".aff", folder + "/" + file};
            // An incomplete pair is not recorded, so a later folder can still supply that name.
            if (readable(dictionary.affPath) && readable(dictionary.dicPath))
                found.emplace(name, std::move(dictionary));
        }
        ::closedir(dir);
    }
    std::vector<Dictionary> result;
    result.reserve(found.size());
    for (auto &[name, dictionary] : found)
        result.push_back(std::move(dictionary));
    return result;
}

std::optional<Dictionary> dictionaryFor(std::string_view language,
                                        const std::vector<Dictionary> &installed)
{
    // A dictionary's name is its language's tag with "_" for "-" ("de_DE"), perhaps with a
    // variant of its own ("de_DE_frami", "en_GB-ise").
    const std::string tag = canonicalLanguage(language);
    // An empty tag would otherwise equal any dictionary name whose canonical form is empty too.
    if (tag.empty())
        return std::nullopt;
    const std::string base = primaryLanguage(tag);
    // The pointer refers into installed, so the callers below return a copy of the dictionary.
    auto named = [&installed](const std::string &name) -> const Dictionary * {
        for (const Dictionary &dictionary : installed)
            if (canonicalLanguage(dictionary.name) == name)
                return &dictionary;
        return nullptr;
    };
    if (const Dictionary *exact = named(tag))
        return *exact;
    if (const Dictionary *plain = named(base))
        return *plain;
    // The list's order decides here: with de_AT and de_CH installed, "de-DE" gets de_AT.
    for (const Dictionary &dictionary : installed)
        if (primaryLanguage(dictionary.name) == base)
            return dictionary;
    return std::nullopt;
}

} // namespace verbalis
