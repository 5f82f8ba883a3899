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
    const verbalis::fuzz::TextPair input(data, size);
    const std::u16string_view source = input.first;
    const std::u16string_view translation = input.second;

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
