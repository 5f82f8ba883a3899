// The checks of a translation against its source text: what a translated program would show
// wrongly or lose (a placeholder, a printf conversion, an accelerator, spaces, a final mark).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

enum class ProblemKind : std::uint8_t {
    Placeholders,      // %1 … %99, compared as a multiset
    PrintfConversions, // %s, %10s, %ld, %% …, compared in order
    Accelerator,       // an accelerator (Accelerator.h) on one side only
    LeadingSpaces,
    TrailingSpaces,
    FinalPunctuation // ".", ":", "!", "?" or "…" at the end of one side only
};
constexpr int ProblemKindCount = 6;

// Misspelled words: a problem the spell check finds, kept apart from the kinds above, which need
// no dictionary.
constexpr const char *SpellingProblemName = "spelling";          // as kvl prints it
constexpr const char *SpellingProblemTitle = "Misspelled words"; // as the window lists it

// One bit per ProblemKind.
using ProblemMask = std::uint8_t;
constexpr ProblemMask problemBit(ProblemKind kind)
{
    return static_cast<ProblemMask>(1u << static_cast<unsigned>(kind));
}

struct Problem {
    ProblemKind kind;
    std::string detail; // UTF-8, "source …, translation …"

    bool operator==(const Problem &) const = default;
};

// One check: whether the two visible texts disagree, and in what words. differs never
// allocates, so that a whole file can be checked at the speed of reading it.
struct TranslationCheck {
    ProblemKind kind;
    const char *name;  // the kind as kvl prints it: "placeholders", "printf", …
    const char *title; // the kind as the window lists it: "Placeholders differ", …
    bool (*differs)(std::u16string_view source, std::u16string_view translation);
    std::string (*describe)(std::u16string_view source, std::u16string_view translation);
};

// Every check, in ProblemKind order.
const TranslationCheck (&translationChecks())[ProblemKindCount];
const TranslationCheck &translationCheck(ProblemKind kind);

// The checks that fail on the visible texts of an entry's source and destination lines.
ProblemMask problemMaskOf(std::u16string_view source, std::u16string_view translation);
// The same with their details, in ProblemKind order.
std::vector<Problem> problemsOf(std::u16string_view source, std::u16string_view translation);

// An entry is checked when both its source and its destination line have visible text,
// whether or not it counts as translated. The mask of the entry's problems.
ProblemMask entryProblemMask(std::u16string_view sourceLine, std::u16string_view destLine);
std::vector<Problem> entryProblems(std::u16string_view sourceLine, std::u16string_view destLine);

// A part of a text, in code units.
struct TextRange {
    std::size_t start, end;

    bool operator==(const TextRange &) const = default;
};

// Where the placeholders (%1 … %99) and printf conversions ("%s", "%-5.2f", "%%") of a text lie,
// in order ("%10s" as one conversion). Allocates only for a text with a "%".
std::vector<TextRange> percentSequences(std::u16string_view text);

} // namespace verbalis
