// The pairs that serve a document, the label of a unit of another region, and the note when the
// memory holds only other languages.
#include "memory/ServingPairs.h"

#include "document/LanguageTag.h"

#include <algorithm>
#include <string_view>

namespace verbalis
{

namespace
{

// The pairs listed by name in a note; the rest are counted.
constexpr std::size_t NotedPairs = 4;

// Gives 0, 1 or 2. It does not tell a region from another language: a pair of foreign languages
// scores 2 as well, so servingPairs calls it only after servesLanguages has accepted the pair.
int distance(std::string_view source, std::string_view target, const LanguagePair &document)
{
    return int(!sameLanguage(source, document.source)) +
           int(!sameLanguage(target, document.target));
}

std::string pairText(const LanguagePair &pair)
{
    return pair.source + " → " + pair.target;
}

std::string unitsText(std::size_t units)
{
    return withThousands(units) + (units == 1 ? " unit" : " units");
}

} // namespace

bool servesLanguages(const LanguagePair &pair, const LanguagePair &document)
{
    return sameLanguageAnyRegion(pair.source, document.source) &&
           sameLanguageAnyRegion(pair.target, document.target);
}

std::vector<LanguagePair> servingPairs(const std::vector<PairCount> &held,
                                       const LanguagePair &document)
{
    std::vector<std::pair<int, LanguagePair>> serving;
    for (const PairCount &pair : held)
        if (pair.units > 0 && servesLanguages(pair.languages, document))
            serving.emplace_back(distance(pair.languages.source, pair.languages.target, document),
                                 pair.languages);
    // Only the distances are compared, so the sort must be stable for pairs of equal distance to
    // stay in the order of held.
    std::stable_sort(serving.begin(), serving.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<LanguagePair> pairs;
    pairs.reserve(serving.size());
    // The binding refers into serving, so the move empties its strings; serving is not read again.
    for (auto &[rank, pair] : serving)
        pairs.push_back(std::move(pair));
    return pairs;
}

int regionDistance(const MemoryUnit &unit, const LanguagePair &document)
{
    return distance(unit.sourceLanguage, unit.targetLanguage, document);
}

std::string regionLabel(const MemoryUnit &unit, const LanguagePair &document)
{
    // The source is tested first because a differing source shows both languages, even when the
    // target matches: for a document en-US → de-DE, a unit en-GB → de-DE is labelled "en-GB →
    // de-DE".
    if (!sameLanguage(unit.sourceLanguage, document.source))
        return pairText({unit.sourceLanguage, unit.targetLanguage});
    if (!sameLanguage(unit.targetLanguage, document.target))
        return unit.targetLanguage;
    return {};
}

std::string withThousands(std::size_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in "6960" that is i = 1, with three left. Without i > 0, "960" would begin with a
        // comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string languagesNote(const LanguagePair &searched, const std::vector<PairCount> &held)
{
    std::vector<PairCount> others;
    for (const PairCount &pair : held) {
        // Skipped before the language test, so that a serving pair without units does not silence
        // the note.
        if (pair.units == 0)
            continue;
        if (servesLanguages(pair.languages, searched))
            return {};
        others.push_back(pair);
    }
    if (others.empty())
        return {};
    std::stable_sort(others.begin(), others.end(),
                     [](const PairCount &a, const PairCount &b) { return a.units > b.units; });
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < others.size() && i < NotedPairs; ++i)
        parts.push_back(pairText(others[i].languages) + ": " + unitsText(others[i].units));
    if (others.size() > NotedPairs) {
        // Counts pairs, not units: with seven others, four are named and the last part is "3 more
        // pairs".
        const std::size_t more = others.size() - NotedPairs;
        parts.push_back(withThousands(more) + (more == 1 ? " more pair" : " more pairs"));
    }
    std::string note = pairText(searched) + ": none; the memory holds ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part is joined by " and ", those before it by ", ": three parts read "a, b and
        // c", two "a and b".
        if (i > 0)
            note += i + 1 == parts.size() ? " and " : ", ";
        note += parts[i];
    }
    return note;
}

} // namespace verbalis
