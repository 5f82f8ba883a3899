// Scoring the candidates and adapting the few that are kept.
#include "memory/MemorySuggestions.h"

#include "memory/CandidatePlan.h"
#include "memory/MatchScore.h"
#include "memory/ProjectUnits.h"
#include "memory/ServingPairs.h"

#include <algorithm>

namespace verbalis
{

std::vector<Suggestion> rankSuggestions(const std::vector<MemoryUnit> &units,
                                        const MatchText &current, int minScore, std::size_t limit,
                                        const LanguagePair &languages,
                                        const std::string &projectFolder)
{
    struct Ranked {
        Suggestion suggestion;
        bool ownProject;
    };
    std::vector<Ranked> found;
    for (const MemoryUnit &unit : units) {
        const MatchText source = matchText(unit.source);
        const int score = matchScore(source, current);
        if (score >= minScore && maySuggest(source, current))
            found.push_back({{score, unit, {}, false}, inProject(unit, projectFolder)});
    }
    const auto better = [&languages](const Ranked &x, const Ranked &y) {
        const Suggestion &a = x.suggestion, &b = y.suggestion;
        if (a.score != b.score)
            return a.score > b.score;
        if (x.ownProject != y.ownProject)
            return x.ownProject;
        if (const int apart = regionDistance(a.unit, languages) - regionDistance(b.unit, languages))
            return apart < 0;
        if (a.unit.lastUsed != b.unit.lastUsed)
            return a.unit.lastUsed > b.unit.lastUsed;
        if (a.unit.translation != b.unit.translation)
            return a.unit.translation < b.unit.translation;
        return a.unit.source < b.unit.source;
    };
    const std::size_t kept = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + kept, found.end(), better);
    std::vector<Suggestion> ranked;
    ranked.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        ranked.push_back(std::move(found[i].suggestion));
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
                                        const LanguagePair &languages,
                                        const std::string &projectFolder)
{
    return rankSuggestions(units, matchText(text), minScore, limit, languages, projectFolder);
}

namespace
{

// The best limit suggestions, or at a score of 100 exactLimit of them.
std::vector<Suggestion> lookUp(MemoryStore &store, const LanguagePair &languages,
                               std::u16string_view text, int minScore, std::size_t limit,
                               std::size_t exactLimit, const std::string &projectFolder)
{
    // The text is prepared, and its tokens counted in the store, once for every minimum score.
    const MatchText current = matchText(text);
    if (!hasWord(current))
        minScore = std::max(minScore, 99); // nothing shares a word with it: only its own key
    const LookupTokens tokens = lookupTokens(current);
    const std::vector<std::int64_t> counts = store.tokenCounts(languages, tokens.hashes);
    const auto ranked = [&](int floor, std::size_t wanted) {
        return rankSuggestions(
            store.candidateUnits(languages, planCandidates(current, tokens, counts, floor,
                                                           store.postingsPerCandidate())),
            current, floor, wanted, languages, projectFolder);
    };
    if (minScore <= 100 && exactLimit > limit) {
        std::vector<Suggestion> exact = ranked(100, exactLimit);
        if (!exact.empty() || minScore == 100)
            return exact;
    }
    // The best few are asked for at higher minimum scores first: when as many units as wanted
    // score at least that much, no unit below it can be among them, and the index had far
    // fewer candidates to read than at the lowest score.
    for (const int floor : {100, 90, 80}) {
        if (floor <= minScore)
            break;
        if (floor == 100 && exactLimit > limit)
            continue; // asked above
        std::vector<Suggestion> best = ranked(floor, limit);
        if (best.size() >= limit)
            return best;
    }
    return ranked(minScore, limit);
}

} // namespace

std::vector<Suggestion> suggestions(MemoryStore &store, const LanguagePair &languages,
                                    std::u16string_view text, int minScore, std::size_t limit,
                                    const std::string &projectFolder)
{
    return lookUp(store, languages, text, minScore, limit, limit, projectFolder);
}

std::vector<Suggestion> bestSuggestions(MemoryStore &store, const LanguagePair &languages,
                                        std::u16string_view text, int minScore,
                                        const std::string &projectFolder)
{
    return lookUp(store, languages, text, minScore, 1, ExactAlternatives, projectFolder);
}

} // namespace verbalis
