// The document's own entries: their source tokens' postings, and lookups over them that read the
// translations from the document.
#include "memory/DocumentMemory.h"

#include "document/TranslationRules.h"
#include "memory/CandidatePlan.h"
#include "memory/DocumentUnits.h"
#include "memory/ProjectUnits.h"
#include "memory/UnitFile.h"

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace verbalis
{

namespace
{

// How many postings the index reads in the time a candidate costs: taking its texts from the
// document, tokenising and scoring them (a posting is one int in memory).
constexpr std::int64_t PostingsPerCandidate = 256;
// Writing an entry's postings costs a small part of indexing it: a slice writes this many more.
constexpr std::size_t FillsPerIndexed = 8;
// The most changed entries a lookup looks through one by one while the index is being made.
constexpr std::size_t LookedThroughAtMost = 20000;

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
    m_filling = false;
    m_fillNext = 0;
    release(m_tokens);
    m_numbers = HashNumbers();
    release(m_offsets);
    m_postings.reset();
    m_postingCount = 0;
    release(m_entryNumbers);
    release(m_numberCounts);
    release(m_cursor);
    release(m_changed);
    release(m_changedList);
    m_entryStart.assign(1, 0);
}

void DocumentMemory::linesChanged(const std::vector<int> &entries, LineChangeCause)
{
    // The index has every entry's source; what changed is read at the next lookup. The entries
    // are noted for the order of equal scores, and to be looked through while building.
    for (const int entry : entries) {
        if (entry < 0)
            continue;
        if (std::size_t(entry) >= m_changed.size())
            m_changed.resize(std::max<std::size_t>(std::size_t(entry) + 1,
                                                   std::size_t(m_document.destLines().count())));
        if (m_changed[std::size_t(entry)])
            continue;
        m_changed[std::size_t(entry)] = true;
        if (m_changedList.size() <= LookedThroughAtMost)
            m_changedList.push_back(entry);
    }
}

bool DocumentMemory::changed(int entry) const
{
    return std::size_t(entry) < m_changed.size() && m_changed[std::size_t(entry)];
}

bool DocumentMemory::buildSome(std::size_t entries)
{
    if (m_built)
        return true;
    // A slice that writes postings writes more of them than it would index entries.
    const auto fills = [](std::size_t entries) {
        return entries > SIZE_MAX / FillsPerIndexed ? SIZE_MAX : entries * FillsPerIndexed;
    };
    if (m_filling)
        return fillSome(fills(entries));
    const LineList &source = m_document.sourceLines();
    const int start = m_next;
    // What grows with the entries is made its size at once: a vector that doubles would copy
    // tens of megabytes within one slice.
    if (m_next == 0) {
        m_tokens.reserve(std::size_t(source.count()));
        m_entryStart.reserve(std::size_t(source.count()) + 1);
        m_numbers.reserve(std::size_t(source.count()));
    }
    const int end = static_cast<int>(
        std::min<std::size_t>(std::size_t(source.count()),
                              std::size_t(m_next) + std::min<std::size_t>(entries, INT_MAX)));
    for (; m_next < end; ++m_next) {
        const std::u16string_view line = source.line(m_next);
        std::uint32_t tokenCount = 0;
        if (!isHeaderLine(m_next) && hasText(line)) {
            const MatchText text = matchText(visibleText(line));
            tokenCount = static_cast<std::uint32_t>(text.tokens.size());
            std::vector<std::int64_t> hashes = lookupTokens(text).hashes;
            hashes.push_back(keyHash(text.key));
            for (const std::int64_t hash : hashes) {
                const auto [number, added] = m_numbers.insert(hash);
                if (added)
                    m_numberCounts.push_back(0);
                m_entryNumbers.push_back(number);
                ++m_numberCounts[number];
            }
        }
        m_tokens.push_back(tokenCount);
        m_entryStart.push_back(m_entryNumbers.size());
    }
    if (start == 0 && m_next > 0 && m_next < source.count()) {
        // The numbers of all entries, as many a source as in the first slice, and some more.
        const double perEntry = double(m_entryNumbers.size()) / m_next;
        m_entryNumbers.reserve(std::size_t(perEntry * 1.25 * source.count()));
    }
    if (m_next < source.count())
        return false;
    startFilling();
    return fillSome(fills(entries - std::size_t(m_next - start)));
}

void DocumentMemory::startFilling()
{
    const std::size_t numbers = m_numberCounts.size();
    m_offsets.assign(numbers + 1, 0);
    for (std::size_t i = 0; i < numbers; ++i)
        m_offsets[i + 1] = m_offsets[i] + m_numberCounts[i];
    release(m_numberCounts);
    m_cursor.assign(m_offsets.begin(), m_offsets.end() - 1);
    // Not cleared: every posting is written by the fill, and its pages are touched there, a slice
    // at a time.
    m_postings.reset(new std::int32_t[m_entryNumbers.size()]);
    m_postingCount = m_entryNumbers.size();
    m_filling = true;
}

bool DocumentMemory::fillSome(std::size_t entries)
{
    // The entries go in in their order, so each number's postings are ascending.
    const std::size_t count = m_entryStart.size() - 1;
    const std::size_t end = std::min(count, m_fillNext + entries);
    for (; m_fillNext < end; ++m_fillNext) {
        for (std::uint64_t i = m_entryStart[m_fillNext]; i < m_entryStart[m_fillNext + 1]; ++i)
            m_postings[m_cursor[m_entryNumbers[i]]++] = static_cast<std::int32_t>(m_fillNext);
    }
    if (m_fillNext < count)
        return false;
    release(m_entryNumbers);
    release(m_entryStart);
    release(m_cursor);
    m_filling = false;
    m_built = true;
    return true;
}

std::size_t DocumentMemory::HashNumbers::slotOf(std::int64_t hash) const
{
    // The hashes are FNV-1a's, whose low bits are weak: mixed first.
    const std::uint64_t mixed = std::uint64_t(hash) * 0x9E3779B97F4A7C15ULL;
    return std::size_t(mixed >> 32) & (m_slots.size() - 1);
}

void DocumentMemory::HashNumbers::rehash(std::size_t slots)
{
    m_slots.assign(slots, None);
    for (std::uint32_t number = 0; number < m_hashes.size(); ++number) {
        std::size_t i = slotOf(m_hashes[number]);
        while (m_slots[i] != None)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = number;
    }
}

void DocumentMemory::HashNumbers::reserve(std::size_t count)
{
    m_hashes.reserve(count);
    std::size_t slots = 1024;
    while (3 * slots < 4 * count)
        slots *= 2;
    if (slots > m_slots.size())
        rehash(slots);
}

std::pair<std::uint32_t, bool> DocumentMemory::HashNumbers::insert(std::int64_t hash)
{
    if (4 * (m_hashes.size() + 1) > 3 * m_slots.size())
        rehash(std::max<std::size_t>(1024, m_slots.size() * 2));
    std::size_t i = slotOf(hash);
    for (; m_slots[i] != None; i = (i + 1) & (m_slots.size() - 1)) {
        if (m_hashes[m_slots[i]] == hash)
            return {m_slots[i], false};
    }
    const auto number = static_cast<std::uint32_t>(m_hashes.size());
    m_slots[i] = number;
    m_hashes.push_back(hash);
    return {number, true};
}

std::uint32_t DocumentMemory::HashNumbers::find(std::int64_t hash) const
{
    if (m_slots.empty())
        return None;
    for (std::size_t i = slotOf(hash); m_slots[i] != None; i = (i + 1) & (m_slots.size() - 1)) {
        if (m_hashes[m_slots[i]] == hash)
            return m_slots[i];
    }
    return None;
}

std::pair<const std::int32_t *, const std::int32_t *>
DocumentMemory::postings(std::int64_t hash) const
{
    const std::uint32_t number = m_numbers.find(hash);
    if (number == HashNumbers::None)
        return {nullptr, nullptr};
    return {m_postings.get() + m_offsets[number], m_postings.get() + m_offsets[number + 1]};
}

std::int64_t DocumentMemory::postingCount(std::int64_t hash) const
{
    const auto [begin, end] = postings(hash);
    return end - begin;
}

std::vector<int> DocumentMemory::candidateEntries(const CandidateQuery &query,
                                                  const std::vector<QueryToken> &words) const
{
    // As a store answers: the entries with the key, and those within the token window that hold
    // a first token and may share enough of the others; of those, only the ones holding a word.
    std::vector<int> found;
    {
        const auto [begin, end] = postings(keyHash(query.key));
        found.assign(begin, end);
    }
    if (query.tokens.empty() || words.empty())
        return found; // only the key may be suggested
    // Every candidate holds a first token, and one of the words: the entries are taken from the
    // postings of whichever are fewer, the others ruled out after.
    std::vector<const QueryToken *> from;
    std::int64_t firstUnits = 0, wordUnits = 0;
    for (const QueryToken &token : query.tokens)
        if (token.first)
            firstUnits += token.units;
    for (const QueryToken &word : words)
        wordUnits += word.units;
    const bool fromWords = wordUnits <= firstUnits;
    const auto isWord = [&words](std::int64_t hash) {
        return std::any_of(words.begin(), words.end(),
                           [hash](const QueryToken &word) { return word.hash == hash; });
    };
    if (fromWords) {
        for (const QueryToken &word : words)
            from.push_back(&word);
    } else {
        for (const QueryToken &token : query.tokens)
            if (token.first)
                from.push_back(&token);
    }
    // The text's tokens not taken from (the query's tokens and its assumed repeats hold them
    // all), which every entry taken is first supposed to hold.
    std::size_t others = query.assumed;
    for (const QueryToken &token : query.tokens)
        others += token.repeats;
    for (const QueryToken *token : from)
        others -= token->repeats;

    struct Bound {
        std::int32_t entry;
        std::size_t shared;
        bool word; // holds one of words
    };
    std::vector<Bound> bounds;
    const auto byEntry = [](const Bound &a, const Bound &b) { return a.entry < b.entry; };
    for (const QueryToken *token : from) {
        // Each token's postings are ascending: merged with those before, the bounds stay so.
        const std::size_t before = bounds.size();
        const bool word = fromWords || isWord(token->hash);
        const auto [begin, end] = postings(token->hash);
        for (const std::int32_t *entry = begin; entry != end; ++entry) {
            const std::uint32_t tokens = m_tokens[std::size_t(*entry)];
            if (tokens >= query.leastTokens && tokens <= query.mostTokens)
                bounds.push_back({*entry, token->repeats, word});
        }
        if (before > 0)
            std::inplace_merge(bounds.begin(), bounds.begin() + std::ptrdiff_t(before),
                               bounds.end(), byEntry);
    }
    std::size_t kept = 0;
    for (const Bound &bound : bounds) {
        if (kept > 0 && bounds[kept - 1].entry == bound.entry) {
            bounds[kept - 1].shared += bound.shared;
            bounds[kept - 1].word = bounds[kept - 1].word || bound.word;
        } else {
            bounds[kept++] = {bound.entry, bound.shared + others, bound.word};
        }
    }
    bounds.resize(kept);
    const auto tooFew = [&](const Bound &bound) { return bound.shared < query.needed; };
    std::erase_if(bounds, tooFew);
    const auto taken = [&from](const QueryToken &token) {
        return std::any_of(from.begin(), from.end(),
                           [&token](const QueryToken *f) { return f->hash == token.hash; });
    };
    // The other tokens, the rarest first, while their postings are worth reading.
    for (const QueryToken &token : query.tokens) {
        if (taken(token))
            continue;
        if (!worthReading(token.units, static_cast<std::int64_t>(bounds.size()),
                          PostingsPerCandidate))
            break;
        const bool word = isWord(token.hash);
        const auto [begin, end] = postings(token.hash);
        const std::int32_t *posting = begin;
        for (Bound &bound : bounds) {
            posting = std::lower_bound(posting, end, bound.entry);
            if (posting == end || *posting != bound.entry)
                bound.shared -= token.repeats;
            else if (word)
                bound.word = true;
        }
        std::erase_if(bounds, tooFew);
    }
    // Those that hold no word yet: looked for in the words' postings.
    for (const QueryToken &word : words) {
        if (std::all_of(bounds.begin(), bounds.end(), [](const Bound &b) { return b.word; }))
            break;
        const auto [begin, end] = postings(word.hash);
        const std::int32_t *posting = begin;
        for (Bound &bound : bounds) {
            if (bound.word)
                continue;
            posting = std::lower_bound(posting, end, bound.entry);
            bound.word = posting != end && *posting == bound.entry;
        }
    }
    for (const Bound &bound : bounds)
        if (bound.word)
            found.push_back(bound.entry);
    return found;
}

std::vector<MemoryUnit> DocumentMemory::unitsOf(const std::vector<int> &candidates, int except,
                                                const UnitOrigin &origin) const
{
    const LineList &source = m_document.sourceLines();
    const LineList &dest = m_document.destLines();
    const std::int64_t now = origin.when;
    std::vector<MemoryUnit> units;
    // Many entries may hold the same texts: each pair is judged and copied once.
    using Texts = std::pair<std::u16string_view, std::u16string_view>;
    struct TextsHash {
        std::size_t operator()(const Texts &texts) const
        {
            const std::hash<std::u16string_view> hash;
            return hash(texts.first) * 31 + hash(texts.second);
        }
    };
    std::unordered_map<Texts, std::size_t, TextsHash> seen; // the texts' unit in units
    MemoryUnit unit;
    for (const int entry : candidates) {
        if (entry == except || entry >= dest.count())
            continue;
        const std::u16string_view sourceLine = source.line(entry);
        const std::u16string_view destLine = dest.line(entry);
        if (!isTranslated(entry, sourceLine, destLine))
            continue; // the first of translatedUnit's tests, before the texts are compared
        // As the file held it, before what was changed since.
        const std::int64_t used = changed(entry) ? now : now - 1;
        const auto [at, added] =
            seen.try_emplace({visibleText(sourceLine), visibleText(destLine)}, units.size());
        if (!added) {
            units[at->second].lastUsed = std::max(units[at->second].lastUsed, used);
            continue;
        }
        if (!translatedUnit(source, dest, entry, origin, unit)) {
            seen.erase(at);
            continue;
        }
        unit.added = 0; // not added anywhere yet
        unit.lastUsed = used;
        units.push_back(std::move(unit));
    }
    return units;
}

std::vector<Suggestion> DocumentMemory::suggestions(const LanguagePair &languages,
                                                    const MatchText &text, int except,
                                                    std::int64_t now, int minScore,
                                                    std::size_t limit) const
{
    const UnitOrigin origin{languages, unitFilePath(m_document.destinationPath()), now};
    const std::string project = projectFolderOf(m_document.destinationPath());
    const auto marked = [](std::vector<Suggestion> ranked) {
        for (Suggestion &suggestion : ranked)
            suggestion.fromThisFile = true;
        return ranked;
    };
    if (!m_built) {
        // Too many to look through at every move (a Replace of many lines): they wait for the
        // index, a moment away.
        if (m_changedList.size() > LookedThroughAtMost)
            return {};
        std::vector<int> changed = m_changedList;
        std::sort(changed.begin(), changed.end());
        return marked(rankSuggestions(unitsOf(changed, except, origin), text, minScore, limit,
                                      languages, project));
    }
    const LookupTokens tokens = lookupTokens(text);
    std::vector<std::int64_t> counts;
    counts.reserve(tokens.hashes.size());
    for (const std::int64_t hash : tokens.hashes)
        counts.push_back(postingCount(hash));
    // The text's words, which every candidate but those of its key holds one of.
    std::vector<QueryToken> words;
    for (const Token &token : text.tokens) {
        if (token.kind != TokenKind::Word)
            continue;
        const auto hash = static_cast<std::int64_t>(tokenHash(token.text));
        const std::size_t i =
            std::size_t(std::lower_bound(tokens.hashes.begin(), tokens.hashes.end(), hash) -
                        tokens.hashes.begin());
        if (std::none_of(words.begin(), words.end(),
                         [hash](const QueryToken &word) { return word.hash == hash; }))
            words.push_back({hash, tokens.repeats[i], counts[i], true});
    }
    const auto ranked = [&](int floor) {
        const CandidateQuery query =
            planCandidates(text, tokens, counts, floor, PostingsPerCandidate);
        return rankSuggestions(unitsOf(candidateEntries(query, words), except, origin), text, floor,
                               limit, languages, project);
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
    std::size_t bytes = bytesOf(m_tokens) + m_numbers.bytes() + bytesOf(m_offsets) +
                        m_postingCount * sizeof(std::int32_t) + bytesOf(m_entryNumbers) +
                        bytesOf(m_entryStart) + bytesOf(m_numberCounts) + bytesOf(m_cursor);
    return bytes + m_changed.capacity() / 8 + bytesOf(m_changedList);
}

std::vector<Suggestion> mergeSuggestions(const std::vector<Suggestion> &store,
                                         const std::vector<Suggestion> &own,
                                         const MatchText &current, const LanguagePair &languages,
                                         int minScore, std::size_t limit,
                                         const std::string &projectFolder)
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
    std::vector<Suggestion> ranked =
        rankSuggestions(units, current, minScore, limit, languages, projectFolder);
    for (Suggestion &suggestion : ranked)
        suggestion.fromThisFile = ownTexts.count(textsKey(suggestion.unit)) > 0;
    return ranked;
}

} // namespace verbalis
