// The spelling part of kvl check.
#include "app/kvl/SpellingCheck.h"

#include "document/Error.h"
#include "document/LanguageTag.h"
#include "document/LineList.h"
#include "document/TranslationChecks.h"
#include "spelling/Dictionaries.h"
#include "spelling/PersonalDictionary.h"
#include "spelling/SpellingFlags.h"

#include <vector>

namespace verbalis
{

// Turns the check of a translation into text lines, with spelling as an optional second source of
// problems. openDocumentSpelling settles the language, finds an installed dictionary and builds
// the speller; writeProblems then takes that speller, or null for the checks alone. With a
// speller, the checks' lines are held back in one string and merged with the spelling results
// entry by entry; without one they are written as they come. Both paths end with the total.
std::unique_ptr<DocumentSpelling>
openDocumentSpelling(const LineList &dest, const std::string &destPath,
                     const std::string &dictionaryName,
                     std::unique_ptr<PersonalDictionary> &personal)
{
    // Index 2 exists only from three lines on; a shorter file hands over an empty view and leaves
    // the path to tell the language.
    const std::string language =
        !dictionaryName.empty()
            ? dictionaryName
            : destinationLanguage(dest.count() > 2 ? dest.line(2) : std::u16string_view(),
                                  destPath);
    if (language.empty())
        throw Error("The language of \"" + destPath +
                    "\" is unknown: neither header line 2 nor the file name names it. "
                    "Give one with --dictionary.");
    const std::optional<Dictionary> dictionary =
        dictionaryFor(language, installedDictionaries(dictionaryFolders()));
    if (!dictionary)
        throw Error("No dictionary for " + language);
    // The caller owns the personal dictionary and the speller gets a bare pointer, so personal
    // must outlive the returned object.
    personal = std::make_unique<PersonalDictionary>(personalDictionaryPath(dictionary->name));
    personal->load();
    return std::make_unique<DocumentSpelling>(*dictionary, personal.get());
}

namespace
{

void problemLine(std::string &out, int entry, std::string_view name, std::string_view detail)
{
    out += std::to_string(entry);
    out += '\t';
    out += name;
    out += '\t';
    out += detail;
    out += '\n';
}

// Writes out when it is large, so that its room is kept small.
void flushLarge(std::string &out, std::FILE *to)
{
    if (out.size() > (1 << 20)) {
        std::fwrite(out.data(), 1, out.size(), to);
        out.clear();
    }
}

} // namespace

long long writeProblems(const LineList &source, const LineList &dest, DocumentSpelling *spelling,
                        std::FILE *out)
{
    if (spelling)
        spelling->readWholeDocument(source, dest);
    // With spelling, each entry's check lines are kept until its spelling is known: the
    // dictionary works meanwhile.
    const int count = source.count();
    long long problems = 0;
    std::string checks;
    // checkEnds[i] is the offset in checks just past entry i's lines: entries of 30, 0 and 12
    // bytes give 30, 30, 42, so entry 1's slice is empty. Flushing checks while spelling is on
    // would break these offsets.
    std::vector<std::size_t> checkEnds;
    if (spelling)
        checkEnds.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        for (const Problem &problem : entryProblems(source.line(i), dest.line(i))) {
            problemLine(checks, i, translationCheck(problem.kind).name, problem.detail);
            ++problems;
        }
        if (spelling)
            checkEnds.push_back(checks.size());
        else
            flushLarge(checks, out);
    }
    if (!spelling) {
        checks += "problems: " + std::to_string(problems) + "\n";
        std::fwrite(checks.data(), 1, checks.size(), out);
        return problems;
    }
    SpellingFlags flags;
    MisspelledWords misspelled;
    spelling->judgeWholeDocument(dest, flags, &misspelled);
    std::string text;
    std::size_t begin = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t end = checkEnds[static_cast<std::size_t>(i)];
        text.append(checks, begin, end - begin);
        begin = end;
        if (flags.problem(i)) {
            // One line and one count per flagged entry, however many words are misspelled in it.
            problemLine(text, i, SpellingProblemName, misspelled.of(i));
            ++problems;
        }
        flushLarge(text, out);
    }
    text += "problems: " + std::to_string(problems) + "\n";
    std::fwrite(text.data(), 1, text.size(), out);
    return problems;
}

} // namespace verbalis
