// SpellChecker over Hunspell, which takes and gives UTF-8 and converts for the dictionary.
#include "spelling/SpellChecker.h"

#include "document/Error.h"
#include "document/Normalization.h"
#include "document/Utf8.h"

#include <hunspell.hxx>
#include <unistd.h>

namespace verbalis
{

namespace
{

class HunspellChecker : public SpellChecker
{
public:
    explicit HunspellChecker(const Dictionary &dictionary)
        : SpellChecker(dictionary.name),
          m_hunspell(dictionary.affPath.c_str(), dictionary.dicPath.c_str())
    {
    }

    bool isCorrect(std::u16string_view word) override
    {
        return m_hunspell.spell(utf8Of(word));
    }

    std::vector<std::u16string> suggestions(std::u16string_view word, std::size_t max) override
    {
        std::vector<std::u16string> result;
        for (const std::string &suggestion : m_hunspell.suggest(utf8Of(word))) {
            if (result.size() >= max)
                break;
            std::u16string text;
            if (appendUtf16(text, suggestion))
                result.push_back(std::move(text));
        }
        return result;
    }

    void accept(std::u16string_view word) override { m_hunspell.add(utf8Of(word)); }

private:
    // The word in Normalization Form C, as the dictionaries spell their words.
    static std::string utf8Of(std::u16string_view word)
    {
        std::string bytes;
        if (isNormalized(word))
            appendUtf8(bytes, word);
        else
            appendUtf8(bytes, normalized(word));
        return bytes;
    }

    Hunspell m_hunspell;
};

} // namespace

std::unique_ptr<SpellChecker> SpellChecker::open(const Dictionary &dictionary)
{
    // Hunspell says nothing of files it cannot read: it only knows no words then.
    for (const std::string *path : {&dictionary.affPath, &dictionary.dicPath})
        if (::access(path->c_str(), R_OK) != 0)
            throw Error("The dictionary " + dictionary.name + " cannot be read: \"" + *path +
                        "\" is missing or unreadable.");
    return std::make_unique<HunspellChecker>(dictionary);
}

} // namespace verbalis
