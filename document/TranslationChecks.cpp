// The translation checks, one pair of functions (differs, describe) per kind of problem.
#include "document/TranslationChecks.h"

#include "document/Accelerator.h"
#include "document/TranslationRules.h"
#include "document/Utf8.h"

#include <algorithm>
#include <array>
#include <optional>

namespace verbalis
{

namespace
{

// A "%" sequence of a text: a Qt-style placeholder %1 … %99, or a printf conversion.
struct PercentToken {
    enum Type { Placeholder, Printf } type;
    int number;                     // the placeholder's number
    std::u16string_view shape;      // the conversion's length modifier and letter ("ld"), or "%"
    bool couldBePlaceholder;        // a conversion that begins with its width ("%10s")
    std::size_t start = 0, end = 0; // where the sequence lies in the text
};

// How "%", digits and a conversion letter read: a printf conversion with a width ("%10s" is %s),
// or a placeholder followed by a letter ("%1s" is %1 and "s", as Qt reads it).
enum class DigitsBeforeLetter { Width, Placeholder };

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isFlag(char16_t c)
{
    return c == u'-' || c == u'+' || c == u'#' || c == u'0';
}

// The length modifiers of one letter: h, l, j, z, t and L (hh and ll are two of them).
bool isLengthModifier(char16_t c)
{
    switch (c) {
    case u'h':
    case u'l':
    case u'j':
    case u'z':
    case u't':
    case u'L':
        return true;
    default:
        return false;
    }
}

bool isConversionLetter(char16_t c)
{
    switch (c) {
    case u'd':
    case u'i':
    case u'u':
    case u'o':
    case u'x':
    case u'X':
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
    case u'c':
    case u's':
    case u'p':
    case u'n':
        return true;
    default:
        return false;
    }
}

// Walks the "%" sequences of a text from left to right. "%%" is a printf conversion of its own;
// "%" and digits (the first not 0) before a conversion letter read as the reading says; other
// digits after "%", one or two, are a placeholder.
class PercentScanner
{
public:
    explicit PercentScanner(std::u16string_view text,
                            DigitsBeforeLetter reading = DigitsBeforeLetter::Width)
        : m_text(text), m_reading(reading)
    {
    }

    std::optional<PercentToken> next()
    {
        while ((m_pos = m_text.find(u'%', m_pos)) != std::u16string_view::npos) {
            const std::size_t start = m_pos++;
            const char16_t c = at(m_pos);
            if (c == u'%') {
                ++m_pos;
                return PercentToken{
                    PercentToken::Printf, 0, m_text.substr(start, 1), false, start, m_pos};
            }
            const bool digit = c >= u'1' && c <= u'9';
            if (!digit || m_reading == DigitsBeforeLetter::Width) {
                const Conversion conversion = conversionAt(m_pos, digit);
                if (conversion.end != 0) {
                    m_pos = conversion.end;
                    return PercentToken{
                        PercentToken::Printf,
                        0,
                        m_text.substr(conversion.shape, conversion.end - conversion.shape),
                        digit,
                        start,
                        m_pos};
                }
            }
            if (digit) {
                int number = c - u'0';
                ++m_pos;
                if (isDigit(at(m_pos)))
                    number = number * 10 + (m_text[m_pos++] - u'0');
                return PercentToken{PercentToken::Placeholder, number, {}, false, start, m_pos};
            }
        }
        m_pos = m_text.size();
        return std::nullopt;
    }

    // The next token of one type, skipping the others.
    std::optional<PercentToken> next(PercentToken::Type type)
    {
        std::optional<PercentToken> token;
        while ((token = next()) && token->type != type) {
        }
        return token;
    }

private:
    // Where a conversion's length modifier and letter begin, and where it ends (0: there is no
    // conversion).
    struct Conversion {
        std::size_t shape;
        std::size_t end;
    };

    char16_t at(std::size_t i) const { return i < m_text.size() ? m_text[i] : char16_t(0); }

    // Flags, width, precision, length and conversion letter from pos, just after the "%".
    // afterWidth: pos holds a digit other than 0, so the sequence may also be a placeholder.
    Conversion conversionAt(std::size_t pos, bool afterWidth) const
    {
        // No space flag: "100% done" is a percent sign and a word far more often than "% d".
        while (isFlag(at(pos)))
            ++pos;
        if (at(pos) == u'*')
            ++pos;
        else
            while (isDigit(at(pos)))
                ++pos;
        // After a width alone a full stop needs a precision behind it: "%1.png" is a placeholder
        // and a file name's end, not %p.
        if (at(pos) == u'.' && (!afterWidth || isDigit(at(pos + 1)) || at(pos + 1) == u'*')) {
            ++pos;
            if (at(pos) == u'*')
                ++pos;
            else
                while (isDigit(at(pos)))
                    ++pos;
        }
        const std::size_t shape = pos;
        if ((at(pos) == u'l' && at(pos + 1) == u'l') || (at(pos) == u'h' && at(pos + 1) == u'h'))
            pos += 2;
        else if (isLengthModifier(at(pos)))
            ++pos;
        if (!isConversionLetter(at(pos)))
            return {0, 0};
        return {shape, pos + 1};
    }

    std::u16string_view m_text;
    DigitsBeforeLetter m_reading;
    std::size_t m_pos = 0;
};

bool hasPercent(std::u16string_view source, std::u16string_view translation)
{
    return source.find(u'%') != std::u16string_view::npos ||
           translation.find(u'%') != std::u16string_view::npos;
}

// "source A, translation B": the form of every detail.
std::string sides(const std::string &source, const std::string &translation)
{
    return "source " + source + ", translation " + translation;
}

// Placeholders: the same numbers, each as often, in any order.

// "%1 %2 %2" (in number order) or "none".
std::string placeholderList(std::u16string_view text, DigitsBeforeLetter reading)
{
    std::vector<int> numbers;
    PercentScanner scanner(text, reading);
    while (std::optional<PercentToken> token = scanner.next(PercentToken::Placeholder))
        numbers.push_back(token->number);
    std::sort(numbers.begin(), numbers.end());
    std::string out;
    for (int number : numbers)
        out += (out.empty() ? "%" : " %") + std::to_string(number);
    return out.empty() ? std::string("none") : out;
}

bool placeholdersDifferAs(std::u16string_view source, std::u16string_view translation,
                          DigitsBeforeLetter reading)
{
    std::array<int, 100> balance{};
    PercentScanner sourceScanner(source, reading);
    while (std::optional<PercentToken> token = sourceScanner.next(PercentToken::Placeholder))
        ++balance[token->number];
    PercentScanner translationScanner(translation, reading);
    while (std::optional<PercentToken> token = translationScanner.next(PercentToken::Placeholder))
        --balance[token->number];
    return std::any_of(balance.begin(), balance.end(), [](int count) { return count != 0; });
}

// printf conversions: the same kinds (length modifier and letter) in the same order; flags,
// width and precision may differ.

// "%s %ld %%" (in text order) or "none".
std::string printfList(std::u16string_view text, DigitsBeforeLetter reading)
{
    std::string out;
    PercentScanner scanner(text, reading);
    while (std::optional<PercentToken> token = scanner.next(PercentToken::Printf)) {
        out += out.empty() ? "%" : " %";
        appendUtf8(out, token->shape);
    }
    return out.empty() ? std::string("none") : out;
}

bool printfDiffersAs(std::u16string_view source, std::u16string_view translation,
                     DigitsBeforeLetter reading)
{
    PercentScanner sourceScanner(source, reading);
    PercentScanner translationScanner(translation, reading);
    for (;;) {
        std::optional<PercentToken> a = sourceScanner.next(PercentToken::Printf);
        std::optional<PercentToken> b = translationScanner.next(PercentToken::Printf);
        if (!a || !b)
            return a.has_value() != b.has_value();
        if (a->shape != b->shape)
            return true;
    }
}

// What a text holds, read with widths: placeholders, and conversions that could be a placeholder
// followed by a letter.
struct PercentKinds {
    bool placeholder = false;
    bool digitsBeforeLetter = false;
};

PercentKinds percentKinds(std::u16string_view text)
{
    PercentKinds kinds;
    PercentScanner scanner(text);
    while (std::optional<PercentToken> token = scanner.next()) {
        kinds.placeholder |= token->type == PercentToken::Placeholder;
        kinds.digitsBeforeLetter |= token->couldBePlaceholder;
    }
    return kinds;
}

bool placeholdersOrPrintfDifferAs(std::u16string_view source, std::u16string_view translation,
                                  DigitsBeforeLetter reading)
{
    return placeholdersDifferAs(source, translation, reading) ||
           printfDiffersAs(source, translation, reading);
}

// How a pair reads "%", digits and a conversion letter: as a width, unless the pair holds a
// placeholder and the two texts agree only when those are read as a placeholder followed by a
// letter. "Timeout: %1s" translated as "Zeit: %1 s" keeps its placeholder and puts a space before
// the unit, as many languages do; "%5d files" and "%5s Dateien" hold no placeholder and differ.
DigitsBeforeLetter readingOf(std::u16string_view source, std::u16string_view translation)
{
    const PercentKinds a = percentKinds(source);
    const PercentKinds b = percentKinds(translation);
    if (!(a.digitsBeforeLetter || b.digitsBeforeLetter) || !(a.placeholder || b.placeholder))
        return DigitsBeforeLetter::Width;
    if (placeholdersOrPrintfDifferAs(source, translation, DigitsBeforeLetter::Width) &&
        !placeholdersOrPrintfDifferAs(source, translation, DigitsBeforeLetter::Placeholder))
        return DigitsBeforeLetter::Placeholder;
    return DigitsBeforeLetter::Width;
}

// A check of the "%" sequences, of either kind. A pair is read the other way only when it agrees
// that way in every respect, so a check that finds no difference when reading widths needs no
// further look; the pair's reading is looked for only when it does.
template <bool (*differsAs)(std::u16string_view, std::u16string_view, DigitsBeforeLetter)>
bool percentDiffers(std::u16string_view source, std::u16string_view translation)
{
    return hasPercent(source, translation) &&
           differsAs(source, translation, DigitsBeforeLetter::Width) &&
           readingOf(source, translation) == DigitsBeforeLetter::Width;
}

template <std::string (*list)(std::u16string_view, DigitsBeforeLetter)>
std::string describePercent(std::u16string_view source, std::u16string_view translation)
{
    const DigitsBeforeLetter reading = readingOf(source, translation);
    return sides(list(source, reading), list(translation, reading));
}

// Accelerators, as Accelerator.h reads them ("&&" and a lone "&" before a space are text).

bool acceleratorDiffers(std::u16string_view source, std::u16string_view translation)
{
    return (acceleratorCount(source) > 0) != (acceleratorCount(translation) > 0);
}

std::string describeAccelerator(std::u16string_view source, std::u16string_view translation)
{
    return sides(std::to_string(acceleratorCount(source)),
                 std::to_string(acceleratorCount(translation)));
}

// Spaces (U+0020) at the start and at the end.

std::size_t leadingSpaces(std::u16string_view text)
{
    const std::size_t first = text.find_first_not_of(u' ');
    return first == std::u16string_view::npos ? text.size() : first;
}

std::size_t trailingSpaces(std::u16string_view text)
{
    const std::size_t last = text.find_last_not_of(u' ');
    return last == std::u16string_view::npos ? text.size() : text.size() - 1 - last;
}

bool leadingSpacesDiffer(std::u16string_view source, std::u16string_view translation)
{
    return leadingSpaces(source) != leadingSpaces(translation);
}

std::string describeLeadingSpaces(std::u16string_view source, std::u16string_view translation)
{
    return sides(std::to_string(leadingSpaces(source)), std::to_string(leadingSpaces(translation)));
}

bool trailingSpacesDiffer(std::u16string_view source, std::u16string_view translation)
{
    return trailingSpaces(source) != trailingSpaces(translation);
}

std::string describeTrailingSpaces(std::u16string_view source, std::u16string_view translation)
{
    return sides(std::to_string(trailingSpaces(source)),
                 std::to_string(trailingSpaces(translation)));
}

// A final mark, looked for before any trailing spaces (those are a check of their own). The
// full-width forms of East Asian scripts and the Arabic question mark end a sentence as the
// Latin marks do, so a translation into those scripts keeps its mark in its own form.

bool isFinalMark(char16_t c)
{
    switch (c) {
    case u'.':
    case u':':
    case u'!':
    case u'?':
    case u'\u2026': // …
    case u'\u3002': // ideographic full stop
    case u'\uFF0E': // full-width full stop
    case u'\uFF1A': // full-width colon
    case u'\uFF01': // full-width exclamation mark
    case u'\uFF1F': // full-width question mark
    case u'\u061F': // Arabic question mark
        return true;
    default:
        return false;
    }
}

std::u16string_view finalMark(std::u16string_view text)
{
    const std::size_t last = text.find_last_not_of(u' ');
    if (last == std::u16string_view::npos || !isFinalMark(text[last]))
        return {};
    return text.substr(last, 1);
}

bool finalPunctuationDiffers(std::u16string_view source, std::u16string_view translation)
{
    return finalMark(source).empty() != finalMark(translation).empty();
}

std::string describeFinalPunctuation(std::u16string_view source, std::u16string_view translation)
{
    auto mark = [](std::u16string_view text) {
        std::u16string_view found = finalMark(text);
        if (found.empty())
            return std::string("none");
        std::string out = "\"";
        appendUtf8(out, found);
        return out + "\"";
    };
    return sides(mark(source), mark(translation));
}

const TranslationCheck Checks[ProblemKindCount] = {
    {ProblemKind::Placeholders, "placeholders", "Placeholders differ",
     percentDiffers<placeholdersDifferAs>, describePercent<placeholderList>},
    {ProblemKind::PrintfConversions, "printf", "printf conversions differ",
     percentDiffers<printfDiffersAs>, describePercent<printfList>},
    {ProblemKind::Accelerator, "accelerator", "Accelerator on one side only", acceleratorDiffers,
     describeAccelerator},
    {ProblemKind::LeadingSpaces, "leading-spaces", "Leading spaces differ", leadingSpacesDiffer,
     describeLeadingSpaces},
    {ProblemKind::TrailingSpaces, "trailing-spaces", "Trailing spaces differ", trailingSpacesDiffer,
     describeTrailingSpaces},
    {ProblemKind::FinalPunctuation, "punctuation", "Final punctuation on one side only",
     finalPunctuationDiffers, describeFinalPunctuation},
};

} // namespace

const TranslationCheck (&translationChecks())[ProblemKindCount]
{
    return Checks;
}

const TranslationCheck &translationCheck(ProblemKind kind)
{
    return Checks[static_cast<int>(kind)];
}

ProblemMask problemMaskOf(std::u16string_view source, std::u16string_view translation)
{
    ProblemMask mask = 0;
    for (const TranslationCheck &check : Checks) {
        if (check.differs(source, translation))
            mask |= problemBit(check.kind);
    }
    return mask;
}

std::vector<Problem> problemsOf(std::u16string_view source, std::u16string_view translation)
{
    std::vector<Problem> problems;
    for (const TranslationCheck &check : Checks) {
        if (check.differs(source, translation))
            problems.push_back({check.kind, check.describe(source, translation)});
    }
    return problems;
}

ProblemMask entryProblemMask(std::u16string_view sourceLine, std::u16string_view destLine)
{
    if (!hasText(sourceLine) || !hasText(destLine))
        return 0;
    return problemMaskOf(visibleText(sourceLine), visibleText(destLine));
}

std::vector<Problem> entryProblems(std::u16string_view sourceLine, std::u16string_view destLine)
{
    if (!hasText(sourceLine) || !hasText(destLine))
        return {};
    return problemsOf(visibleText(sourceLine), visibleText(destLine));
}

std::vector<TextRange> percentSequences(std::u16string_view text)
{
    std::vector<TextRange> ranges;
    if (text.find(u'%') == std::u16string_view::npos)
        return ranges;
    // "%1s" as a whole, a conversion with its width: no lone letter is left behind it.
    PercentScanner scanner(text, DigitsBeforeLetter::Width);
    while (std::optional<PercentToken> token = scanner.next())
        ranges.push_back({token->start, token->end});
    return ranges;
}

} // namespace verbalis
