// Word boundaries by ICU, and by a table for the characters whose word-break property is plain:
// Latin letters up to U+024F, digits, the apostrophes, and punctuation that only separates.
#include "spelling/WordBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <array>
#include <memory>

namespace verbalis
{

namespace
{

// The word-break classes the table knows (UAX #29, as ICU 72 has them: ":" separates, "@" is a
// letter).
enum class Break : std::uint8_t {
    Other,
    Letter,       // ALetter
    Numeric,      // Numeric
    ExtendNumLet, // "_"
    MidLetter,    // "·", U+2027
    MidNumLet,    // ".", "'", U+2018, U+2019, U+2024
    MidNum,       // ",", ";"
    Unknown       // anything else: ask ICU
};

Break breakOfSlow(char16_t c)
{
    if (c < 0x80) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return Break::Letter;
        if (c >= u'0' && c <= u'9')
            return Break::Numeric;
        switch (c) {
        case u'@': // ICU joins it to letters, for e-mail addresses
            return Break::Letter;
        case u'_':
            return Break::ExtendNumLet;
        case u'.':
        case u'\'':
            return Break::MidNumLet;
        case u',':
        case u';':
            return Break::MidNum;
        default:
            return Break::Other; // controls, spaces, the other punctuation
        }
    }
    if (c < 0x250) {
        if (c >= 0xC0)
            return c == 0xD7 || c == 0xF7 ? Break::Other : Break::Letter;
        switch (c) {
        case 0xAA:
        case 0xB5:
        case 0xBA:
            return Break::Letter;
        case 0xB7:
            return Break::MidLetter;
        case 0xAD: // a soft hyphen is ignored inside a word
        case 0x85: // a line break of its own
            return Break::Unknown;
        default:
            return Break::Other;
        }
    }
    if (c >= 0x2010 && c <= 0x2029) {
        switch (c) {
        case 0x2018:
        case 0x2019:
        case 0x2024:
            return Break::MidNumLet;
        case 0x2027:
            return Break::MidLetter;
        default:
            return Break::Other; // dashes, quotation marks, the ellipsis
        }
    }
    if (c == 0x20AC) // €
        return Break::Other;
    return Break::Unknown;
}

// The classes of U+0000 to U+00FF, looked up instead of worked out.
const std::array<Break, 256> LatinBreaks = [] {
    std::array<Break, 256> table{};
    for (unsigned c = 0; c < table.size(); ++c)
        table[c] = breakOfSlow(static_cast<char16_t>(c));
    return table;
}();

// The lower-case letters of U+0000 to U+00FF.
const std::array<bool, 256> LatinLower = [] {
    std::array<bool, 256> table{};
    for (unsigned c = 0; c < table.size(); ++c)
        table[c] = u_islower(static_cast<UChar32>(c)) != 0;
    return table;
}();

inline Break breakOf(char16_t c)
{
    return c < 0x100 ? LatinBreaks[c] : breakOfSlow(c);
}

bool isWordPart(Break b)
{
    return b == Break::Letter || b == Break::Numeric || b == Break::ExtendNumLet;
}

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

// A letter and no ASCII digit: ICU counts a run of "_" as a word too.
bool lettersWithoutDigits(std::u16string_view word)
{
    bool letter = false;
    for (std::size_t i = 0; i < word.size();) {
        if (word[i] >= u'0' && word[i] <= u'9')
            return false;
        UChar32 c;
        U16_NEXT(word.data(), i, word.size(), c);
        letter = letter || u_isalpha(c);
    }
    return letter;
}

// One word of the table's text, from a letter, digit or "_" at its start.
struct TableWord {
    std::size_t end;
    bool letter = false; // "@" joins like a letter but is none
    bool digit = false;
    bool lower = false;
    bool atSign = false;
};

// A run of letters, digits and "_", joined across one middle mark between two letters
// (MidLetter, MidNumLet) or two digits (MidNum, MidNumLet).
TableWord tableWord(std::u16string_view text, std::size_t i)
{
    TableWord word;
    const std::size_t n = text.size();
    Break b = breakOf(text[i]);
    Break previous = b;
    for (;;) {
        const char16_t c = text[i];
        word.atSign = word.atSign || c == u'@';
        word.letter = word.letter || (b == Break::Letter && c != u'@');
        word.digit = word.digit || b == Break::Numeric;
        word.lower = word.lower || (c < 0x100 ? LatinLower[c] : u_islower(c) != 0);
        previous = b;
        if (++i == n)
            break;
        b = breakOf(text[i]);
        if (isWordPart(b))
            continue;
        if (i + 1 < n) {
            const Break next = breakOf(text[i + 1]);
            const bool betweenLetters = previous == Break::Letter && next == Break::Letter &&
                                        (b == Break::MidLetter || b == Break::MidNumLet);
            const bool betweenDigits = previous == Break::Numeric && next == Break::Numeric &&
                                       (b == Break::MidNum || b == Break::MidNumLet);
            if (betweenLetters || betweenDigits) {
                b = next;
                ++i;
                continue;
            }
        }
        break;
    }
    word.end = i;
    return word;
}

} // namespace

bool plainCheckedWords(std::u16string_view text, std::vector<WordSpan> &words)
{
    words.clear();
    for (std::size_t i = 0; i < text.size();) {
        const Break b = breakOf(text[i]);
        if (b == Break::Unknown)
            return false;
        if (!isWordPart(b)) {
            const char16_t c = text[i];
            if (c == u'%' || c == u'&' || c == u':')
                return false;
            ++i;
            continue;
        }
        const TableWord word = tableWord(text, i);
        if (word.atSign || (text.substr(i, 4) == u"www." && word.end - i > 4))
            return false;
        if (word.letter && !word.digit && word.lower)
            words.push_back({i, word.end - i});
        i = word.end;
    }
    return true;
}

bool letterWordsByTable(std::u16string_view text, std::vector<WordSpan> &words)
{
    const std::size_t before = words.size();
    for (std::size_t i = 0; i < text.size();) {
        const Break b = breakOf(text[i]);
        if (b == Break::Unknown) {
            words.resize(before);
            return false;
        }
        if (!isWordPart(b)) {
            ++i;
            continue;
        }
        const TableWord word = tableWord(text, i);
        if (word.letter && !word.digit)
            words.push_back({i, word.end - i});
        i = word.end;
    }
    return true;
}

void letterWordsByIcu(std::u16string_view text, std::vector<WordSpan> &words)
{
    icu::BreakIterator *iterator = wordIterator();
    if (text.empty() || !iterator)
        return;
    UErrorCode status = U_ZERO_ERROR;
    UText *utext =
        utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return;
    iterator->setText(utext, status);
    std::int32_t start = iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
        const std::int32_t kind = iterator->getRuleStatus();
        if (kind < UBRK_WORD_LETTER || kind >= UBRK_WORD_IDEO_LIMIT)
            continue;
        const WordSpan span{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
        if (lettersWithoutDigits(text.substr(span.start, span.length)))
            words.push_back(span);
    }
    utext_close(utext);
    // The iterator keeps no pointer into a text that goes away.
    iterator->setText(icu::UnicodeString());
}

void letterWords(std::u16string_view text, std::vector<WordSpan> &words)
{
    if (!letterWordsByTable(text, words))
        letterWordsByIcu(text, words);
}

} // namespace verbalis
