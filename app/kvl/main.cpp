// kvl: language files from the command line — dump, resave, stats, check, export, import,
// pretranslate — and the translation memory.
#include "app/kvl/ExchangeCommands.h"
#include "app/kvl/KvlFiles.h"
#include "app/kvl/MemoryCommands.h"
#include "app/kvl/PretranslateCommand.h"
#include "app/kvl/SpellingCheck.h"
#include "document/CodePage.h"
#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/IntegerText.h"
#include "document/LineList.h"
#include "document/TranslationChecks.h"
#include "document/TranslationProgress.h"
#include "document/TranslationRules.h"
#include "document/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace verbalis;

namespace
{

const char *const Usage =
    "usage: kvl <command> [--code-page N] ARGS\n"
    "  kvl dump FILE            print every line of FILE with its index\n"
    "  kvl resave IN OUT        load IN and save it to OUT as the editor's Save does\n"
    "  kvl stats SOURCE DEST    count entries, entries with text, translated entries and\n"
    "                           problems\n"
    "  kvl check [--spelling [--dictionary D]] SOURCE DEST\n"
    "                           list the problems of each translation; exit status 1 when\n"
    "                           there are any; --spelling adds misspelled words, checked with\n"
    "                           the destination language's dictionary or D (such as de_DE)\n"
    "  kvl export --format xliff|po [--source-lang L] [--target-lang L] SOURCE DEST OUT\n"
    "                           write the translation as XLIFF 1.2 or gettext PO\n"
    "  kvl import --format xliff|po [--replace-unstorable] FILE SOURCE DEST OUT\n"
    "                           write DEST with the translations of FILE to OUT\n"
    "  kvl memory add [--source-lang L] [--target-lang L] SOURCE DEST\n"
    "                           add every translated entry to your translation memory; the\n"
    "                           options give the languages the files do not tell\n"
    "  kvl memory import FILE.tmx\n"
    "                           add the units of a TMX file to the memory\n"
    "  kvl memory export [--source-lang L] [--target-lang L] OUT.tmx\n"
    "                           write the memory's units (of those languages) as TMX 1.4b\n"
    "  kvl memory suggest --source-lang L --target-lang L TEXT\n"
    "                           list the memory's suggestions for TEXT, the best first\n"
    "  kvl memory stats         count the memory's units per language pair\n"
    "  kvl memory delete --source-lang L --target-lang L [--file NAME]\n"
    "                           remove the units of a language pair (only those from the\n"
    "                           file NAME)\n"
    "  kvl memory copy --from MEMORY --to MEMORY [--source-lang L] [--target-lang L]\n"
    "                           copy the units (of those languages) with their dates into\n"
    "                           another memory, leaving out those it holds already\n"
    "  --memory MEMORY          (with memory and pretranslate) use MEMORY instead of your own:\n"
    "                           a memory file's path, or a team memory's URL\n"
    "                           postgresql://HOST:PORT/DATABASE?sslmode=...\n"
    "  kvl pretranslate [--min N] [--source-lang L] [--target-lang L] [--memory MEMORY]\n"
    "                   [--replace-unstorable] SOURCE DEST OUT\n"
    "                           write DEST to OUT with its empty untranslated entries filled\n"
    "                           from the translation memory: a match of 100 as translated,\n"
    "                           one of N (default 100) or more as needing review\n"
    "  --code-page N            the ANSI code page for files without a byte-order mark\n"
    "                           (default: from the locale)\n";

int usageError(const std::string &message)
{
    std::cerr << "kvl: " << message << "\n" << Usage;
    return 2;
}

int dump(const std::vector<std::string> &args, int codePage)
{
    if (args.size() != 1)
        return usageError("dump takes one file");
    LineList lines(codePage);
    loadLineFile(lines, args[0]);
    std::string out;
    for (int i = 0; i < lines.count(); ++i) {
        out += std::to_string(i);
        out += '\t';
        appendEscapedText(out, lines.line(i));
        out += '\n';
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    if (lines.saveFormat() == SaveFormat::Utf16)
        out += "format: UTF-16";
    else
        out += "format: ANSI " + std::to_string(codePage);
    out += "\tlines: " + std::to_string(lines.count()) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int resave(const std::vector<std::string> &args, int codePage)
{
    if (args.size() != 2)
        return usageError("resave takes an input and an output file");
    LineList lines(codePage);
    loadLineFile(lines, args[0]);
    if (std::size_t lossy = lines.unmappableCount(); lossy > 0)
        std::cerr << "kvl: " << lossy << " characters cannot be stored in code page " << codePage
                  << " and are replaced.\n";
    lines.saveToFile(args[1]);
    return 0;
}

// The source and destination files as the editor pairs them: the destination padded to the
// source's length.
struct Pair {
    LineList source;
    LineList dest;
};

Pair loadPair(const std::vector<std::string> &args, int codePage)
{
    Pair pair{LineList(codePage), LineList(codePage)};
    loadLineFile(pair.source, args[0]);
    loadLineFile(pair.dest, args[1]);
    pair.dest.padTo(pair.source.count());
    return pair;
}

int stats(const std::vector<std::string> &args, int codePage)
{
    if (args.size() != 2)
        return usageError("stats takes a source and a destination file");
    const Pair pair = loadPair(args, codePage);

    // Counted as the editor's status bar counts them.
    TranslationProgress progress;
    progress.rebuild(pair.source, pair.dest);
    long long withText = 0;
    for (int i = 0; i < pair.source.count(); ++i)
        withText += hasText(pair.source.line(i));
    std::cout << "entries: " << pair.source.count() << "\n"
              << "with text: " << withText << "\n"
              << "translated: " << progress.translatedCount() << "\n"
              << "untranslated: " << progress.untranslatedCount() << "\n"
              << "problems: " << progress.problemCount() << "\n";
    return 0;
}

// --spelling and --dictionary, which only check takes.
struct SpellingOptions {
    bool spelling = false;
    std::string dictionary;
};

int check(const std::vector<std::string> &args, int codePage, const SpellingOptions &options)
{
    if (args.size() != 2)
        return usageError("check takes a source and a destination file");
    if (!options.dictionary.empty() && !options.spelling)
        return usageError("--dictionary needs --spelling");
    const Pair pair = loadPair(args, codePage);

    std::unique_ptr<PersonalDictionary> personal;
    std::unique_ptr<DocumentSpelling> spelling;
    if (options.spelling) {
        try {
            spelling = openDocumentSpelling(pair.dest, args[1], options.dictionary, personal);
        } catch (const Error &error) {
            std::cerr << "kvl: " << error.text() << "\n";
            return 2;
        }
    }
    const long long problems = writeProblems(pair.source, pair.dest, spelling.get(), stdout);
    return problems > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args;
    int codePage = 0;
    SpellingOptions spelling;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--spelling") {
            spelling.spelling = true;
            continue;
        }
        if (arg == "--dictionary" || arg.rfind("--dictionary=", 0) == 0) {
            if (arg == "--dictionary" && i + 1 >= argc)
                return usageError("--dictionary needs a dictionary such as de_DE");
            spelling.dictionary = arg == "--dictionary" ? argv[++i] : arg.substr(13);
            if (spelling.dictionary.empty())
                return usageError("--dictionary needs a dictionary such as de_DE");
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (arg == "--code-page" || arg.rfind("--code-page=", 0) == 0) {
            std::string value;
            if (arg == "--code-page") {
                if (i + 1 >= argc)
                    return usageError("--code-page needs a number");
                value = argv[++i];
            } else {
                value = arg.substr(12);
            }
            const auto number = parseInteger(value);
            if (!number)
                return usageError("--code-page needs a number, not \"" + value + "\"");
            codePage = *number;
            if (!CodePage::find(codePage))
                return usageError("code page " + value + " is not supported");
            continue;
        }
        if (int values = std::max({exchangeOptionValues(arg), memoryOptionValues(arg),
                                   pretranslateOptionValues(arg)});
            values >= 0) {
            args.push_back(arg); // export, import, memory and pretranslate read their own options
            if (values == 1 && i + 1 < argc)
                args.push_back(argv[++i]);
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-')
            return usageError("unknown option " + arg);
        args.push_back(arg);
    }
    if (args.empty())
        return usageError("no command given");
    if (codePage == 0)
        codePage = codePageFromEnvironment();

    const std::string command = args.front();
    args.erase(args.begin());
    if ((spelling.spelling || !spelling.dictionary.empty()) && command != "check")
        return usageError("--spelling and --dictionary go with check only");
    try {
        if (command == "dump")
            return dump(args, codePage);
        if (command == "resave")
            return resave(args, codePage);
        if (command == "stats")
            return stats(args, codePage);
        if (command == "check")
            return check(args, codePage, spelling);
        if (command == "export")
            return exportCommand(args, codePage, Usage);
        if (command == "import")
            return importCommand(args, codePage, Usage);
        if (command == "memory")
            return memoryCommand(args, codePage, Usage);
        if (command == "pretranslate")
            return pretranslateCommand(args, codePage, Usage);
    } catch (const Error &error) {
        std::cerr << error.text() << "\n";
        return 1;
    } catch (const std::exception &error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return usageError("unknown command " + command);
}
