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

// The units scoring minScore or more against text, at most limit: the highest score first, then
// the most recently used, then by translation.
std::vector<Suggestion> suggestions(MemoryStore &store, const LanguagePair &languages,
                                    std::u16string_view text, int minScore = DefaultMinScore,
                                    std::size_t limit = DefaultSuggestionCount);

// The same order over units already at hand (what candidates returns, or a whole scan), against
// text or the text prepared (MatchScore.h).
std::vector<Suggestion> rankSuggestions(const std::vector<MemoryUnit> &units,
                                        std::u16string_view text, int minScore, std::size_t limit);
std::vector<Suggestion> rankSuggestions(const std::vector<MemoryUnit> &units,
                                        const MatchText &current, int minScore, std::size_t limit);

} // namespace verbalis
