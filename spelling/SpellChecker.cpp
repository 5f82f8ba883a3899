// SpellChecker over Hunspell. Hunspell works in its dictionary's own encoding ("SET" in the
// affix file): words go to it in that encoding and its suggestions come back from it.
#include "spelling/SpellChecker.h"

#include "document/Error.h"
#include "document/Normalization.h"
#include "document/Utf8.h"

#include <hunspell.hxx>

#include <cctype>
#include <iconv.h>
#include <optional>
#include <unistd.h>
#include <unordered_set>

namespace verbalis
{

namespace
{

// One direction of iconv between UTF-8 and a dictionary's encoding.
class Conversion
{
public:
    Conversion(const std::string &to, const std::string &from)
        : m_iconv(iconv_open(to.c_str(), from.c_str()))
    {
    }
    ~Conversion()
    {
        if (valid())
            iconv_close(m_iconv);
    }
    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;

    bool valid() const { return m_iconv != reinterpret_cast<iconv_t>(-1); }

    // nullopt when the text holds a character the other encoding lacks.
    std::optional<std::string> operator()(const std::string &text)
    {
        iconv(m_iconv, nullptr, nullptr, nullptr, nullptr); // a fresh start
        std::string out(text.size() * 4 + 8, '\0');
        char *in = const_cast<char *>(text.data());
        std::size_t inLeft = text.size();
        char *at = out.data();
        std::size_t outLeft = out.size();
        if (iconv(m_iconv, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(m_iconv, nullptr, nullptr, &at, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t m_iconv;
};

bool isUtf8Name(std::string name)
{
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "UTF-8" || name == "UTF8";
}

class HunspellChecker : public SpellChecker
{
public:
    explicit HunspellChecker(const Dictionary &dictionary)
        : SpellChecker(dictionary.name),
          m_hunspell(dictionary.affPath.c_str(), dictionary.dicPath.c_str())
    {
        const std::string encoding = m_hunspell.get_dict_encoding();
        if (!isUtf8Name(encoding)) {
            m_toDictionary.emplace(encoding, "UTF-8");
            m_fromDictionary.emplace("UTF-8", encoding);
            if (!m_toDictionary->valid() || !m_fromDictionary->valid())
                throw Error("The dictionary " + dictionary.name + " uses the encoding \"" +
                            encoding + "\", which this system cannot convert.");
        }
    }

    bool isCorrect(std::u16string_view word) override
    {
        const std::string utf8 = utf8Of(word);
        if (m_accepted.count(utf8) != 0)
            return true;
        const std::optional<std::string> bytes = toDictionary(utf8);
        // A word with a character the dictionary's encoding lacks is none of its words.
        return bytes && m_hunspell.spell(*bytes);
    }

    std::vector<std::u16string> suggestions(std::u16string_view word, std::size_t max) override
    {
        std::vector<std::u16string> result;
        const std::optional<std::string> bytes = toDictionary(utf8Of(word));
        if (!bytes)
            return result;
        for (const std::string &suggestion : m_hunspell.suggest(*bytes)) {
            if (result.size() >= max)
                break;
            const std::optional<std::string> utf8 =
                m_fromDictionary ? (*m_fromDictionary)(suggestion) : suggestion;
            std::u16string text;
            if (utf8 && appendUtf16(text, *utf8))
                result.push_back(std::move(text));
        }
        return result;
    }

    void accept(std::u16string_view word) override
    {
        std::string utf8 = utf8Of(word);
        if (const std::optional<std::string> bytes = toDictionary(utf8))
            m_hunspell.add(*bytes);
        else
            m_accepted.insert(std::move(utf8)); // the dictionary cannot hold it
    }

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

    std::optional<std::string> toDictionary(const std::string &utf8)
    {
        if (!m_toDictionary)
            return utf8;
        return (*m_toDictionary)(utf8);
    }

    Hunspell m_hunspell;
    std::optional<Conversion> m_toDictionary; // none for a UTF-8 dictionary
    std::optional<Conversion> m_fromDictionary;
    std::unordered_set<std::string> m_accepted; // words the dictionary's encoding lacks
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
