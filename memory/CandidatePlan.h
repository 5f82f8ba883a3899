// The plan of a lookup in the memory's index: which of a text's tokens are read, in which order,
// and how many a unit must share with it to be a candidate. The stores only answer what the plan
// asks (MemoryStore::tokenCounts, MemoryStore::candidateUnits).
//
// A candidate for a text of n tokens must share ceil(n × minScore ÷ 100) of them, counted with
// their repeats, and lie within its token window (MatchScore.h). The rarest tokens are read
// first: enough of them that a unit holding none of them shares too few of the rest, so every
// candidate holds one of these first tokens. The postings of the other tokens, where they are
// short enough to be worth reading, rule out the units that cannot share enough; those not read
// are taken to be held by every candidate.
#pragma once

#include "memory/MatchScore.h"
#include "memory/MemoryStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// The distinct tokens of a text, as their hashes (sorted, as distinctTokenHashes gives them),
// each with how often the text holds it.
struct LookupTokens {
    std::vector<std::int64_t> hashes;
    std::vector<std::size_t> repeats;
};
LookupTokens lookupTokens(const MatchText &text);

// Whether the postings of a token that units units hold are worth reading to rule out some of
// candidates units, for a store that reads postingsPerCandidate postings in the time it fetches
// and scores one candidate (MemoryStore::postingsPerCandidate). The plan asks it with the first
// tokens' postings, which bound the candidates; a store that reads the tokens one by one may
// ask it again with the candidates still left.
inline bool worthReading(std::int64_t units, std::int64_t candidates,
                         std::int64_t postingsPerCandidate)
{
    return units <= postingsPerCandidate * candidates;
}

// The plan for text at minScore, from how many units hold each of its tokens (counts, in the
// order of tokens.hashes), for a store reading postingsPerCandidate postings a candidate.
CandidateQuery planCandidates(const MatchText &text, const LookupTokens &tokens,
                              const std::vector<std::int64_t> &counts, int minScore,
                              std::int64_t postingsPerCandidate);

// The units of the pair whose source text may score minScore or more against text: every unit
// that does score so much is among them, and few that do not.
std::vector<MemoryUnit> candidates(MemoryStore &store, const LanguagePair &languages,
                                   const MatchText &text, int minScore);
std::vector<MemoryUnit> candidates(MemoryStore &store, const LanguagePair &languages,
                                   std::u16string_view text, int minScore);

} // namespace verbalis
