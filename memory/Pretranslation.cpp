// Pre-translation planned over a list of entries, each source text looked up once.
#include "memory/Pretranslation.h"

#include "document/CodePage.h"
#include "document/LineList.h"
#include "document/ReviewMarker.h"
#include "document/TranslationRules.h"
#include "document/TypedLine.h"
#include "memory/MemorySuggestions.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace verbalis
{

namespace
{

// What a source text's lookup gave: its best suggestion, or none, and whether it needs review;
// used once a line took it.
struct Lookup {
    // Stays empty when the store offered nothing or the top suggestion has no text, so a repeat of
    // that source text is skipped without asking the store again.
    std::optional<Suggestion> best;
    bool review = false;
    bool used = false;
};

// Whether exact matches (the best first) disagree: another one offers another translation.
bool disagree(const std::vector<Suggestion> &exact)
{
    // Needs a non-empty list, since begin() + 1 and front() are taken unchecked. Scores 100 "A",
    // 100 "B" disagree; 100 "A", 90 "B" do not, because the lesser match is ignored.
    return std::any_of(exact.begin() + 1, exact.end(), [&](const Suggestion &other) {
        return other.score == 100 && other.text != exact.front().text;
    });
}

// A unit's texts, which tell it apart within one language pair.
std::u16string unitKey(const MemoryUnit &unit)
{
    // The null character between the texts keeps "ab" + "c" apart from "a" + "bc", which would
    // otherwise give one key.
    std::u16string key = unit.source;
    key += u'\0';
    key += unit.translation;
    return key;
}

} // namespace

std::vector<PretranslationEntry> entriesToPretranslate(const LineList &source, const LineList &dest)
{
    std::vector<PretranslationEntry> entries;
    for (int i = FirstJudgedLine; i < source.count(); ++i) {
        const std::u16string_view sourceLine = source.line(i);
        const std::u16string_view destLine =
            i < dest.count() ? dest.line(i) : std::u16string_view();
        // The entry gets its own copy of the source line, because the views point into text the
        // lists hold.
        if (!hasText(destLine) && isUntranslated(i, sourceLine, destLine))
            entries.push_back({i, std::u16string(sourceLine)});
    }
    return entries;
}

const CodePage *reviewCodePage(const LineList &dest)
{
    return dest.saveFormat() == SaveFormat::Ansi ? CodePage::find(dest.codePage()) : nullptr;
}

PretranslationResult pretranslate(const std::vector<PretranslationEntry> &entries,
                                  const CodePage *page, MemoryStore &store,
                                  const LanguagePair &languages,
                                  const PretranslationOptions &options,
                                  const PretranslationProgress &progress)
{
    PretranslationResult result;
    // Programs repeat their texts ("OK", "Cancel"): each distinct source text is looked up once.
    std::unordered_map<std::u16string_view, Lookup> lookups;
    // Room for the case where no text repeats, so the map does not rehash while it fills.
    lookups.reserve(entries.size());
    std::unordered_set<std::u16string> usedKeys; // texts differing in case may meet one unit
    std::u16string line;
    for (std::size_t done = 0; done < entries.size(); ++done) {
        const PretranslationEntry &entry = entries[done];
        const std::u16string_view text = visibleText(entry.sourceLine);
        // The key is a view, not a copy, so the entries must stay unchanged during the call. For a
        // repeated text this returns the first occurrence's lookup, and isNew is false.
        auto [found, isNew] = lookups.try_emplace(text);
        Lookup &lookup = found->second;
        if (isNew) {
            std::vector<Suggestion> best =
                bestSuggestions(store, languages, text, options.minScore, options.projectFolder);
            if (!best.empty() && !best.front().text.empty()) {
                // Worked out before the move below, because disagree still reads the front
                // suggestion's text.
                lookup.review = best.front().score < 100 || options.reviewExact || disagree(best);
                lookup.best = std::move(best.front());
            }
        }
        // Repeated texts and entries without a match are reported too, so three entries give 1, 2
        // and 3 of 3. Cancelling drops the lines and counts gathered so far, even at the last
        // entry.
        if (progress && !progress(done + 1, entries.size())) {
            result = PretranslationResult();
            result.cancelled = true;
            return result;
        }
        if (!lookup.best)
            continue;

        assignTypedLine(line, entry.sourceLine, lookup.best->text);
        if (lookup.review) {
            // Asked for each entry rather than kept in the lookup, as it depends on the entry's
            // own source line: of two entries with the same text, one may be filled and the other
            // left empty.
            const std::optional<char16_t> marker = reviewMarker(entry.sourceLine, {}, page);
            if (!marker) {
                ++result.withoutReviewMarker;
                // Leaves before the unit is recorded, so a unit that filled no line is not marked
                // as used.
                continue;
            }
            // The review marker takes the place of the line's first character; the text after it
            // is unchanged.
            line.front() = *marker;
            ++result.needsReview;
            // A score of 100 raises both needsReview and exactForReview, one of 85 only
            // needsReview.
            if (lookup.best->score == 100)
                ++result.exactForReview;
        } else {
            ++result.exact;
        }
        result.lines.emplace_back(entry.index, line);
        // Only the first line taken from a lookup builds the unit's key; usedKeys then catches a
        // unit already reached through another source text.
        if (!lookup.used) {
            lookup.used = true;
            if (usedKeys.insert(unitKey(lookup.best->unit)).second)
                result.usedUnits.push_back(lookup.best->unit);
        }
    }
    return result;
}

PretranslationResult pretranslate(const std::vector<PretranslationEntry> &entries,
                                  const CodePage *page, MemoryStore &store,
                                  const LanguagePair &languages, int minScore,
                                  const PretranslationProgress &progress)
{
    // The other options keep their defaults: exact matches go to review only when they disagree,
    // and no project is ranked first.
    PretranslationOptions options;
    options.minScore = minScore;
    return pretranslate(entries, page, store, languages, options, progress);
}

PretranslationResult pretranslate(const LineList &source, const LineList &dest, MemoryStore &store,
                                  const LanguagePair &languages,
                                  const PretranslationOptions &options,
                                  const PretranslationProgress &progress)
{
    return pretranslate(entriesToPretranslate(source, dest), reviewCodePage(dest), store, languages,
                        options, progress);
}

PretranslationResult pretranslate(const LineList &source, const LineList &dest, MemoryStore &store,
                                  const LanguagePair &languages, int minScore,
                                  const PretranslationProgress &progress)
{
    PretranslationOptions options;
    options.minScore = minScore;
    return pretranslate(source, dest, store, languages, options, progress);
}

void markUnitsUsed(MemoryStore &store, const std::vector<MemoryUnit> &units, std::int64_t when)
{
    // Nothing to mark, so no transaction is begun.
    if (units.empty())
        return;
    // In one order, so that two programs marking the same units lock them in the same order.
    std::vector<const MemoryUnit *> ordered;
    // Pointers are sorted instead of copies of the units, and the caller's list keeps its order.
    ordered.reserve(units.size());
    for (const MemoryUnit &unit : units)
        ordered.push_back(&unit);
    std::sort(ordered.begin(), ordered.end(), [](const MemoryUnit *a, const MemoryUnit *b) {
        return std::tie(a->sourceLanguage, a->targetLanguage, a->source, a->translation) <
               std::tie(b->sourceLanguage, b->targetLanguage, b->source, b->translation);
    });
    // The work may be run again after a conflict with another program; that is harmless, as each
    // run sets the same time on the same units.
    inTransaction(store, [&] {
        for (const MemoryUnit *unit : ordered)
            store.markUsed(*unit, when);
    });
}

} // namespace verbalis
