// Which of the memory's language pairs serve a document: the same two languages, whatever their
// regions ("en"/"de" units serve an "en-US"/"de-DE" document, "sr-Latn" units no "sr-Cyrl" one),
// and what a lookup says when none of them does.
#pragma once

#include "memory/MemoryStore.h"

#include <cstddef>
#include <string>
#include <vector>

namespace verbalis
{

// Whether units of the pair serve a document of the languages: both languages the same, a
// region (or its absence) aside, by sameLanguageAnyRegion.
bool servesLanguages(const LanguagePair &pair, const LanguagePair &document);

// The pairs of held that hold units and serve the document: its own spelling first, then those
// with one language of another region, then the rest, each group in the order of held.
std::vector<LanguagePair> servingPairs(const std::vector<PairCount> &held,
                                       const LanguagePair &document);

// How many of the unit's two languages are written otherwise than the document's: 0 for a unit
// of the document's own regions. Among equal scores the lower comes first.
int regionDistance(const MemoryUnit &unit, const LanguagePair &document);

// What the panel says of a unit of another region: "" for one of the document's own, the
// unit's target language ("de-AT") when only that differs, else both ("en-GB → de-AT").
std::string regionLabel(const MemoryUnit &unit, const LanguagePair &document);

// The count with a comma between each group of three digits ("6,960").
std::string withThousands(std::size_t count);

// When no unit of held serves the document but the memory holds some: which pair was searched
// and what the memory holds, the largest pairs first ("en-US → de-DE: none; the memory holds
// en → fr: 6,960 units and de → en: 1 unit"; past four pairs, "and 3 more pairs"). Otherwise "".
std::string languagesNote(const LanguagePair &searched, const std::vector<PairCount> &held);

} // namespace verbalis
