// The search fold on ICU's u_strFoldCase.
#include "memory/SearchFold.h"

#include "document/Error.h"
#include "document/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <new>

namespace verbalis
{

std::u16string searchFolded(std::u16string_view text)
{
    if (text.empty())
        return {};
    // Most folds are as long as their text, a few characters longer ("ß" is "ss"); ICU says how
    // long when it needs more.
    std::u16string folded(text.size() + 8, u'\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                          static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            folded.assign(static_cast<std::size_t>(length), u'\0');
            continue;
        }
        if (status == U_MEMORY_ALLOCATION_ERROR)
            throw std::bad_alloc();
        if (U_FAILURE(status))
            throw Error(std::string("The text cannot be searched: ") + u_errorName(status) + ".");
        folded.resize(static_cast<std::size_t>(length));
        return folded;
    }
}

std::size_t characterCount(std::u16string_view text)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isSurrogatePair(text, i))
            ++i;
        ++characters;
    }
    return characters;
}

} // namespace verbalis
