// The marker of a destination line that needs review.
#include "document/ReviewMarker.h"

#include "document/CodePage.h"
#include "document/LineBreaks.h"
#include "document/TranslationRules.h"

namespace verbalis
{

namespace
{

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Whether an ANSI file keeps c as it is: written and read back, the same unit.
bool pageHolds(const CodePage &page, char16_t c)
{
    const std::u16string_view unit(&c, 1);
    return page.replacedCount(unit) == 0 && page.toUtf16(page.toFileBytes(unit)) == unit;
}

} // namespace

bool canBeMarker(char16_t c)
{
    return !endsLineOrText(c) && !isSurrogate(c);
}

std::optional<char16_t> reviewMarker(std::u16string_view sourceLine, std::u16string_view destLine,
                                     const CodePage *page)
{
    const char16_t source = markerOf(sourceLine);
    if (!destLine.empty() && destLine.front() < source)
        return destLine.front();
    for (char16_t c = source; c > 1;) {
        --c;
        if (canBeMarker(c) && (page == nullptr || pageHolds(*page, c)))
            return c;
    }
    return std::nullopt;
}

} // namespace verbalis
