// The score of a memory unit's source text against the text being translated, and its
// translation adapted to the numbers and placeholders of that text.
//
// The score is absolute, the same whatever else the memory holds:
//   100  the texts are identical (in Normalization Form C);
//    99  identical but for case, accelerators or spaces;
//   else 100 × (1 − d ÷ n), rounded down and at most 99, where d is the edit distance between
//        the two texts' tokens (insertions, deletions and replacements of whole tokens) and n
//        the larger token count.
#pragma once

#include "memory/MemoryTokens.h"

#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// A text prepared for scoring: its normal form, its tokens and its folded key.
struct MatchText {
    std::u16string text;
    std::vector<Token> tokens;
    std::u16string key;
};

// Prepares text (normalised here).
MatchText matchText(std::u16string_view text);

// The edit distance between two token sequences, comparing the tokens' texts.
std::size_t tokenDistance(const std::vector<Token> &a, const std::vector<Token> &b);

// The score of a against b, 0 to 100; symmetric.
int matchScore(const MatchText &a, const MatchText &b);

// Whether a memory unit whose source is a may be suggested for b at all: the two share a word
// (case folded), or are the same but for case, accelerators or spaces (a score of 99 or 100).
// Punctuation, numbers and placeholders alone never make a lesser match: "--- separator ---"
// is nothing like "--- No Tip ---", "75%" nothing like "50%", however high they score.
bool maySuggest(const MatchText &a, const MatchText &b);

// Whether text holds a word: without one, only texts of the same key may be suggested for it.
bool hasWord(const MatchText &text);

// The least and the most tokens a text may have to score minScore or more against one of
// tokenCount tokens (a score needs the shorter text to hold that share of the longer one's
// tokens). minScore is taken as at least 1.
struct TokenWindow {
    std::size_t least, most;
};
TokenWindow tokenWindow(std::size_t tokenCount, int minScore);

// How many tokens (counted with their repeats, case folded) a text must share with one of
// tokenCount tokens to score minScore or more; at least 1.
std::size_t sharedTokensNeeded(std::size_t tokenCount, int minScore);

struct AdaptedTranslation {
    std::u16string text;
    bool adapted = false; // numbers or placeholders were replaced
};

// The translation of memorySource for current: when the numbers and placeholders of the two
// sources differ and pair off one to one (the same count, the same kinds in the same order, no
// value paired with two others) and every changed value occurs in the translation, each
// occurrence there is replaced by its partner, all at once (so "%1" and "%2" may swap). The
// result must differ from the translation in those values alone, token for token: when a value
// would run into the text beside it ("%d0" with %1 for %d reads "%10"), the translation as it
// is stored. Otherwise, too, the translation as it is stored.
AdaptedTranslation adaptTranslation(const MatchText &memorySource, std::u16string_view translation,
                                    const MatchText &current);

} // namespace verbalis
