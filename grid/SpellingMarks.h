// What the grid asks about spelling: the misspelled words of a Destination Language text, the
// suggestions for one of them, the user's answers to a marked word, and which entries the check
// of the whole document found misspelled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// A marked word: its first unit and its length in UTF-16 units of the text shown.
struct MarkedWord {
    int start = 0;
    int length = 0;
};

class SpellingMarks
{
public:
    virtual ~SpellingMarks() = default;

    // The misspelled words of a Destination Language text whose entry's source text is source,
    // in order. Answers at once: a word not judged yet is not marked now, and the grid is told
    // through TStrGridW::SpellingChanged when verdicts arrive.
    virtual std::vector<MarkedWord> misspelled(std::u16string_view text,
                                               std::u16string_view source) = 0;
    // Up to five replacements for a marked word, best first.
    virtual std::vector<std::u16string> suggestions(std::u16string_view word) = 0;
    // The word is no longer marked in this run.
    virtual void ignore(std::u16string_view word) = 0;
    // The word goes into the user's own dictionary and is never marked again. Throws Error;
    // then the dictionary is as it was.
    virtual void addToDictionary(std::u16string_view word) = 0;

    // Whether entry has a misspelled word, as the check of the whole document found so far; never
    // while no dictionary is in use.
    virtual bool entryHasSpellingProblem(int entry) const
    {
        (void)entry;
        return false;
    }
    // The entries for which entryHasSpellingProblem is true.
    virtual int spellingProblemCount() const { return 0; }
    // The misspelled words of a flagged entry, for its problem's tooltip; "" when none.
    virtual std::string spellingProblemDetail(int entry)
    {
        (void)entry;
        return {};
    }
};

// The marked word that holds position (a unit index; the unit just before a word's end counts),
// or nullptr.
inline const MarkedWord *markedWordAt(const std::vector<MarkedWord> &marks, int position)
{
    for (const MarkedWord &mark : marks) {
        if (position >= mark.start && position <= mark.start + mark.length)
            return &mark;
    }
    return nullptr;
}

} // namespace verbalis
