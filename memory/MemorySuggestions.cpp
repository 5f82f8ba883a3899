// Scoring the candidates and adapting the few that are kept.
#include "memory/MemorySuggestions.h"

#include "memory/MatchScore.h"

#include <algorithm>

namespace verbalis
{

std::vector<Suggestion> rankSuggestions(const std::vector<MemoryUnit> &units,
                                        std::u16string_view text, int minScore, std::size_t limit)
{
    const MatchText current = matchText(text);
    std::vector<Suggestion> ranked;
    for (const MemoryUnit &unit : units) {
        const int score = matchScore(matchText(unit.source), current);
        if (score >= minScore)
            ranked.push_back({score, unit, {}, false});
    }
    const auto better = [](const Suggestion &a, const Suggestion &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.unit.lastUsed != b.unit.lastUsed)
            return a.unit.lastUsed > b.unit.lastUsed;
        if (a.unit.translation != b.unit.translation)
            return a.unit.translation < b.unit.translation;
        return a.unit.source < b.unit.source;
    };
    const std::size_t kept = std::min(limit, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + kept, ranked.end(), better);
    ranked.resize(kept);
    for (Suggestion &suggestion : ranked) {
        AdaptedTranslation adapted = adaptTranslation(matchText(suggestion.unit.source),
                                                      suggestion.unit.translation, current);
        suggestion.text = std::move(adapted.text);
        suggestion.adapted = adapted.adapted;
    }
    return ranked;
}

std::vector<Suggestion> suggestions(MemoryStore &store, const LanguagePair &languages,
                                    std::u16string_view text, int minScore, std::size_t limit)
{
    // The best few are asked for at higher minimum scores first: when as many units as wanted
    // score at least that much, no unit below it can be among them, and the index had far
    // fewer candidates to read than at the lowest score.
    for (const int floor : {100, 90, 80}) {
        if (floor <= minScore)
            break;
        std::vector<Suggestion> best =
            rankSuggestions(store.candidates(languages, text, floor), text, floor, limit);
        if (best.size() >= limit)
            return best;
    }
    return rankSuggestions(store.candidates(languages, text, minScore), text, minScore, limit);
}

} // namespace verbalis
