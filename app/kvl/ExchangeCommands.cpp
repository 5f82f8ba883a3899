// kvl export and kvl import: a translation to XLIFF or PO and back.
#include "app/kvl/ExchangeCommands.h"

#include "app/kvl/KvlCommandLine.h"
#include "app/kvl/KvlFiles.h"
#include "document/Document.h"
#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/LanguageTag.h"
#include "document/LineList.h"
#include "exchange/Exchange.h"

#include <ctime>
#include <iostream>
#include <optional>
#include <sys/stat.h>

namespace verbalis
{

namespace
{

// The file's last change in UTC, as PO-Revision-Date writes it.
std::string modificationDate(const std::string &path)
{
    struct stat status {
    };
    // When the file's status cannot be read, the current time stands in, so a date is always
    // produced.
    std::time_t when = ::stat(path.c_str(), &status) == 0 ? status.st_mtime : std::time(nullptr);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char buffer[32];
    // The offset is fixed text because utc is already in UTC. A result such as "2024-03-05
    // 14:07+0000" has 21 characters and fits the buffer with its terminator.
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M+0000", &utc);
    return buffer;
}

} // namespace

// Reads source, destination and optional comments with one code page, then writes the exchange
// file. Load errors of the first two are not caught here and end the command; only the comment
// file may fail to load.
int exportCommand(const CommandArgs &args)
{
    // Dereferenced without a test: the format must have been given and have passed the parser's
    // check before the command runs.
    const ExchangeFormat format = *exchangeFormatNamed(args.value(Option::Format));
    const std::string sourceLanguage = args.optional(Option::SourceLang).value_or("en");
    const std::string targetLanguage = args.optional(Option::TargetLang).value_or("x-unknown");
    for (const std::string *language : {&sourceLanguage, &targetLanguage}) {
        // Only XLIFF demands well-formed tags; for PO both language texts go on unchecked. The
        // defaults apply when an option is absent.
        if (format == ExchangeFormat::Xliff && !isLanguageTag(*language))
            return usageError("\"" + *language + "\" is not a language tag such as de or pt-BR");
    }
    const int codePage = args.codePage;
    const std::string &sourcePath = args.operands[0];
    const std::string &destPath = args.operands[1];

    LineList source(codePage), dest(codePage), comments(codePage);
    bool haveComments = true;
    loadLineFile(source, sourcePath);
    loadLineFile(dest, destPath);
    try {
        comments.loadFromFile(commentPathFor(sourcePath));
    } catch (const Error &) {
        haveComments = false; // no comment file: the units have no notes
    }

    ExportSettings settings;
    settings.format = format;
    settings.sourceName = fileNameOf(sourcePath);
    settings.destinationName = fileNameOf(destPath);
    settings.sourceLanguage = sourceLanguage;
    settings.targetLanguage = targetLanguage;
    settings.revisionDate = modificationDate(destPath);

    // A null comments pointer tells the exporter that there are no notes, as opposed to an empty
    // list.
    exportTranslationToFile({source, dest, haveComments ? &comments : nullptr}, settings,
                            args.operands[2]);
    return 0;
}

// Changes the destination lines in memory and saves them to the fourth operand, so DEST is
// replaced only if OUT names the same file.
int importCommand(const CommandArgs &args)
{
    const ExchangeFormat format = *exchangeFormatNamed(args.value(Option::Format));
    const int codePage = args.codePage;
    const std::string &exchangePath = args.operands[0];

    const ExchangeFile file(exchangePath);
    LineList source(codePage), dest(codePage);
    loadLineFile(source, args.operands[1]);
    loadLineFile(dest, args.operands[2]);

    // Must be counted before the import alters dest, so that saveUnlessLossy can compare the state
    // before with the one after.
    const std::size_t lossyBefore = dest.unmappableCount();
    std::vector<std::string> warnings;
    std::vector<SkippedUnit> skipped =
        importTranslation(format, file.view(), exchangePath, source, dest, &warnings);
    for (const std::string &warning : warnings)
        std::cerr << warning << '\n';
    // An id is the file's text: escaped, so that it can neither end its line nor reach the
    // terminal as a control sequence, and cut when long.
    std::string report;
    for (const SkippedUnit &unit : skipped) {
        appendShownText(report, unit.id);
        report += '\t';
        report += outcomeText(unit.outcome);
        report += '\n';
    }
    // Printed before saving, so the skipped units are listed even when the save is refused.
    std::cerr << report;

    if (!saveUnlessLossy(dest, lossyBefore, args.has(Option::ReplaceUnstorable), args.operands[3]))
        return 1;
    // Status 1 here does not mean that nothing was written: the save has succeeded, but at least
    // one unit was skipped.
    return skipped.empty() ? 0 : 1;
}

} // namespace verbalis
