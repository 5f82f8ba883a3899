// The spelling of a whole translation: one SpellChecker on a worker thread, and the verdict for
// every distinct word once asked, so that marks are drawn and typed text is checked without
// waiting for the dictionary.
#pragma once

#include "spelling/CheckedWords.h"
#include "spelling/Dictionaries.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

class LineList;
class PersonalDictionary;
class SpellingFlags;

// The misspelled words of every entry, as DocumentSpelling::misspelledWords names them.
struct MisspelledWords {
    std::vector<std::uint32_t> ends; // for each entry, the end of its words in text
    std::string text;

    std::string_view of(int entry) const
    {
        const std::size_t at = static_cast<std::size_t>(entry);
        if (at >= ends.size())
            return {};
        const std::size_t begin = at == 0 ? 0 : ends[at - 1];
        return std::string_view(text).substr(begin, ends[at] - begin);
    }
};

class DocumentSpelling
{
public:
    // Opens the dictionary (throws Error as SpellChecker::open does) and starts the worker.
    // personal may be null; its words are accepted at once.
    DocumentSpelling(const Dictionary &dictionary, PersonalDictionary *personal);
    // Stops the worker; no callback runs after it returns.
    ~DocumentSpelling();
    DocumentSpelling(const DocumentSpelling &) = delete;
    DocumentSpelling &operator=(const DocumentSpelling &) = delete;

    const Dictionary &dictionary() const;

    // Called on the worker thread whenever verdicts for queued words are in: the window posts it
    // on to its own thread, and asks again there. Set before anything is queued.
    void setOnVerdicts(std::function<void()> onVerdicts);

    // The misspelled words of destText (visible text) from the verdicts known now; words not yet
    // known are queued and count as correct until their verdict is in. Never waits.
    std::vector<WordSpan> misspelled(std::u16string_view destText, std::u16string_view sourceText);
    // Whether misspelled() would find a word; pending is set when some word's verdict is not in
    // yet (those are queued).
    bool hasMisspelling(std::u16string_view destText, std::u16string_view sourceText,
                        bool &pending);

    // Up to max suggestions for word; asks the dictionary on the calling thread (a right click).
    std::vector<std::u16string> suggestions(std::u16string_view word, std::size_t max = 5);

    // The word is correct for the rest of the run (Ignore).
    void ignore(std::u16string_view word);
    // The word goes into the personal dictionary (saved at once; throws Error as
    // PersonalDictionary::add does) and is correct from now on.
    void addToPersonal(std::u16string_view word);

    // The background pass over the document, one slice at a time, so that the caller's thread
    // stays free between slices. Starts over with entries visibleFirst..visibleLast (the rows in
    // view) before the rest; flags are then set as entries are judged (and made active by
    // continueCheck).
    void checkDocument(int visibleFirst, int visibleLast);
    enum class Pass {
        More,    // call again
        Waiting, // every entry read; some wait for verdicts: call again after onVerdicts
        Done     // every entry judged with every verdict in
    };
    // Judges up to maxEntries entries of the pass (dest padded to source's count). An entry
    // with a word still waiting for its verdict is judged again once the verdicts are in.
    Pass continueCheck(const LineList &source, const LineList &dest, SpellingFlags &flags,
                       int maxEntries = 2000);
    // The same judging of every entry, whole, for kvl: each entry read once (on several
    // threads), the new words then sent to the dictionary, and every entry judged once every
    // verdict is in; words (may be null) gets each entry's misspelled words. In two steps, so
    // that the caller can do other work while the dictionary answers: read, then judge with the
    // same dest.
    void readWholeDocument(const LineList &source, const LineList &dest);
    void judgeWholeDocument(const LineList &dest, SpellingFlags &flags,
                            MisspelledWords *words = nullptr);
    void checkWholeDocument(const LineList &source, const LineList &dest, SpellingFlags &flags,
                            MisspelledWords *words = nullptr);
    // The misspelled words of an entry's lines (markers included), each once, as "word, word"
    // in UTF-8: the problem's detail. From the verdicts known.
    std::string misspelledWords(std::u16string_view sourceLine, std::u16string_view destLine);

    // Distinct words with a verdict or waiting for one, and the bytes their cache holds.
    std::size_t distinctWords() const;
    std::size_t cacheBytes() const;
    // Waits until every queued word has its verdict (tests and benchmarks).
    void waitForVerdicts();
    // Whether every word queued so far has its verdict, taking in those that came; never waits.
    bool allVerdictsIn();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Judges one entry: whether its destination line (index >= 10, with source and destination
// text) has a misspelled word, from the verdicts known; pending as in hasMisspelling.
bool entryMisspelled(DocumentSpelling &spelling, int index, std::u16string_view sourceLine,
                     std::u16string_view destLine, bool &pending);

} // namespace verbalis
