// kvl pretranslate: the empty untranslated entries of a translation filled from the user's memory,
// or from the one --memory names.
#include "app/kvl/PretranslateCommand.h"

#include "app/kvl/KvlCommandLine.h"
#include "app/kvl/KvlFiles.h"
#include "app/kvl/MemoryCommands.h"
#include "document/Error.h"
#include "document/IntegerText.h"
#include "document/LineList.h"
#include "memory/AnyRegionMemory.h"
#include "memory/MemoryLanguages.h"
#include "memory/OpenMemory.h"
#include "memory/Pretranslation.h"
#include "memory/ProjectUnits.h"
#include "memory/SqliteMemoryStore.h"

#include <ctime>
#include <iostream>

namespace verbalis
{

// Fills the empty entries of a translation and writes the outcome to a third path. Both line files
// are loaded and their languages settled before the memory is opened, so a usage error never
// touches it; the lines pretranslate returns are then put into dest and saved once. Units are
// marked as used only after that save, so a refused one leaves their dates alone. The status is 2
// for a usage error, 1 for a refused save and 0 otherwise, even when nothing was filled or the
// marking failed.
int pretranslateCommand(const CommandArgs &args)
{
    PretranslationOptions options;
    options.minScore = args.has(Option::Min) ? *parseInteger(args.value(Option::Min)) : 100;
    options.reviewExact = args.has(Option::ReviewExact);
    const int codePage = args.codePage;
    const std::string &sourcePath = args.operands[0];
    const std::string &destPath = args.operands[1];
    const std::string &outPath = args.operands[2];
    // The output replaces its file whole: an input named again there would be lost.
    for (const std::string *input : {&sourcePath, &destPath})
        if (sameFile(outPath, *input))
            return usageError("the output " + outPath + " is the input file " + *input +
                              "; write the pre-translation to a file of its own");

    LineList source(codePage), dest(codePage);
    loadLineFile(source, sourcePath);
    loadLineFile(dest, destPath);
    // An option that was not given has an empty value here, which leaves that language to be found
    // from the file itself.
    const LanguagePair languages =
        documentLanguages(source, sourcePath, dest, destPath,
                          {args.value(Option::SourceLang), args.value(Option::TargetLang)});
    if (languages.source.empty())
        return usageError("the source file does not tell its language; give --source-lang");
    if (languages.target.empty())
        return usageError("the destination file does not tell its language; give --target-lang");

    // Refuse makes a mistyped --memory path an error instead of creating an empty memory that
    // could fill nothing.
    const std::unique_ptr<MemoryStore> store = std::make_unique<AnyRegionMemory>(
        args.has(Option::Memory)
            ? openNamedMemory(args.value(Option::Memory), MissingMemory::Refuse)
            : openUserMemory());
    options.projectFolder = projectFolderOf(destPath);
    const PretranslationResult result = pretranslate(source, dest, *store, languages, options);
    // A translation shorter than the source needs its missing lines first, since the result's
    // indexes may point past its end.
    dest.padTo(source.count());
    // Counted before the replacements, so that only characters coming from the memory can stop the
    // save: 3 before and 5 after count as 2.
    const std::size_t lossyBefore = dest.unmappableCount();
    for (const auto &[index, line] : result.lines)
        dest.replaceLine(index, line);

    if (!saveUnlessLossy(dest, lossyBefore, args.has(Option::ReplaceUnstorable), outPath))
        return 1;

    try {
        markUnitsUsed(*store, result.usedUnits, std::time(nullptr));
    } catch (...) {
        // The file is written; only the units' last-used dates are not.
        std::cerr << "kvl: " << exceptionText(std::current_exception()) << "\n";
    }
    if (result.withoutReviewMarker > 0)
        std::cerr << "kvl: " << result.withoutReviewMarker
                  << " entries with a match below 100 left empty: their source marker leaves "
                     "no marker for needing review\n";
    std::cout << "filled: " << result.lines.size() << " (exact: " << result.exact
              << ", needs review: " << result.needsReview;
    // A part of the needs-review number, not an addition to it: "exact: 3, needs review: 2, of
    // them exact: 1" is 5 filled.
    if (result.exactForReview > 0)
        std::cout << ", of them exact: " << result.exactForReview;
    std::cout << ")\n";
    if (result.lines.empty())
        printLanguagesNote(*store, languages);
    return 0;
}

} // namespace verbalis
