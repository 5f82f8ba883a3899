// The personal dictionary: read whole, saved whole through the safe save at every new word.
#include "spelling/PersonalDictionary.h"

#include "document/AtomicFile.h"
#include "document/Error.h"
#include "document/Normalization.h"
#include "document/UserFolders.h"
#include "document/Utf8.h"
#include "document/WholeFile.h"

#include <cerrno>

namespace verbalis
{

std::string personalDictionaryPath(std::string_view language)
{
    const std::string data = userDataFolder();
    if (data.empty())
        return {};
    return data + "/Verbalis/dictionary/" + std::string(language) + ".dic";
}

PersonalDictionary::PersonalDictionary(std::string path) : m_path(std::move(path))
{
}

void PersonalDictionary::load()
{
    FileContent content;
    const int code = readWholeFile(m_path, content);
    // The words are gathered in locals and moved into the members only at the end, so a throw
    // leaves the words known before as they were.
    std::vector<std::u16string> words;
    std::unordered_set<std::u16string> set;
    if (code != 0 && code != ENOENT)
        throw Error("The personal dictionary \"" + m_path + "\" cannot be read. " +
                    systemMessage(code));
    std::string_view rest = content.view();
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline ends the loop here; npos + 1 would wrap to 0 and read the
        // same text forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::u16string word;
        if (line.empty() || !appendUtf16(word, line))
            continue; // a line that is not UTF-8 is no word of ours
        // The set holds normalized words only, which contains() and add() rely on when they
        // normalize the word they look up.
        normalize(word);
        if (set.insert(word).second)
            words.push_back(std::move(word));
    }
    m_words = std::move(words);
    m_set = std::move(set);
}

bool PersonalDictionary::contains(std::u16string_view word) const
{
    return m_set.count(normalized(word)) != 0;
}

void PersonalDictionary::add(std::u16string_view word)
{
    std::u16string added = normalized(word);
    if (added.empty() || m_set.count(added))
        return;
    // The file is rebuilt from m_words alone, so load() must come before the first add(), or the
    // words already in the file are lost; lines that load() skipped are dropped too.
    std::string bytes;
    for (const std::u16string &known : m_words) {
        appendUtf8(bytes, known);
        bytes += '\n';
    }
    appendUtf8(bytes, added);
    bytes += '\n';
    if (m_path.empty())
        throw Error("The personal dictionary cannot be saved: there is no home folder.");
    createFolders(m_path.substr(0, m_path.find_last_of('/')), 0700);
    AtomicFile file(m_path);
    file.write(bytes);
    file.commit();
    // Memory changes only after the commit, so a failed save leaves the word unknown and it can be
    // added again. The set takes its copy before the move empties the string.
    m_set.insert(added);
    m_words.push_back(std::move(added));
}

} // namespace verbalis
