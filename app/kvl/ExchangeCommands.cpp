// kvl export and kvl import: a translation to XLIFF or PO and back.
#include "app/kvl/ExchangeCommands.h"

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

struct ExchangeArgs {
    std::optional<ExchangeFormat> format;
    std::string sourceLanguage = "en";
    std::string targetLanguage = "x-unknown";
    bool replaceUnstorable = false;
    std::vector<std::string> files;
    std::string error; // a usage error, when not empty
};

ExchangeArgs parseArgs(const std::vector<std::string> &args)
{
    ExchangeArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        if (std::size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            hasValue = true;
        }
        if (exchangeOptionValues(arg) == 1 && !hasValue) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                return parsed;
            }
            value = args[++i];
        }
        if (arg == "--format") {
            parsed.format = exchangeFormatNamed(value);
            if (!parsed.format)
                parsed.error = "--format is xliff or po, not \"" + value + "\"";
        } else if (arg == "--source-lang") {
            parsed.sourceLanguage = value;
        } else if (arg == "--target-lang") {
            parsed.targetLanguage = value;
        } else if (arg == "--replace-unstorable") {
            parsed.replaceUnstorable = true;
        } else {
            parsed.files.push_back(arg);
        }
        if (!parsed.error.empty())
            return parsed;
    }
    if (!parsed.format)
        parsed.error = "--format xliff or --format po is needed";
    return parsed;
}

int usageError(const std::string &message, const char *usage)
{
    std::cerr << "kvl: " << message << "\n" << usage;
    return 2;
}

// The file's last change in UTC, as PO-Revision-Date writes it.
std::string modificationDate(const std::string &path)
{
    struct stat status {
    };
    std::time_t when = ::stat(path.c_str(), &status) == 0 ? status.st_mtime : std::time(nullptr);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M+0000", &utc);
    return buffer;
}

} // namespace

int exchangeOptionValues(const std::string &option)
{
    std::string name = option.substr(0, option.find('='));
    const bool inline_ = name.size() != option.size();
    if (name == "--format" || name == "--source-lang" || name == "--target-lang")
        return inline_ ? 0 : 1;
    if (option == "--replace-unstorable")
        return 0;
    return -1;
}

int exportCommand(const std::vector<std::string> &args, int codePage, const char *usage)
{
    ExchangeArgs parsed = parseArgs(args);
    if (!parsed.error.empty())
        return usageError(parsed.error, usage);
    if (parsed.files.size() != 3)
        return usageError("export takes a source, a destination and an output file", usage);
    for (const std::string *language : {&parsed.sourceLanguage, &parsed.targetLanguage}) {
        if (*parsed.format == ExchangeFormat::Xliff && !isLanguageTag(*language))
            return usageError("\"" + *language + "\" is not a language tag such as de or pt-BR",
                              usage);
    }
    const std::string &sourcePath = parsed.files[0];
    const std::string &destPath = parsed.files[1];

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
    settings.format = *parsed.format;
    settings.sourceName = fileNameOf(sourcePath);
    settings.destinationName = fileNameOf(destPath);
    settings.sourceLanguage = parsed.sourceLanguage;
    settings.targetLanguage = parsed.targetLanguage;
    settings.revisionDate = modificationDate(destPath);

    exportTranslationToFile({source, dest, haveComments ? &comments : nullptr}, settings,
                            parsed.files[2]);
    return 0;
}

int importCommand(const std::vector<std::string> &args, int codePage, const char *usage)
{
    ExchangeArgs parsed = parseArgs(args);
    if (!parsed.error.empty())
        return usageError(parsed.error, usage);
    if (parsed.files.size() != 4)
        return usageError("import takes an exchange file, a source, a destination and an output "
                          "file",
                          usage);
    const std::string &exchangePath = parsed.files[0];

    const ExchangeFile file(exchangePath);
    LineList source(codePage), dest(codePage);
    loadLineFile(source, parsed.files[1]);
    loadLineFile(dest, parsed.files[2]);

    const std::size_t lossyBefore = dest.unmappableCount();
    std::vector<std::string> warnings;
    std::vector<SkippedUnit> skipped =
        importTranslation(*parsed.format, file.view(), exchangePath, source, dest, &warnings);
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
    std::cerr << report;

    if (!saveUnlessLossy(dest, lossyBefore, parsed.replaceUnstorable, parsed.files[3]))
        return 1;
    return skipped.empty() ? 0 : 1;
}

} // namespace verbalis
