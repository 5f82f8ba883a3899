// The user's own words for one language: never marked as misspelled.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace verbalis
{

// $XDG_DATA_HOME/Verbalis/dictionary/<language>.dic, else ~/.local/share/Verbalis/...; empty
// when the user has no home folder.
std::string personalDictionaryPath(std::string_view language);

// One word a line, UTF-8; empty lines and a trailing CR are ignored.
class PersonalDictionary
{
public:
    // An empty dictionary kept in path (which need not exist yet).
    explicit PersonalDictionary(std::string path);

    // Reads the file; a missing file is an empty dictionary. Throws Error naming the file when
    // it cannot be read.
    void load();
    bool contains(std::u16string_view word) const;
    // Adds the word and saves the file at once through the safe save (its folder is created).
    // A word already there changes nothing. Throws Error; the word is then not added.
    void add(std::u16string_view word);

    // In the order they were added (the file's order).
    const std::vector<std::u16string> &words() const { return m_words; }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
    std::vector<std::u16string> m_words;
    std::unordered_set<std::u16string> m_set;
};

} // namespace verbalis
