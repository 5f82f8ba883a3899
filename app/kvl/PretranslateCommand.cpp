// kvl pretranslate: the empty untranslated entries of a translation filled from the user's memory,
// or from the one --memory names.
#include "app/kvl/PretranslateCommand.h"

#include "app/kvl/KvlFiles.h"
#include "document/Error.h"
#include "document/IntegerText.h"
#include "document/LineList.h"
#include "memory/MemoryLanguages.h"
#include "memory/OpenMemory.h"
#include "memory/Pretranslation.h"
#include "memory/SqliteMemoryStore.h"

#include <ctime>
#include <iostream>

namespace verbalis
{

namespace
{

struct PretranslateArgs {
    int minScore = 100;
    LanguagePair languages; // the fallback when a file does not tell its language
    bool replaceUnstorable = false;
    std::string memory; // a file's path or a team memory's URL; empty for the user's memory
    std::vector<std::string> files;
    std::string error; // a usage error, when not empty
};

PretranslateArgs parseArgs(const std::vector<std::string> &args)
{
    PretranslateArgs parsed;
    for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
        std::string arg = args[i];
        std::string value;
        if (std::size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        } else if (pretranslateOptionValues(arg) == 1) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                break;
            }
            value = args[++i];
        }
        if (arg == "--min") {
            const std::optional<int> score = parseInteger(value);
            if (!score || *score < 0 || *score > 100)
                parsed.error = "--min is a score from 0 to 100, not \"" + value + "\"";
            else
                parsed.minScore = *score;
        } else if (arg == "--source-lang") {
            parsed.languages.source = value;
        } else if (arg == "--target-lang") {
            parsed.languages.target = value;
        } else if (arg == "--memory") {
            if (value.empty())
                parsed.error = "--memory needs a value";
            parsed.memory = value;
        } else if (arg == "--replace-unstorable") {
            parsed.replaceUnstorable = true;
        } else if (arg == "--format") {
            parsed.error = "pretranslate takes no --format";
        } else {
            parsed.files.push_back(arg);
        }
    }
    return parsed;
}

int usageError(const std::string &message, const char *usage)
{
    std::cerr << "kvl: " << message << "\n" << usage;
    return 2;
}

} // namespace

int pretranslateOptionValues(const std::string &option)
{
    const std::string name = option.substr(0, option.find('='));
    if (name == "--min" || name == "--source-lang" || name == "--target-lang" ||
        name == "--format" || name == "--memory")
        return name.size() == option.size() ? 1 : 0;
    return option == "--replace-unstorable" ? 0 : -1;
}

int pretranslateCommand(const std::vector<std::string> &args, int codePage, const char *usage)
{
    const PretranslateArgs parsed = parseArgs(args);
    if (!parsed.error.empty())
        return usageError(parsed.error, usage);
    if (parsed.files.size() != 3)
        return usageError("pretranslate takes a source, a destination and an output file", usage);
    const std::string &sourcePath = parsed.files[0];
    const std::string &destPath = parsed.files[1];

    LineList source(codePage), dest(codePage);
    loadLineFile(source, sourcePath);
    loadLineFile(dest, destPath);
    const LanguagePair languages =
        documentLanguages(source, sourcePath, dest, destPath, parsed.languages);
    if (languages.source.empty())
        return usageError("the source file does not tell its language; give --source-lang", usage);
    if (languages.target.empty())
        return usageError("the destination file does not tell its language; give --target-lang",
                          usage);

    const std::unique_ptr<MemoryStore> store =
        parsed.memory.empty() ? openUserMemory() : openMemory(parsed.memory);
    const PretranslationResult result =
        pretranslate(source, dest, *store, languages, parsed.minScore);
    dest.padTo(source.count());
    const std::size_t lossyBefore = dest.unmappableCount();
    for (const auto &[index, line] : result.lines)
        dest.replaceLine(index, line);

    if (!saveUnlessLossy(dest, lossyBefore, parsed.replaceUnstorable, parsed.files[2]))
        return 1;

    try {
        markUnitsUsed(*store, result.usedUnits, std::time(nullptr));
    } catch (const Error &error) {
        // The file is written; only the units' last-used dates are not.
        std::cerr << "kvl: " << error.text() << "\n";
    }
    if (result.withoutReviewMarker > 0)
        std::cerr << "kvl: " << result.withoutReviewMarker
                  << " entries with a match below 100 left empty: their source marker leaves "
                     "no marker for needing review\n";
    std::cout << "filled: " << result.lines.size() << " (exact: " << result.exact
              << ", needs review: " << result.needsReview << ")\n";
    return 0;
}

} // namespace verbalis
