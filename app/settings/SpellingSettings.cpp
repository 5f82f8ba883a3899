// The dictionary chosen for each destination file.
#include "app/settings/SpellingSettings.h"

#include "app/settings/IniFile.h"

namespace verbalis
{

namespace
{

// Files a dictionary name under a key made from the destination path; callers build the key with
// spellingKeyOf first, since reading and writing use it as given.
const char *const Section = "Spelling Language";

} // namespace

std::string spellingKeyOf(const std::string &destinationPath)
{
    std::string key;
    key.reserve(destinationPath.size());
    for (char c : destinationPath) {
        // "%" is escaped too, so that escapes cannot be confused with the path's own text: "a=b"
        // gives "a%3Db", while a path "a%3Db" gives "a%253Db".
        if (c == '%' || c == '=' || c == '\n' || c == '\r' || c == '[' || c == ';') {
            static const char *const hex = "0123456789ABCDEF";
            key += '%';
            key += hex[static_cast<unsigned char>(c) >> 4];
            key += hex[static_cast<unsigned char>(c) & 15];
        } else {
            key += c;
        }
    }
    return key;
}

std::string readSpellingChoice(const IniFile &file, const std::string &key)
{
    return file.readString(Section, key, "");
}

void writeSpellingChoice(IniFile &file, const std::string &key, const std::string &dictionary)
{
    file.writeString(Section, key, dictionary);
}

} // namespace verbalis
