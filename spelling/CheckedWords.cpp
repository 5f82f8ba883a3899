// The words of a translation by ICU's word boundaries, after taking out what is never checked.
#include "spelling/CheckedWords.h"

#include "document/Accelerator.h"
#include "document/TranslationChecks.h"

#include "spelling/WordBreaks.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <array>
#include <cstdint>

namespace verbalis
{

namespace
{

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u2028';
}

bool isLetterAt(std::u16string_view text, std::size_t i)
{
    UChar32 c;
    U16_GET(text.data(), 0, i, text.size(), c);
    return u_isalpha(c);
}

// Whether the text from start to end (a run without spaces) is a URL or an e-mail address.
bool isAddress(std::u16string_view run)
{
    if (run.find(u"://") != std::u16string_view::npos || run.starts_with(u"www."))
        return true;
    const std::size_t at = run.find(u'@');
    return at != std::u16string_view::npos && at > 0 &&
           run.find(u'.', at + 2) != std::u16string_view::npos;
}

// The text the break iterator reads: destText with placeholders, printf conversions, URLs and
// e-mail addresses blanked out, and the accelerators' "&" taken out; origin maps
// each unit back to destText (left empty while no unit has moved).
struct PreparedText {
    std::u16string text;
    std::vector<std::size_t> origin;
    std::u16string kept;

    std::size_t originOf(std::size_t i) const { return origin.empty() ? i : origin[i]; }
};

void blank(std::u16string &text, std::size_t start, std::size_t end)
{
    for (std::size_t i = start; i < end; ++i)
        text[i] = u' ';
}

// Fills prepared, whose buffers are kept from text to text. False when destText has nothing to
// take out, and is read as it is.
bool prepare(std::u16string_view destText, PreparedText &prepared)
{
    bool percent = false, ampersand = false, addressLike = false, dot = false;
    for (char16_t c : destText) {
        if (c > u'@')
            continue;
        percent = percent || c == u'%';
        ampersand = ampersand || c == u'&';
        addressLike = addressLike || c == u'@' || c == u':';
        dot = dot || c == u'.';
    }
    addressLike = addressLike || (dot && destText.find(u"www.") != std::u16string_view::npos);
    if (!percent && !ampersand && !addressLike)
        return false;
    prepared.text.assign(destText);
    prepared.origin.clear();
    std::u16string &text = prepared.text;
    // Letters glued to a sequence ("%1files") belong to no word a dictionary knows.
    for (const TextRange &range : percentSequences(destText)) {
        std::size_t end = range.end;
        while (end < text.size() && isLetterAt(destText, end))
            ++end;
        blank(text, range.start, end);
    }
    for (std::size_t start = 0; addressLike && start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        if (isAddress(destText.substr(start, end - start)))
            blank(text, start, end);
        start = end + 1;
    }
    if (!ampersand)
        return true;
    // An accelerator's "&" is taken out, so that the word it stands in stays whole; "&&" and a
    // lone "&" are ampersands and stay. Read on destText: blanking keeps every position.
    std::u16string &kept = prepared.kept;
    kept.clear();
    std::size_t from = 0;
    const auto keep = [&](std::size_t end) {
        for (; from < end; ++from) {
            kept += text[from];
            prepared.origin.push_back(from);
        }
    };
    forEachAmpersand(destText, [&](Ampersand ampersand) {
        if (ampersand.kind != AmpersandKind::Accelerator)
            return;
        keep(ampersand.position);
        from = ampersand.position + 1;
    });
    keep(text.size());
    if (kept.size() == text.size())
        prepared.origin.clear();
    else
        text.swap(kept);
    return true;
}

// Digits anywhere, or no lower-case letter: a number, a code or a word in capitals.
bool neverChecked(std::u16string_view word)
{
    bool lower = false;
    for (std::size_t i = 0; i < word.size();) {
        if (word[i] < 0x80) {
            const char16_t c = word[i++];
            if (c >= u'0' && c <= u'9')
                return true;
            lower = lower || (c >= u'a' && c <= u'z');
            continue;
        }
        UChar32 c;
        U16_NEXT(word.data(), i, word.size(), c);
        if (u_isdigit(c))
            return true;
        lower = lower || u_islower(c);
    }
    return !lower;
}

bool isLetter(UChar32 c)
{
    return c < 0x80 ? (c | 0x20) >= u'a' && (c | 0x20) <= u'z' : u_isalpha(c) != 0;
}

// Whether the source holds a word whole, not as part of a longer word. A word of letters only is
// held exactly when it is one of the source's runs of letters, which are found once; only a word
// with other units in it (an apostrophe, a dot) is searched for in the source.
class SourceWords
{
public:
    explicit SourceWords(std::u16string_view source) : m_source(source)
    {
        if (source.size() <= ShortSource)
            return;
        const std::size_t n = source.size();
        for (std::size_t i = 0; i < n;) {
            const std::size_t start = i;
            UChar32 c;
            U16_NEXT(source.data(), i, n, c);
            if (!isLetter(c))
                continue;
            std::size_t end = i;
            while (end < n) {
                std::size_t next = end;
                U16_NEXT(source.data(), next, n, c);
                if (!isLetter(c))
                    break;
                end = next;
            }
            const std::uint32_t hash = hashOf(source.substr(start, end - start));
            m_hashes |= bit(hash);
            if (m_count < m_runs.size())
                m_runs[m_count] = {hash, static_cast<std::uint32_t>(start),
                                   static_cast<std::uint32_t>(end - start)};
            ++m_count;
            i = end;
        }
    }

    bool holds(std::u16string_view word) const
    {
        if (m_source.size() <= ShortSource || !lettersOnly(word))
            return search(word);
        const std::uint32_t hash = hashOf(word);
        if (!(m_hashes & bit(hash)))
            return false;
        if (m_count > m_runs.size())
            return search(word);
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_runs[i].hash == hash &&
                m_source.substr(m_runs[i].start, m_runs[i].length) == word)
                return true;
        return false;
    }

private:
    // A source this short is searched at once: finding its runs costs more.
    static constexpr std::size_t ShortSource = 24;

    // Left uninitialised until found: the array is made for every text.
    struct Run {
        std::uint32_t hash;
        std::uint32_t start;
        std::uint32_t length;
    };

    static std::uint32_t hashOf(std::u16string_view text)
    {
        std::uint32_t hash = 2166136261u;
        for (char16_t unit : text)
            hash = (hash ^ unit) * 16777619u;
        return hash;
    }
    static std::uint64_t bit(std::uint32_t hash) { return std::uint64_t(1) << (hash >> 26); }

    static bool lettersOnly(std::u16string_view word)
    {
        for (std::size_t i = 0; i < word.size();) {
            UChar32 c;
            U16_NEXT(word.data(), i, word.size(), c);
            if (!isLetter(c))
                return false;
        }
        return true;
    }

    bool search(std::u16string_view word) const
    {
        for (std::size_t at = m_source.find(word); at != std::u16string_view::npos;
             at = m_source.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            if ((at == 0 || !isLetterAt(m_source, at - 1)) &&
                (end == m_source.size() || !isLetterAt(m_source, end)))
                return true;
        }
        return false;
    }

    std::u16string_view m_source;
    std::uint64_t m_hashes = 0; // one bit for each run's hash
    std::array<Run, 32> m_runs;
    std::size_t m_count = 0; // runs found; above m_runs' size, words are searched for
};

} // namespace

void checkedWords(std::u16string_view destText, std::u16string_view sourceText,
                  std::vector<WordSpan> &words)
{
    words.clear();
    if (destText.empty())
        return;
    if (plainCheckedWords(destText, words)) {
        if (words.empty())
            return;
        const SourceWords source(sourceText);
        std::erase_if(words, [&](WordSpan span) {
            return source.holds(destText.substr(span.start, span.length));
        });
        return;
    }
    words.clear(); // what the fast road found before it gave up
    thread_local PreparedText prepared;
    const bool changed = prepare(destText, prepared);
    const std::u16string_view text = changed ? std::u16string_view(prepared.text) : destText;
    letterWords(text, words);
    const SourceWords source(sourceText);
    std::size_t kept = 0;
    for (const WordSpan span : words) {
        const std::u16string_view word = text.substr(span.start, span.length);
        if (neverChecked(word) || source.holds(word))
            continue;
        if (!changed) {
            words[kept++] = span;
            continue;
        }
        const std::size_t from = prepared.originOf(span.start);
        const std::size_t to = prepared.originOf(span.start + span.length - 1) + 1;
        words[kept++] = {from, to - from};
    }
    words.resize(kept);
}

std::vector<WordSpan> checkedWords(std::u16string_view destText, std::u16string_view sourceText)
{
    std::vector<WordSpan> words;
    checkedWords(destText, sourceText, words);
    return words;
}

std::u16string wordOf(std::u16string_view destText, WordSpan span)
{
    // A span never begins or ends inside "&&", so its ampersands read as in the whole text.
    return shownText(destText.substr(span.start, span.length));
}

} // namespace verbalis
