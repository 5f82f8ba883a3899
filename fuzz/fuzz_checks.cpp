// Fuzzes the translation checks: any pair of texts is checked without a fault, a text always
// agrees with itself, every check gives the same answer with the two sides swapped, and the
// problems listed are exactly the mask's, each with its "source …, translation …" detail.
#include "document/TranslationChecks.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace verbalis;
using verbalis::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Little-endian UTF-16 units; the first U+2028 parts source from translation.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    const std::size_t split = units.find(u'\u2028');
    const std::u16string_view all(units);
    const std::u16string_view source = all.substr(0, split);
    const std::u16string_view translation =
        split == std::u16string_view::npos ? std::u16string_view() : all.substr(split + 1);

    check(problemMaskOf(source, source) == 0);
    check(problemMaskOf(translation, translation) == 0);
    const ProblemMask mask = problemMaskOf(source, translation);
    check(problemMaskOf(translation, source) == mask);

    ProblemMask listed = 0;
    for (const Problem &problem : problemsOf(source, translation)) {
        check((listed & problemBit(problem.kind)) == 0);
        listed |= problemBit(problem.kind);
        check(problem.detail.rfind("source ", 0) == 0);
        check(problem.detail.find(", translation ") != std::string::npos);
    }
    check(listed == mask);
    return 0;
}
