// The document's own entries: their source tokens' postings, and lookups over them that read the
// translations from the document.
#include "memory/DocumentMemory.h"

#include "document/TranslationRules.h"
#include "memory/CandidatePlan.h"
#include "memory/DocumentUnits.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace verbalis
{

namespace
{

// How many postings the index reads in the time a candidate costs: taking its texts from the
// document, tokenising and scoring them (a posting is one int in memory).
constexpr std::int64_t PostingsPerCandidate = 256;

// The hash a folded key is kept under among the token hashes: FNV-1a from another start, so that
// a key never meets a word of the same letters ("open" the key of "Open", and the word of "Open
// the file").
std::int64_t keyHash(std::u16string_view key)
{
    std::uint64_t hash = 0x84222325cbf29ce4ULL;
    for (const char16_t unit : key) {
        hash ^= std::uint64_t(unit);
        hash *= 0x100000001b3ULL;
    }
    return static_cast<std::int64_t>(hash);
}

std::u16string textsKey(const MemoryUnit &unit)
{
    std::u16string key = unit.source;
    key += u'\0';
    key += unit.translation;
    return key;
}

template <class T> std::size_t bytesOf(const std::vector<T> &v)
{
    return v.capacity() * sizeof(T);
}

template <class T> void release(T &container)
{
    T().swap(container);
}

} // namespace

DocumentMemory::DocumentMemory(Document &document) : m_document(document)
{
    linesReplaced();
    m_document.addListener(this);
}

DocumentMemory::~DocumentMemory()
{
    m_document.removeListener(this);
}

void DocumentMemory::linesReplaced()
{
    m_built = false;
    m_next = 0;
    release(m_tokens);
    release(m_hashes);
    release(m_offsets);
    release(m_postings);
    release(m_entryIds);
    release(m_idCounts);
    release(m_ids);
    release(m_changed);
    m_entryStart.assign(1, 0);
}

void DocumentMemory::linesChanged(const std::vector<int> &entries, LineChangeCause)
{
    // The index has every entry's source; what changed is read at the next lookup. The entries
    // are noted for the order of equal scores, and to be looked through while building.
    m_changed.insert(entries.begin(), entries.end());
}

bool DocumentMemory::buildSome(std::size_t entries)
{
    if (m_built)
        return true;
    const LineList &source = m_document.sourceLines();
    const int end = static_cast<int>(
        std::min<std::size_t>(std::size_t(source.count()), std::size_t(m_next) + entries));
    for (; m_next < end; ++m_next) {
        const std::u16string_view line = source.line(m_next);
        std::uint32_t tokenCount = 0;
        if (!isHeaderLine(m_next) && hasText(line)) {
            const MatchText text = matchText(visibleText(line));
            tokenCount = static_cast<std::uint32_t>(text.tokens.size());
            std::vector<std::int64_t> hashes = lookupTokens(text).hashes;
            hashes.push_back(keyHash(text.key));
            for (const std::int64_t hash : hashes) {
                const auto [at, added] =
                    m_ids.try_emplace(hash, static_cast<std::uint32_t>(m_hashes.size()));
                if (added) {
                    m_hashes.push_back(hash);
                    m_idCounts.push_back(0);
                }
                m_entryIds.push_back(at->second);
                ++m_idCounts[at->second];
            }
        }
        m_tokens.push_back(tokenCount);
        m_entryStart.push_back(m_entryIds.size());
    }
    if (m_next < source.count())
        return false;
    finishBuild();
    return true;
}

void DocumentMemory::finishBuild()
{
    // The hashes sorted, each with its run of postings; the entries go in in their order, so
    // each run is ascending.
    const std::size_t distinct = m_hashes.size();
    std::vector<std::uint32_t> order(distinct);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return m_hashes[a] < m_hashes[b]; });
    std::vector<std::uint32_t> rank(distinct);
    std::vector<std::int64_t> hashes(distinct);
    m_offsets.assign(distinct + 1, 0);
    for (std::size_t i = 0; i < distinct; ++i) {
        rank[order[i]] = static_cast<std::uint32_t>(i);
        hashes[i] = m_hashes[order[i]];
        m_offsets[i + 1] = m_offsets[i] + m_idCounts[order[i]];
    }
    m_hashes = std::move(hashes);
    release(m_idCounts);
    release(m_ids);
    release(order);
    std::vector<std::uint64_t> cursor(m_offsets.begin(), m_offsets.end() - 1);
    m_postings.resize(m_entryIds.size());
    for (std::size_t entry = 0; entry + 1 < m_entryStart.size(); ++entry) {
        for (std::uint64_t i = m_entryStart[entry]; i < m_entryStart[entry + 1]; ++i)
            m_postings[cursor[rank[m_entryIds[i]]]++] = static_cast<std::int32_t>(entry);
    }
    release(m_entryIds);
    release(m_entryStart);
    m_built = true;
}

std::pair<const std::int32_t *, const std::int32_t *>
DocumentMemory::postings(std::int64_t hash) const
{
    const auto at = std::lower_bound(m_hashes.begin(), m_hashes.end(), hash);
    if (at == m_hashes.end() || *at != hash)
        return {nullptr, nullptr};
    const std::size_t i = std::size_t(at - m_hashes.begin());
    return {m_postings.data() + m_offsets[i], m_postings.data() + m_offsets[i + 1]};
}

std::int64_t DocumentMemory::postingCount(std::int64_t hash) const
{
    const auto [begin, end] = postings(hash);
    return end - begin;
}

std::vector<int> DocumentMemory::candidateEntries(const CandidateQuery &query) const
{
    // As a store answers: the entries with the key, and those within the token window that hold
    // a first token and may share enough of the others.
    std::vector<int> found;
    {
        const auto [begin, end] = postings(keyHash(query.key));
        found.assign(begin, end);
    }
    struct Bound {
        std::int32_t entry;
        std::size_t shared;
    };
    std::vector<Bound> bounds;
    std::size_t others = query.assumed;
    std::size_t firstTokens = 0;
    for (const QueryToken &token : query.tokens) {
        if (!token.first) {
            others += token.repeats;
            continue;
        }
        ++firstTokens;
        const auto [begin, end] = postings(token.hash);
        for (const std::int32_t *entry = begin; entry != end; ++entry) {
            const std::uint32_t tokens = m_tokens[std::size_t(*entry)];
            if (tokens >= query.leastTokens && tokens <= query.mostTokens)
                bounds.push_back({*entry, token.repeats});
        }
    }
    if (firstTokens > 1) {
        std::sort(bounds.begin(), bounds.end(),
                  [](const Bound &a, const Bound &b) { return a.entry < b.entry; });
    }
    std::size_t kept = 0;
    for (const Bound &bound : bounds) {
        if (kept > 0 && bounds[kept - 1].entry == bound.entry)
            bounds[kept - 1].shared += bound.shared;
        else
            bounds[kept++] = {bound.entry, bound.shared + others};
    }
    bounds.resize(kept);
    const auto tooFew = [&](const Bound &bound) { return bound.shared < query.needed; };
    std::erase_if(bounds, tooFew);
    for (const QueryToken &token : query.tokens) {
        if (token.first)
            continue;
        if (!worthReading(token.units, static_cast<std::int64_t>(bounds.size()),
                          PostingsPerCandidate))
            break;
        const auto [begin, end] = postings(token.hash);
        const std::int32_t *posting = begin;
        for (Bound &bound : bounds) {
            posting = std::lower_bound(posting, end, bound.entry);
            if (posting == end || *posting != bound.entry)
                bound.shared -= token.repeats;
        }
        std::erase_if(bounds, tooFew);
    }
    for (const Bound &bound : bounds)
        found.push_back(bound.entry);
    return found;
}

std::vector<MemoryUnit> DocumentMemory::unitsOf(const std::vector<int> &candidates,
                                                const LanguagePair &languages, int except,
                                                std::int64_t now) const
{
    const LineList &source = m_document.sourceLines();
    const LineList &dest = m_document.destLines();
    const UnitOrigin origin{languages, unitFileName(m_document.destinationPath()), now};
    std::vector<MemoryUnit> units;
    std::unordered_set<std::u16string> seen;
    MemoryUnit unit;
    for (const int entry : candidates) {
        if (entry == except || !translatedUnit(source, dest, entry, origin, unit))
            continue;
        unit.added = 0; // not added anywhere yet
        if (!m_changed.count(entry))
            --unit.lastUsed; // as the file held it: before what was changed since
        if (seen.insert(textsKey(unit)).second)
            units.push_back(std::move(unit));
    }
    return units;
}

std::vector<Suggestion> DocumentMemory::suggestions(const LanguagePair &languages,
                                                    const MatchText &text, int except,
                                                    std::int64_t now, int minScore,
                                                    std::size_t limit) const
{
    const auto marked = [](std::vector<Suggestion> ranked) {
        for (Suggestion &suggestion : ranked)
            suggestion.fromThisFile = true;
        return ranked;
    };
    if (!m_built) {
        std::vector<int> changed(m_changed.begin(), m_changed.end());
        std::sort(changed.begin(), changed.end());
        return marked(
            rankSuggestions(unitsOf(changed, languages, except, now), text, minScore, limit));
    }
    const LookupTokens tokens = lookupTokens(text);
    std::vector<std::int64_t> counts;
    counts.reserve(tokens.hashes.size());
    for (const std::int64_t hash : tokens.hashes)
        counts.push_back(postingCount(hash));
    const auto ranked = [&](int floor) {
        const CandidateQuery query =
            planCandidates(text, tokens, counts, floor, PostingsPerCandidate);
        return rankSuggestions(unitsOf(candidateEntries(query), languages, except, now), text,
                               floor, limit);
    };
    // As a store's lookup: when as many entries as wanted score 100, 90 or 80, none below can be
    // among them, and far fewer candidates were read.
    for (const int floor : {100, 90, 80}) {
        if (floor <= minScore)
            break;
        std::vector<Suggestion> best = ranked(floor);
        if (best.size() >= limit)
            return marked(std::move(best));
    }
    return marked(ranked(minScore));
}

std::size_t DocumentMemory::memoryUsage() const
{
    std::size_t bytes = bytesOf(m_tokens) + bytesOf(m_hashes) + bytesOf(m_offsets) +
                        bytesOf(m_postings) + bytesOf(m_entryIds) + bytesOf(m_entryStart) +
                        bytesOf(m_idCounts);
    // A node of each map or set: its value, the next pointer and the cached hash; a bucket each.
    bytes += m_ids.size() * (sizeof(std::pair<std::int64_t, std::uint32_t>) + 16) +
             m_ids.bucket_count() * sizeof(void *);
    bytes += m_changed.size() * (sizeof(int) + 16) + m_changed.bucket_count() * sizeof(void *);
    return bytes;
}

std::vector<Suggestion> mergeSuggestions(const std::vector<Suggestion> &store,
                                         const std::vector<Suggestion> &own,
                                         const MatchText &current, int minScore, std::size_t limit)
{
    std::vector<MemoryUnit> units;
    std::unordered_set<std::u16string> ownTexts;
    for (const Suggestion &suggestion : own) {
        units.push_back(suggestion.unit);
        ownTexts.insert(textsKey(suggestion.unit));
    }
    for (const Suggestion &suggestion : store) {
        if (!ownTexts.count(textsKey(suggestion.unit)))
            units.push_back(suggestion.unit);
    }
    std::vector<Suggestion> ranked = rankSuggestions(units, current, minScore, limit);
    for (Suggestion &suggestion : ranked)
        suggestion.fromThisFile = ownTexts.count(textsKey(suggestion.unit)) > 0;
    return ranked;
}

} // namespace verbalis
