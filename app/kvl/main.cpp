// kvl: language files from the command line — dump, resave, stats, check, export, import,
// pretranslate — and the translation memory; the table of every command and the usage text.
#include "app/kvl/ExchangeCommands.h"
#include "app/kvl/KvlCommandLine.h"
#include "app/kvl/KvlFiles.h"
#include "app/kvl/MemoryCommands.h"
#include "app/kvl/PretranslateCommand.h"
#include "app/kvl/SpellingCheck.h"
#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/LineList.h"
#include "document/TranslationChecks.h"
#include "document/TranslationProgress.h"
#include "document/TranslationRules.h"
#include "document/Utf8.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace verbalis;

// Maps command names to functions and holds the ones that dump, resave, count or check language
// files. main passes the arguments and the Commands table to runCommandLine; the functions in the
// table take a CommandArgs with operands, options and code page, and return the exit status. stats
// and check start from loadPair, which lines up the two files entry by entry, while dump and
// resave load one file each. The usage text is a separate literal, so a change to a row of the
// table has to be made here by hand too.
const char *const verbalis::KvlUsage =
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
    "  kvl memory search --source-lang L --target-lang L TEXT\n"
    "                           list the memory's units whose source text or translation\n"
    "                           holds TEXT, ignoring case, the newest first (at most 50)\n"
    "  kvl memory stats         count the memory's units per language pair\n"
    "  kvl memory delete --source-lang L --target-lang L [--file FILE]\n"
    "                           remove the units of a language pair (only those from FILE,\n"
    "                           a path, or a name that names one file)\n"
    "  kvl memory copy --from MEMORY --to MEMORY [--source-lang L] [--target-lang L]\n"
    "                           copy the units (of those languages) with their dates into\n"
    "                           another memory, leaving out those it holds already\n"
    "  kvl memory queue [--send | --drop URL]\n"
    "                           list the units kept for team memories that were away, per\n"
    "                           memory; send each memory's to it, or drop those of one\n"
    "  --memory MEMORY          (with memory and pretranslate) use MEMORY instead of your own:\n"
    "                           a memory file's path, or a team memory's URL\n"
    "                           postgresql://HOST:PORT/DATABASE?sslmode=...\n"
    "  kvl pretranslate [--min N] [--review-exact] [--source-lang L] [--target-lang L]\n"
    "                   [--memory MEMORY] [--replace-unstorable] SOURCE DEST OUT\n"
    "                           write DEST to OUT with its empty untranslated entries filled\n"
    "                           from the translation memory: a match of 100 as translated\n"
    "                           (as needing review when other matches of 100 translate it\n"
    "                           otherwise, or with --review-exact), one of N (default 100)\n"
    "                           or more as needing review\n"
    "  --code-page N            the ANSI code page for files without a byte-order mark\n"
    "                           (default: from the locale)\n"
    "  --                       end the options: what follows is a text or a file, even one\n"
    "                           that begins with -\n";

namespace
{

// Relies on its table row asking for one operand, as operands[0] is read without a test. Text
// gathers in one string and goes to stdout in large pieces, ending with a line that tells the save
// format and the line count.
int dump(const CommandArgs &args)
{
    const int codePage = args.codePage;
    LineList lines(codePage);
    loadLineFile(lines, args.operands[0]);
    std::string out;
    for (int i = 0; i < lines.count(); ++i) {
        out += std::to_string(i);
        out += '\t';
        appendEscapedText(out, lines.line(i));
        out += '\n';
        // Past 1,048,576 bytes the text is written and dropped, so the buffer stays near that size
        // plus one line however long the file is; the remainder goes out with the closing line
        // below.
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // Only the ANSI case names a code page. Three lines read with code page 1252 and saved as ANSI
    // end with "format: ANSI 1252", a tab and "lines: 3", after indexes 0 to 2.
    if (lines.saveFormat() == SaveFormat::Utf16)
        out += "format: UTF-16";
    else
        out += "format: ANSI " + std::to_string(codePage);
    out += "\tlines: " + std::to_string(lines.count()) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int resave(const CommandArgs &args)
{
    const int codePage = args.codePage;
    LineList lines(codePage);
    loadLineFile(lines, args.operands[0]);
    // Warns before the file is written, but does not stop the save: the status is still 0, so a
    // script learns of replaced characters only from stderr.
    if (std::size_t lossy = lines.unmappableCount(); lossy > 0)
        std::cerr << "kvl: " << lossy << " characters cannot be stored in code page " << codePage
                  << " and are replaced.\n";
    lines.saveToFile(args.operands[1]);
    return 0;
}

// The source and destination files as the editor pairs them: the destination padded to the
// source's length.
struct Pair {
    LineList source;
    LineList dest;
};

// Takes the operands with the source first and the destination second, and reads both with the
// same code page; swapped operands would pad the wrong file.
Pair loadPair(const std::vector<std::string> &args, int codePage)
{
    Pair pair{LineList(codePage), LineList(codePage)};
    loadLineFile(pair.source, args[0]);
    loadLineFile(pair.dest, args[1]);
    // Needs both files loaded, as it uses the source's final count. With 5 source lines and 3 in
    // the destination, the destination grows to 5, so loops up to source.count() can read
    // dest.line(4).
    pair.dest.padTo(pair.source.count());
    return pair;
}

// Mixes two origins: the entry and text counts come from the source alone, the other three from
// TranslationProgress. Problems found do not change the status, unlike in check.
int stats(const CommandArgs &args)
{
    const Pair pair = loadPair(args.operands, args.codePage);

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

// Exit status 0 means no problem was found, 1 at least one, and 2 a dictionary that could not be
// opened; an option mistake returns what usageError gives.
int check(const CommandArgs &args)
{
    // Tested before the files are loaded, so that a wrong pair of options is refused without
    // reading them.
    if (args.has(Option::Dictionary) && !args.has(Option::Spelling))
        return usageError("--dictionary needs --spelling");
    const Pair pair = loadPair(args.operands, args.codePage);

    // Declared before spelling so that it is destroyed after it: locals go in reverse order, and
    // spelling is built with a bare pointer to this dictionary.
    std::unique_ptr<PersonalDictionary> personal;
    std::unique_ptr<DocumentSpelling> spelling;
    // Without --spelling the pointer stays null, which makes writeProblems run the checks alone.
    if (args.has(Option::Spelling)) {
        try {
            // operands[1] is the destination path, which can name the language when the header
            // does not. An empty Dictionary value leaves that choice to openDocumentSpelling.
            spelling = openDocumentSpelling(pair.dest, args.operands[1],
                                            args.value(Option::Dictionary), personal);
        } catch (const Error &error) {
            // Caught here to give 2, as 1 would read as problems found. Nothing has gone to stdout
            // yet, so no partial list is left behind.
            std::cerr << "kvl: " << error.text() << "\n";
            return 2;
        }
    }
    const long long problems = writeProblems(pair.source, pair.dest, spelling.get(), stdout);
    // The count itself would not do as a status: POSIX keeps only its low eight bits, so 256
    // problems would read as 0.
    return problems > 0 ? 1 : 0;
}

using enum Option;

// Every command: its name, operands, the options it takes and needs, and what runs it.
const Command Commands[] = {
    {"dump", 1, "one file", {}, {}, dump},
    {"resave", 2, "an input and an output file", {}, {}, resave},
    {"stats", 2, "a source and a destination file", {}, {}, stats},
    {"check", 2, "a source and a destination file", {Spelling, Dictionary}, {}, check},
    {"export",
     3,
     "a source, a destination and an output file",
     {Format, SourceLang, TargetLang},
     {Format},
     exportCommand},
    {"import",
     4,
     "an exchange file, a source, a destination and an output file",
     {Format, ReplaceUnstorable},
     {Format},
     importCommand},
    {"memory add",
     2,
     "a source and a destination file",
     {Memory, SourceLang, TargetLang},
     {},
     memoryAdd},
    {"memory import", 1, "one TMX file", {Memory}, {}, memoryImport},
    {"memory export", 1, "one output file", {Memory, SourceLang, TargetLang}, {}, memoryExport},
    {"memory suggest",
     1,
     "one text",
     {Memory, SourceLang, TargetLang},
     {SourceLang, TargetLang},
     memorySuggest},
    {"memory search",
     1,
     "one text",
     {Memory, SourceLang, TargetLang},
     {SourceLang, TargetLang},
     memorySearch},
    {"memory stats", 0, "no file", {Memory}, {}, memoryStats},
    {"memory delete",
     0,
     "no file",
     {Memory, SourceLang, TargetLang, File},
     {SourceLang, TargetLang},
     memoryDelete},
    // --memory only to say that --from and --to name the memories.
    {"memory copy",
     0,
     "no file",
     {Memory, From, To, SourceLang, TargetLang},
     {From, To},
     memoryCopy},
    {"memory queue", 0, "no file", {Send, Drop}, {}, memoryQueue},
    {"pretranslate",
     3,
     "a source, a destination and an output file",
     {Min, ReviewExact, SourceLang, TargetLang, Memory, ReplaceUnstorable},
     {},
     pretranslateCommand},
};

} // namespace

int main(int argc, char **argv)
{
    // A new command needs a row in Commands but no change here.
    return runCommandLine(argc, argv, Commands);
}
