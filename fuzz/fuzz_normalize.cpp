// Fuzzes the normaliser: any text comes out normal, normalising again changes nothing, and the
// result is canonically equivalent to the input (the same full decomposition, worked out here
// the plain way, straight from the tables).
#include "document/Normalization.h"
#include "document/generated/NormalizationData.h"
#include "fuzz/FuzzCheck.h"
#include "tests/core/ReferenceDecomposition.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace verbalis;
using verbalis::fuzz::check;
using verbalis::test::referenceDecomposition;

namespace
{

// 256 code units where normalisation has work to do: marks, letters that decompose or compose,
// Hangul syllables and jamo, spread evenly over all of them. Random code units are nearly all
// ideographs and unassigned, which pass unchanged.
const std::vector<char16_t> &interestingUnits()
{
    static const std::vector<char16_t> palette = [] {
        using namespace nfdata;
        std::vector<char16_t> all;
        for (unsigned unit = 0; unit < 0x10000; ++unit) {
            if (combiningClass(char16_t(unit)) != 0 || decompositionOffset(char16_t(unit)) != 0 ||
                composeOffset(char16_t(unit)) != 0)
                all.push_back(char16_t(unit));
        }
        std::vector<char16_t> chosen{u'a', u'e', u'A', u' ', 0x1100, 0x1161, 0x11A8, 0xAC00};
        while (chosen.size() < 256)
            chosen.push_back(all[chosen.size() * all.size() / 256]);
        return chosen;
    }();
    return palette;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest becomes text: raw little-endian code units, or one
    // unit of the palette per byte.
    std::u16string text;
    if (data[0] & 1) {
        for (std::size_t i = 1; i + 1 < size; i += 2)
            text += char16_t(data[i] | data[i + 1] << 8);
    } else {
        for (std::size_t i = 1; i < size; ++i)
            text += interestingUnits()[data[i]];
    }

    const std::u16string result = normalized(text);
    check(isNormalized(result));
    check(normalized(result) == result);
    check(referenceDecomposition(result) == referenceDecomposition(text));
    check(decomposed(text) == referenceDecomposition(text));
    check(isNormalized(text) == (result == text));
    std::u16string inPlace = text;
    normalize(inPlace);
    check(inPlace == result);
    return 0;
}
