// The suggestions of the memory for a text: its candidates scored, the best first.
#pragma once

#include "memory/MatchScore.h"
#include "memory/MemoryStore.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

constexpr int DefaultMinScore = 60;
constexpr std::size_t DefaultSuggestionCount = 5;

struct Suggestion {
    int score = 0;
    MemoryUnit unit;           // as the memory holds it
    std::u16string text;       // the translation to offer, adapted when adapted is true
    bool adapted = false;      // numbers or placeholders of the translation were replaced
    bool fromThisFile = false; // one of the open document's own entries (DocumentMemory.h)
};

// The units scoring minScore or more against text that may be suggested for it (maySuggest), at
// most limit: the highest score first, then the units of the document's project (projectFolder,
// ProjectUnits.h), then those of the languages' own regions (regionDistance, ServingPairs.h),
// then the most recently used, then by translation. Several exact matches with different
// translations are so all there, the one last used in the project first. The units come from
// every pair that serves languages when the store is an AnyRegionMemory.
std::vector<Suggestion> suggestions(MemoryStore &store, const LanguagePair &languages,
                                    std::u16string_view text, int minScore = DefaultMinScore,
                                    std::size_t limit = DefaultSuggestionCount,
                                    const std::string &projectFolder = {});

// The most exact matches pre-translation looks at to tell whether they agree.
constexpr std::size_t ExactAlternatives = 5;

// What pre-translation needs of text: every exact match (score 100, at most ExactAlternatives)
// when there is one, else the best suggestion scoring minScore or more; in the same order.
std::vector<Suggestion> bestSuggestions(MemoryStore &store, const LanguagePair &languages,
                                        std::u16string_view text, int minScore,
                                        const std::string &projectFolder = {});

// The same order over units already at hand (what candidates returns, or a whole scan), against
// text or the text prepared (MatchScore.h), for a document of the languages.
std::vector<Suggestion> rankSuggestions(const std::vector<MemoryUnit> &units,
                                        std::u16string_view text, int minScore, std::size_t limit,
                                        const LanguagePair &languages = {},
                                        const std::string &projectFolder = {});
std::vector<Suggestion> rankSuggestions(const std::vector<MemoryUnit> &units,
                                        const MatchText &current, int minScore, std::size_t limit,
                                        const LanguagePair &languages = {},
                                        const std::string &projectFolder = {});

} // namespace verbalis
