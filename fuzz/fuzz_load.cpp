// Fuzzes the loader: any bytes load without a crash into clean, normalised lines that a save and
// a reload give back unchanged, in every code page.
#include "document/CodePage.h"
#include "document/LineBreaks.h"
#include "document/LineList.h"
#include "document/Normalization.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace verbalis;
using verbalis::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the code page, so that single- and double-byte pages are both covered.
    static const int codePages[] = {1252, 1250, 1251, 1253, 1254, 1255, 1256,
                                    1257, 1258, 874,  932,  936,  949,  950};
    const int codePage = codePages[data[0] % (sizeof codePages / sizeof *codePages)];
    std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);

    LineList list(codePage);
    list.loadFromBytes(bytes);
    for (int i = 0; i < list.count(); ++i) {
        const std::u16string_view line = list.line(i);
        for (char16_t unit : line)
            check(unit != 0 && !isLineBreak(unit));
        check(isNormalized(line));
        std::u16string again(line);
        normalize(again);
        check(again == line);
    }

    LineList reloaded(codePage);
    reloaded.loadFromBytes(list.toBytes());
    int expected = list.count();
    if (list.saveFormat() == SaveFormat::Utf16) {
        // The UTF-16 form cannot carry a last empty line: nothing follows the last separator.
        if (expected > 0 && list.line(expected - 1).empty())
            --expected;
        check(reloaded.count() == expected);
        for (int i = 0; i < expected; ++i)
            check(reloaded.line(i) == list.line(i));
    } else {
        // Whatever the bytes, the page can hold what it read: each line comes back as it was.
        check(list.unmappableCount() == 0);
        check(reloaded.count() == expected);
        for (int i = 0; i < expected; ++i)
            check(reloaded.line(i) == list.line(i));
    }
    return 0;
}
