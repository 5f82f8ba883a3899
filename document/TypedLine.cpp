// The destination line a typed text makes.
#include "document/TypedLine.h"

#include "document/Document.h"
#include "document/LineBreaks.h"
#include "document/TranslationRules.h"

namespace verbalis
{

namespace
{

// Without an early exit, so that the compiler can look at many units at once.
bool needsSanitizing(std::u16string_view typed)
{
    unsigned found = 0;
    for (char16_t c : typed)
        found |= unsigned(endsLineOrText(c));
    return found != 0;
}

} // namespace

void assignTypedLine(std::u16string &line, std::u16string_view sourceLine,
                     std::u16string_view typed)
{
    line.clear();
    line.reserve(typed.size() + 1);
    line.push_back(markerOf(sourceLine));
    if (needsSanitizing(typed))
        line += sanitizedTypedText(typed);
    else
        line += typed;
}

std::u16string typedLine(std::u16string_view sourceLine, std::u16string_view typed)
{
    std::u16string line;
    assignTypedLine(line, sourceLine, typed);
    return line;
}

} // namespace verbalis
