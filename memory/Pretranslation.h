// Pre-translation: the untranslated entries with no destination text filled from the memory's
// best suggestion, an exact match as translated and a lesser one as needing review. An exact
// match is filled for review too when the memory holds other exact matches with another
// translation (the one offered is the one the panel shows first), or when the caller asks for
// every exact fill to be reviewed. The work is planned here; the caller stores the lines (as one
// step in the editor, as a file in kvl).
#pragma once

#include "memory/MemoryStore.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace verbalis
{

class CodePage;
class LineList;

// An entry to fill: its index and its source line, marker included.
struct PretranslationEntry {
    int index = 0;
    std::u16string sourceLine;
};

struct PretranslationResult {
    // The destination lines to store, marker included, by ascending index.
    std::vector<std::pair<int, std::u16string>> lines;
    std::size_t exact = 0;       // filled as translated (score 100)
    std::size_t needsReview = 0; // filled as needing review (below 100, or exactForReview)
    // Of needsReview, the exact matches filled for review: several translations, or asked so.
    std::size_t exactForReview = 0;
    // Entries whose fill would need review (a lesser match, or an exact one for review) but
    // whose source marker leaves no review marker below it (U+0001): they can only be
    // translated or empty, so they stay empty.
    std::size_t withoutReviewMarker = 0;
    bool cancelled = false; // the lines are then empty
    // The units the lines came from, each once, for markUsed.
    std::vector<MemoryUnit> usedUnits;
};

// How to pre-translate.
struct PretranslationOptions {
    int minScore = 100;
    bool reviewExact = false;  // every exact fill is marked as needing review
    std::string projectFolder; // the document's project (ProjectUnits.h), ranked first
};

// Called after each lookup with the entries done and the total; false cancels.
using PretranslationProgress = std::function<bool(std::size_t done, std::size_t total)>;

// The entries of the pair of lists that pre-translation fills: past the header lines,
// untranslated, with no destination text (a destination shorter than the source counts as
// empty there).
std::vector<PretranslationEntry> entriesToPretranslate(const LineList &source,
                                                       const LineList &dest);

// The code page a review marker must fit into: the destination's when it is saved as ANSI, else
// none (UTF-16 stores any marker).
const CodePage *reviewCodePage(const LineList &dest);

// Looks up each entry's best suggestion scoring options.minScore or more (entries with the same
// source text once) and works out its line. Changes nothing, not even the memory. Throws Error
// when the store fails.
PretranslationResult pretranslate(const std::vector<PretranslationEntry> &entries,
                                  const CodePage *page, MemoryStore &store,
                                  const LanguagePair &languages,
                                  const PretranslationOptions &options,
                                  const PretranslationProgress &progress = {});
PretranslationResult pretranslate(const std::vector<PretranslationEntry> &entries,
                                  const CodePage *page, MemoryStore &store,
                                  const LanguagePair &languages, int minScore,
                                  const PretranslationProgress &progress = {});

// Both steps over the two lists.
PretranslationResult pretranslate(const LineList &source, const LineList &dest, MemoryStore &store,
                                  const LanguagePair &languages,
                                  const PretranslationOptions &options,
                                  const PretranslationProgress &progress = {});
PretranslationResult pretranslate(const LineList &source, const LineList &dest, MemoryStore &store,
                                  const LanguagePair &languages, int minScore,
                                  const PretranslationProgress &progress = {});

// Sets the last-used time of the units, in one transaction.
void markUnitsUsed(MemoryStore &store, const std::vector<MemoryUnit> &units, std::int64_t when);

} // namespace verbalis
