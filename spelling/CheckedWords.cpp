// The words of a translation by ICU's word boundaries, after taking out what is never checked.
#include "spelling/CheckedWords.h"

#include "document/TranslationChecks.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <memory>

namespace verbalis
{

namespace
{

// One word break iterator per thread: making one costs far more than a line's check.
icu::BreakIterator *wordIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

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
// e-mail addresses blanked out, and an accelerator's "&" inside a word taken out; origin maps
// each unit back to destText (left empty while no unit has moved).
struct PreparedText {
    std::u16string text;
    std::vector<std::size_t> origin;

    std::size_t originOf(std::size_t i) const { return origin.empty() ? i : origin[i]; }
};

void blank(std::u16string &text, std::size_t start, std::size_t end)
{
    for (std::size_t i = start; i < end; ++i)
        text[i] = u' ';
}

PreparedText prepared(std::u16string_view destText)
{
    PreparedText prepared{std::u16string(destText), {}};
    std::u16string &text = prepared.text;
    for (const TextRange &range : percentSequences(destText))
        blank(text, range.start, range.end);
    const bool addressLike = destText.find_first_of(u"@:.") != std::u16string_view::npos;
    for (std::size_t start = 0; addressLike && start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        if (isAddress(destText.substr(start, end - start)))
            blank(text, start, end);
        start = end + 1;
    }
    if (destText.find(u'&') == std::u16string_view::npos)
        return prepared;
    // "&&" is an ampersand; a single "&" between two letters is taken out, so the word stays
    // whole. One before a word's first letter splits nothing and stays.
    std::u16string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                kept += u"&&";
                prepared.origin.push_back(i);
                prepared.origin.push_back(++i);
                continue;
            }
            if (i > 0 && i + 1 < text.size() && isLetterAt(text, i - 1) &&
                isLetterAt(text, i + 1))
                continue;
        }
        kept += text[i];
        prepared.origin.push_back(i);
    }
    if (kept.size() == text.size()) {
        prepared.origin.clear();
        return prepared;
    }
    text = std::move(kept);
    return prepared;
}

// Digits anywhere, or no lower-case letter: a number, a code or a word in capitals.
bool neverChecked(std::u16string_view word)
{
    bool lower = false;
    for (std::size_t i = 0; i < word.size();) {
        UChar32 c;
        U16_NEXT(word.data(), i, word.size(), c);
        if (u_isdigit(c))
            return true;
        lower = lower || u_islower(c);
    }
    return !lower;
}

// Whether the source holds the word whole, not as part of a longer word.
bool sourceHolds(std::u16string_view source, std::u16string_view word)
{
    for (std::size_t at = source.find(word); at != std::u16string_view::npos;
         at = source.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !isLetterAt(source, at - 1)) &&
            (end == source.size() || !isLetterAt(source, end)))
            return true;
    }
    return false;
}

} // namespace

std::vector<WordSpan> checkedWords(std::u16string_view destText, std::u16string_view sourceText)
{
    std::vector<WordSpan> words;
    icu::BreakIterator *iterator = wordIterator();
    if (destText.empty() || !iterator)
        return words;
    const PreparedText text = prepared(destText);
    UErrorCode status = U_ZERO_ERROR;
    UText *utext = utext_openUChars(nullptr, text.text.data(),
                                    static_cast<int64_t>(text.text.size()), &status);
    if (U_FAILURE(status))
        return words;
    iterator->setText(utext, status);
    std::int32_t start = iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
        const std::int32_t kind = iterator->getRuleStatus();
        if (kind < UBRK_WORD_LETTER || kind >= UBRK_WORD_IDEO_LIMIT)
            continue;
        const std::u16string_view word(text.text.data() + start,
                                       static_cast<std::size_t>(end - start));
        if (neverChecked(word) || sourceHolds(sourceText, word))
            continue;
        const std::size_t from = text.originOf(static_cast<std::size_t>(start));
        const std::size_t to = text.originOf(static_cast<std::size_t>(end - 1)) + 1;
        words.push_back({from, to - from});
    }
    utext_close(utext);
    return words;
}

std::u16string wordOf(std::u16string_view destText, WordSpan span)
{
    std::u16string word;
    const std::u16string_view text = destText.substr(span.start, span.length);
    word.reserve(text.size());
    // An "&" splits words, so one inside a span can only be an accelerator.
    for (char16_t c : text)
        if (c != u'&')
            word += c;
    return word;
}

} // namespace verbalis
