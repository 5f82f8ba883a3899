// The lookup's plan: the tokens ordered by how many units hold them, the first ones chosen to
// cover the text, the others read while their postings are short.
#include "memory/CandidatePlan.h"

#include <algorithm>
#include <numeric>

namespace verbalis
{

LookupTokens lookupTokens(const MatchText &text)
{
    LookupTokens tokens;
    std::vector<std::int64_t> all;
    all.reserve(text.tokens.size());
    for (const Token &token : text.tokens)
        all.push_back(static_cast<std::int64_t>(tokenHash(token.text)));
    std::sort(all.begin(), all.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0 && all[i] == all[i - 1]) {
            ++tokens.repeats.back();
            continue;
        }
        tokens.hashes.push_back(all[i]);
        tokens.repeats.push_back(1);
    }
    return tokens;
}

CandidateQuery planCandidates(const MatchText &text, const LookupTokens &tokens,
                              const std::vector<std::int64_t> &counts, int minScore,
                              std::int64_t postingsPerCandidate)
{
    CandidateQuery query;
    query.key = text.key;
    const std::size_t n = text.tokens.size();
    // Only a unit with the very text scores 100; it has the same folded key, which the key alone
    // finds.
    if (n == 0 || minScore >= 100)
        return query;
    query.needed = sharedTokensNeeded(n, minScore);
    const TokenWindow window = tokenWindow(n, minScore);
    query.leastTokens = window.least;
    query.mostTokens = window.most;

    // The rarest first; tokens as rare as each other in the order of their hashes.
    std::vector<std::size_t> order(tokens.hashes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return counts[a] != counts[b] ? counts[a] < counts[b] : tokens.hashes[a] < tokens.hashes[b];
    });

    // A unit that holds none of the first tokens, covering n - needed + 1 of the text's, shares
    // at most needed - 1 tokens with it.
    const std::size_t cover = n - query.needed + 1;
    std::size_t covered = 0, next = 0;
    std::int64_t firstPostings = 0;
    for (; next < order.size() && covered < cover; ++next) {
        const std::size_t i = order[next];
        covered += tokens.repeats[i];
        firstPostings += counts[i];
        query.tokens.push_back({tokens.hashes[i], tokens.repeats[i], counts[i], true});
    }
    // No more candidates than the first tokens' postings are left for the others to rule out.
    for (; next < order.size(); ++next) {
        const std::size_t i = order[next];
        if (worthReading(counts[i], firstPostings, postingsPerCandidate))
            query.tokens.push_back({tokens.hashes[i], tokens.repeats[i], counts[i], false});
        else
            query.assumed += tokens.repeats[i];
    }
    return query;
}

std::vector<MemoryUnit> candidates(MemoryStore &store, const LanguagePair &languages,
                                   const MatchText &text, int minScore)
{
    const LookupTokens tokens = lookupTokens(text);
    return store.candidateUnits(
        languages, planCandidates(text, tokens, store.tokenCounts(languages, tokens.hashes),
                                  minScore, store.postingsPerCandidate()));
}

std::vector<MemoryUnit> candidates(MemoryStore &store, const LanguagePair &languages,
                                   std::u16string_view text, int minScore)
{
    return candidates(store, languages, matchText(text), minScore);
}

} // namespace verbalis
