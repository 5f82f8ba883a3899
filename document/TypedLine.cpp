// The destination line a typed text makes.
#include "document/TypedLine.h"

#include "document/LineBreaks.h"
#include "document/TranslationRules.h"

namespace verbalis
{

namespace
{

// Builds a destination line as one marker unit followed by the typed text, with whatever would end
// the line turned into spaces. The public functions share this one replacement step and differ in
// the marker: typedText adds none, typedLine and assignTypedLine take the source's, and
// replacedLine may keep the destination's.
void appendTypedText(std::u16string &out, std::u16string_view typed)
{
    if (!needsTyping(typed)) {
        out += typed;
        return;
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i];
        // The pair is taken together, so "a", CR, LF, "b" becomes "a b" with one space, not two.
        if (c == 0x000D && i + 1 < typed.size() && typed[i + 1] == 0x000A) {
            out.push_back(u' ');
            ++i;
        } else {
            out.push_back(endsLineOrText(c) ? u' ' : c);
        }
    }
}

} // namespace

// Without an early exit, so that the compiler can look at many units at once.
bool needsTyping(std::u16string_view typed)
{
    unsigned found = 0;
    for (char16_t c : typed)
        found |= unsigned(endsLineOrText(c));
    return found != 0;
}

std::u16string typedText(std::u16string_view typed)
{
    std::u16string text;
    text.reserve(typed.size());
    appendTypedText(text, typed);
    return text;
}

void assignTypedLine(std::u16string &line, std::u16string_view sourceLine,
                     std::u16string_view typed)
{
    // Neither view may point into line, since its contents are overwritten before they are read.
    line.clear();
    line.reserve(typed.size() + 1);
    line.push_back(markerOf(sourceLine));
    appendTypedText(line, typed);
}

std::u16string typedLine(std::u16string_view sourceLine, std::u16string_view typed)
{
    std::u16string line;
    assignTypedLine(line, sourceLine, typed);
    return line;
}

std::u16string replacedLine(int index, std::u16string_view sourceLine, std::u16string_view destLine,
                            std::u16string_view text)
{
    if (!needsReview(index, sourceLine, destLine))
        return typedLine(sourceLine, text);
    // needsReview holds only when destLine has text, so this is its real marker and not the
    // default space. It lies below the source's, which keeps the entry from counting as
    // translated.
    std::u16string line(1, markerOf(destLine));
    appendTypedText(line, text);
    return line;
}

} // namespace verbalis
