// Scoring the candidates and adapting the few that are kept.
#include "memory/MemorySuggestions.h"

#include "memory/CandidatePlan.h"
#include "memory/MatchScore.h"
#include "memory/ServingPairs.h"

#include <algorithm>

namespace verbalis
{

std::vector<Suggestion> rankSuggestions(const std::vector<MemoryUnit> &units,
                                        const MatchText &current, int minScore, std::size_t limit,
                                        const LanguagePair &languages)
{
    std::vector<Suggestion> ranked;
    for (const MemoryUnit &unit : units) {
        const int score = matchScore(matchText(unit.source), current);
        if (score >= minScore)
            ranked.push_back({score, unit, {}, false});
    }
    const auto better = [&languages](const Suggestion &a, const Suggestion &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (const int apart = regionDistance(a.unit, languages) - regionDistance(b.unit, languages))
            return apart < 0;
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

std::vector<Suggestion> rankSuggestions(const std::vector<MemoryUnit> &units,
                                        std::u16string_view text, int minScore, std::size_t limit,
                                        const LanguagePair &languages)
{
    return rankSuggestions(units, matchText(text), minScore, limit, languages);
}

std::vector<Suggestion> suggestions(MemoryStore &store, const LanguagePair &languages,
                                    std::u16string_view text, int minScore, std::size_t limit)
{
    // The text is prepared, and its tokens counted in the store, once for every minimum score.
    const MatchText current = matchText(text);
    const LookupTokens tokens = lookupTokens(current);
    const std::vector<std::int64_t> counts = store.tokenCounts(languages, tokens.hashes);
    const auto ranked = [&](int floor) {
        return rankSuggestions(
            store.candidateUnits(languages, planCandidates(current, tokens, counts, floor,
                                                           store.postingsPerCandidate())),
            current, floor, limit, languages);
    };
    // The best few are asked for at higher minimum scores first: when as many units as wanted
    // score at least that much, no unit below it can be among them, and the index had far
    // fewer candidates to read than at the lowest score.
    for (const int floor : {100, 90, 80}) {
        if (floor <= minScore)
            break;
        std::vector<Suggestion> best = ranked(floor);
        if (best.size() >= limit)
            return best;
    }
    return ranked(minScore);
}

} // namespace verbalis
