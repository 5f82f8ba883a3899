// Tokens of a memory text: a hand-written scanner over UTF-16, with the "%" sequences found as
// the translation checks find them.
#include "memory/MemoryTokens.h"

#include "document/Accelerator.h"
#include "document/TranslationChecks.h"
#include "document/Utf8.h"

#include <algorithm>

namespace verbalis
{

namespace
{

// The spaces that separate tokens are those after which an "&" is no accelerator.
bool isSpace(char16_t c)
{
    return isAmpersandSpace(c);
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that make a token of their own: CJK ideographs and kana, written without spaces.
bool isCjk(char16_t c)
{
    return (c >= u'\u3040' && c <= u'\u30FF') || (c >= u'\u3400' && c <= u'\u4DBF') ||
           (c >= u'\u4E00' && c <= u'\u9FFF') || (c >= u'\uF900' && c <= u'\uFAFF');
}

// Punctuation and symbols outside ASCII, from the blocks user-interface texts use.
bool isNonAsciiPunctuation(char16_t c)
{
    // These three lie in the block but are letters, so they stay part of a word.
    if (c >= u'\u00A1' && c <= u'\u00BF')
        return c != u'\u00AA' && c != u'\u00B5' && c != u'\u00BA';
    return c == u'\u00D7' || c == u'\u00F7' || (c >= u'\u2010' && c <= u'\u2027') ||
           (c >= u'\u2030' && c <= u'\u205E') || (c >= u'\u2190' && c <= u'\u2BFF') ||
           (c >= u'\u3001' && c <= u'\u303F') || (c >= u'\uFF01' && c <= u'\uFF0F') ||
           (c >= u'\uFF1A' && c <= u'\uFF20') || (c >= u'\uFF3B' && c <= u'\uFF40') ||
           (c >= u'\uFF5B' && c <= u'\uFF65');
}

// Whether c continues a word (letters, digits after the first letter, "_").
bool isWordUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isDigit(c) || c == u'_';
    // A character beyond the first plane (an emoji, mostly) is a token of its own.
    return !isSpace(c) && !isCjk(c) && !isNonAsciiPunctuation(c) && !isSurrogate(c);
}

bool startsWord(char16_t c)
{
    // A word may hold digits but not begin with one: "mp3" is one token, "3mp" is a number and a
    // word.
    return !isDigit(c) && isWordUnit(c);
}

// The ampersands of a text, asked in order of position (Accelerator.h reads them). The text is
// scanned only as far as the "&"s asked about, and only once.
class AmpersandCursor
{
public:
    explicit AmpersandCursor(std::u16string_view text) : m_text(text), m_scanner(text) {}

    // Whether an "&" of that kind begins at i; positions never go back.
    bool is(std::size_t i, AmpersandKind kind)
    {
        if (m_text[i] != u'&')
            return false;
        while (!m_next || m_next->position < i) {
            m_next = m_scanner.next();
            if (!m_next)
                return false;
        }
        return m_next->position == i && m_next->kind == kind;
    }

private:
    std::u16string_view m_text;
    AmpersandScanner m_scanner;
    std::optional<Ampersand> m_next;
};

// Where the placeholder of a "%" sequence at start ends: "%", one or two digits and letters only
// ("%1x", "%2s") are a placeholder followed by a word, as in "%1x%2"; any other sequence
// ("%5.2f", "%ld", "%%") is one token.
std::size_t placeholderEnd(std::u16string_view text, std::size_t start, std::size_t end)
{
    std::size_t i = start + 1;
    if (i >= end || text[i] < u'1' || text[i] > u'9')
        return end;
    ++i;
    if (i < end && isDigit(text[i]))
        ++i;
    if (i == end)
        return end;
    for (std::size_t j = i; j < end; ++j)
        if (!((text[j] >= u'a' && text[j] <= u'z') || (text[j] >= u'A' && text[j] <= u'Z')))
            return end;
    return i;
}

// One unit always gives one unit, so folding keeps the length, and folding twice gives the same as
// folding once.
char16_t foldCase(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 32);
    // Capitals are even here and the small letter follows: U+0150 becomes U+0151. The gap at
    // U+0130 and U+0131 keeps the dotted and dotless i as they are.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c % 2 == 0 ? static_cast<char16_t>(c + 1) : c;
    // Capitals are odd in these ranges: U+017D becomes U+017E, and U+017E stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? static_cast<char16_t>(c + 1) : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 80);
    return c;
}

} // namespace

std::vector<Token> memoryTokens(std::u16string_view text)
{
    std::vector<Token> tokens;
    const std::vector<TextRange> percents = percentSequences(text);
    std::size_t nextPercent = 0;
    AmpersandCursor ampersand(text);
    const auto accelerator = [&](std::size_t i) {
        return text[i] == u'&' && ampersand.is(i, AmpersandKind::Accelerator);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        while (nextPercent < percents.size() && percents[nextPercent].start < i)
            ++nextPercent;
        if (nextPercent < percents.size() && percents[nextPercent].start == i) {
            const std::size_t end = placeholderEnd(text, i, percents[nextPercent].end);
            tokens.push_back(
                {TokenKind::Placeholder, i, end, std::u16string(text.substr(i, end - i))});
            i = end;
            continue;
        }
        if (isSpace(c)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (isDigit(c)) {
            while (i < text.size() &&
                   (isDigit(text[i]) || ((text[i] == u'.' || text[i] == u',') &&
                                         i + 1 < text.size() && isDigit(text[i + 1]))))
                ++i;
            tokens.push_back(
                {TokenKind::Number, start, i, std::u16string(text.substr(start, i - start))});
            continue;
        }
        if (startsWord(c) || (accelerator(i) && startsWord(text[i + 1]))) {
            std::u16string word;
            while (i < text.size()) {
                if (accelerator(i) && isWordUnit(text[i + 1]) && !isDigit(text[i + 1]))
                    ++i; // the accelerator's mark; the letter it marks follows
                else if (!isWordUnit(text[i]))
                    break;
                word += text[i++];
            }
            tokens.push_back({TokenKind::Word, start, i, std::move(word)});
            continue;
        }
        if (accelerator(i)) {
            ++i; // "&" before a digit or a mark: the token is what it marks
            continue;
        }
        if (c == u'&' && ampersand.is(i, AmpersandKind::Doubled)) {
            tokens.push_back({TokenKind::Punctuation, i, i + 2, u"&"});
            i += 2;
            continue;
        }
        std::size_t length = isSurrogatePair(text, i) ? 2 : 1;
        const TokenKind kind = isCjk(c) ? TokenKind::Word : TokenKind::Punctuation;
        // A mark repeated ("...", "---") is one token, however many times it is written.
        if (kind == TokenKind::Punctuation && length == 1 && c != u'&' && c != u'%')
            while (i + length < text.size() && text[i + length] == c)
                ++length;
        tokens.push_back({kind, i, i + length, std::u16string(text.substr(i, length))});
        i += length;
    }
    return tokens;
}

std::u16string foldedKey(std::u16string_view text)
{
    std::u16string key;
    key.reserve(text.size());
    AmpersandCursor ampersand(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isSpace(c))
            continue;
        if (c == u'&') {
            if (ampersand.is(i, AmpersandKind::Accelerator))
                continue;
            if (ampersand.is(i, AmpersandKind::Doubled))
                ++i;
            key += u'&';
            continue;
        }
        key += foldCase(c);
    }
    return key;
}

std::u16string foldedToken(std::u16string_view token)
{
    std::u16string folded(token);
    for (char16_t &c : folded)
        c = foldCase(c);
    return folded;
}

std::uint64_t tokenHash(std::u16string_view token)
{
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (char16_t c : token) {
        const char16_t folded = foldCase(c);
        // The low byte goes in before the high one whatever the machine's byte order, so the same
        // text has the same hash everywhere.
        hash = (hash ^ (folded & 0xFF)) * 0x100000001B3u;
        hash = (hash ^ (folded >> 8)) * 0x100000001B3u;
    }
    return hash;
}

std::vector<std::int64_t> distinctTokenHashes(const std::vector<Token> &tokens)
{
    std::vector<std::int64_t> hashes;
    hashes.reserve(tokens.size());
    for (const Token &token : tokens)
        hashes.push_back(static_cast<std::int64_t>(tokenHash(token.text)));
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    return hashes;
}

} // namespace verbalis
