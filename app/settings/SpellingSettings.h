// The spell check's settings in "Verbalis.ini": the section "[Spelling Language]", which holds
// the dictionary chosen for each destination file, one key per file.
#pragma once

#include <string>

namespace verbalis
{

class IniFile;

// The key of the destination file at path: the path with "%", "=", line breaks, "[" and ";"
// written as %XX, as a key can hold none of them.
std::string spellingKeyOf(const std::string &destinationPath);

// The dictionary's name stored under key; empty when none is.
std::string readSpellingChoice(const IniFile &file, const std::string &key);

// Notes the dictionary's name under key in file, for its next save().
void writeSpellingChoice(IniFile &file, const std::string &key, const std::string &dictionary);

} // namespace verbalis
