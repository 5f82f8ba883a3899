// kvl memory: the translation memory from the command line: the user's, or the one --memory
// names (a file or a team memory's URL).
#include "app/kvl/MemoryCommands.h"

#include "app/kvl/KvlCommandLine.h"
#include "app/kvl/KvlFiles.h"
#include "document/AtomicFile.h"
#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/LanguageTag.h"
#include "document/LineList.h"
#include "document/TranslationRules.h"
#include "document/Utf8.h"
#include "exchange/Tmx.h"
#include "memory/AnyRegionMemory.h"
#include "memory/DocumentUnits.h"
#include "memory/MemoryLanguages.h"
#include "memory/MemorySuggestions.h"
#include "memory/OpenMemory.h"
#include "memory/ServingPairs.h"
#include "memory/SqliteMemoryStore.h"
#include "memory/UnitBatches.h"
#include "memory/UnitFile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>

namespace verbalis
{

namespace
{

std::int64_t now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Writes by length, so a zero byte in the text does not cut it short.
void print(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Has no line end, because memoryImport sets this text inside parentheses.
std::string addCountsText(const AddCounts &counts)
{
    return "added: " + std::to_string(counts.added) +
           ", updated: " + std::to_string(counts.updated);
}

// The memory file that option names when it is not there yet, which the command makes by opening
// it: removed again (with SQLite's files beside it) unless the command keeps it, saying so.
// Declared before the store, so that the store is closed first.
class MadeMemoryFile
{
public:
    MadeMemoryFile(const CommandArgs &args, Option option)
    {
        const std::string &named = args.value(option);
        if (args.has(option) && !isTeamMemory(named) && !std::filesystem::exists(named))
            m_path = named;
    }
    ~MadeMemoryFile()
    {
        if (m_path.empty() || m_kept)
            return;
        std::error_code ignored;
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(m_path + suffix, ignored);
    }
    MadeMemoryFile(const MadeMemoryFile &) = delete;
    MadeMemoryFile &operator=(const MadeMemoryFile &) = delete;

    void keep()
    {
        if (!m_path.empty() && !m_kept)
            std::cerr << "kvl: created memory file " << m_path << "\n";
        m_kept = true;
    }

private:
    std::string m_path;
    bool m_kept = false;
};

// The memory a command works on: the one --memory names, else the user's.
std::unique_ptr<MemoryStore> memoryOf(const CommandArgs &args, MissingMemory missing)
{
    return args.has(Option::Memory) ? openNamedMemory(args.value(Option::Memory), missing)
                                    : openUserMemory();
}

// A language option in the one spelling the memory compares.
std::optional<std::string> languageOption(const CommandArgs &args, Option option)
{
    if (!args.has(option))
        return std::nullopt;
    return canonicalLanguage(args.value(option));
}

// The pair of --source-lang and --target-lang, for a command that needs both.
} // namespace

void printLanguagesNote(MemoryStore &store, const LanguagePair &languages)
{
    if (const std::string note = languagesNote(languages, store.stats()); !note.empty())
        std::cerr << "kvl: " << note << "\n";
}

namespace
{

LanguagePair languagePair(const CommandArgs &args)
{
    return {*languageOption(args, Option::SourceLang), *languageOption(args, Option::TargetLang)};
}

// The text to look up, the operand; nullopt when it is not UTF-8.
std::optional<std::u16string> lookupText(const CommandArgs &args)
{
    std::u16string text;
    if (!appendUtf16(text, args.operands[0]))
        return std::nullopt;
    return text;
}

} // namespace

std::unique_ptr<MemoryStore> openNamedMemory(const std::string &urlOrPath, MissingMemory missing)
{
    if (isTeamMemory(urlOrPath) || std::filesystem::exists(urlOrPath))
        return openMemory(urlOrPath);
    if (missing == MissingMemory::Refuse)
        throw Error("The translation memory \"" + urlOrPath + "\" does not exist.");
    return openMemory(urlOrPath);
}

int memoryAdd(const CommandArgs &args)
{
    const int codePage = args.codePage;
    const std::string &sourcePath = args.operands[0];
    const std::string &destPath = args.operands[1];
    LineList source(codePage), dest(codePage);
    loadLineFile(source, sourcePath);
    loadLineFile(dest, destPath);
    const LanguagePair languages =
        documentLanguages(source, sourcePath, dest, destPath,
                          {languageOption(args, Option::SourceLang).value_or(""),
                           languageOption(args, Option::TargetLang).value_or("")});
    if (languages.source.empty())
        return failure("the source language is not known: neither header line 2 of " + sourcePath +
                       " nor its name tells it; give it with --source-lang");
    if (languages.target.empty())
        return failure("the target language is not known: neither header line 2 of " + destPath +
                       " nor its name tells it; give it with --target-lang");

    MadeMemoryFile made(args, Option::Memory);
    const std::unique_ptr<MemoryStore> opened = memoryOf(args, MissingMemory::Create);
    MemoryStore &store = *opened;
    const UnitOrigin origin{languages, unitFilePath(destPath), now()};
    const AddCounts counts = inTransaction(store, [&] {
        UnitBatches batches(store);
        const int entries = std::min(source.count(), dest.count());
        MemoryUnit unit;
        for (int i = FirstJudgedLine; i < entries; ++i)
            if (translatedUnit(source, dest, i, origin, unit))
                batches.add(unit);
        return batches.finish();
    });
    made.keep();
    print(addCountsText(counts) + "\n");
    return 0;
}

int memoryImport(const CommandArgs &args)
{
    MadeMemoryFile made(args, Option::Memory);
    const std::unique_ptr<MemoryStore> opened = memoryOf(args, MissingMemory::Create);
    MemoryStore &store = *opened;
    const std::string tmxPath = unitFilePath(args.operands[0]);
    // A transaction that loses a conflict with another program's reads the file again.
    TmxCounts read;
    const AddCounts counts = inTransaction(store, [&] {
        UnitBatches batches(store);
        read = readTmxFile(args.operands[0], [&](const MemoryUnit &unit) {
            MemoryUnit copy = unit;
            // A unit exported by Verbalis keeps the file it came from; any other came from
            // the TMX file, so that --file with its path takes the import out again.
            if (copy.file.empty())
                copy.file = tmxPath;
            copy.sourceLanguage = canonicalLanguage(unit.sourceLanguage);
            copy.targetLanguage = canonicalLanguage(unit.targetLanguage);
            batches.add(std::move(copy));
        });
        return batches.finish();
    });

    std::string out =
        "imported: " + std::to_string(read.units) + " units (" + addCountsText(counts) + ")\n";
    if (read.skippedInlineCodes > 0)
        out += "skipped: " + std::to_string(read.skippedInlineCodes) + " units with inline codes\n";
    if (read.skippedIncomplete > 0)
        out += "skipped: " + std::to_string(read.skippedIncomplete) +
               " units without a source text or a translation\n";
    print(out);
    if (read.units == 0 && read.skippedIncomplete > 0) {
        // Every unit skipped is a file read wrongly, not an empty one: say what it holds.
        std::string languages;
        for (const std::string &language : read.languagesSeen)
            languages += (languages.empty() ? "" : ", ") + language;
        // A memory file made for this import goes again with the failure.
        return failure(args.operands[0] + ": no unit imported: its segments are in " +
                       (languages.empty() ? std::string("no language the file names") : languages) +
                       ", and no unit had a segment in its source language and a translation");
    }
    made.keep();
    return 0;
}

int memoryExport(const CommandArgs &args)
{
    const std::unique_ptr<MemoryStore> opened = memoryOf(args, MissingMemory::Refuse);
    MemoryStore &store = *opened;
    const std::optional<std::string> sourceLanguage = languageOption(args, Option::SourceLang);
    const std::optional<std::string> targetLanguage = languageOption(args, Option::TargetLang);
    // The header names the source language when all units written share one.
    TmxHeader header;
    header.created = now();
    if (sourceLanguage) {
        header.sourceLanguage = *sourceLanguage;
    } else {
        std::set<std::string> sources;
        for (const PairCount &pair : store.stats())
            if (!targetLanguage || pair.languages.target == *targetLanguage)
                sources.insert(pair.languages.source);
        if (sources.size() == 1)
            header.sourceLanguage = *sources.begin();
    }

    AtomicFile out(args.operands[0]);
    TmxWriter writer(header, [&out](std::string_view bytes) { out.write(bytes); });
    long written = 0, unwritable = 0;
    store.forEachUnit(sourceLanguage, targetLanguage, [&](const MemoryUnit &unit) {
        ++(writer.write(unit) ? written : unwritable);
    });
    writer.finish();
    out.commit();

    std::string report = "exported: " + std::to_string(written) + " units\n";
    if (unwritable > 0)
        report +=
            "skipped: " + std::to_string(unwritable) + " units with characters XML cannot hold\n";
    print(report);
    return 0;
}

int memorySuggest(const CommandArgs &args)
{
    AnyRegionMemory store(memoryOf(args, MissingMemory::Refuse));
    const std::optional<std::u16string> text = lookupText(args);
    if (!text)
        return failure("the text to look up is not UTF-8");
    std::string out;
    const LanguagePair languages = languagePair(args);
    const std::vector<Suggestion> found = suggestions(store, languages, *text);
    for (const Suggestion &suggestion : found) {
        out += std::to_string(suggestion.score);
        out += '\t';
        appendEscapedText(out, suggestion.unit.source);
        out += '\t';
        appendEscapedText(out, suggestion.text);
        out += '\n';
    }
    out += "suggestions: " + std::to_string(found.size()) + "\n";
    print(out);
    if (found.empty())
        printLanguagesNote(store, languages);
    return 0;
}

int memorySearch(const CommandArgs &args)
{
    AnyRegionMemory store(memoryOf(args, MissingMemory::Refuse));
    const std::optional<std::u16string> text = lookupText(args);
    if (!text)
        return failure("the text to look up is not UTF-8");
    const LanguagePair languages = languagePair(args);
    const std::vector<MemoryUnit> found = store.concordance(languages, *text, ConcordanceLimit);
    std::string out;
    for (const MemoryUnit &unit : found) {
        appendEscapedText(out, unit.source);
        out += '\t';
        appendEscapedText(out, unit.translation);
        out += '\n';
    }
    out += "found: " + std::to_string(found.size()) + "\n";
    print(out);
    if (found.empty())
        printLanguagesNote(store, languages);
    return 0;
}

int memoryStats(const CommandArgs &args)
{
    const std::unique_ptr<MemoryStore> store = memoryOf(args, MissingMemory::Refuse);
    std::string out;
    std::size_t total = 0;
    for (const PairCount &pair : store->stats()) {
        out += pair.languages.source + '\t' + pair.languages.target + '\t' +
               std::to_string(pair.units) + '\n';
        total += pair.units;
    }
    out += "total: " + std::to_string(total) + "\n";
    print(out);
    return 0;
}

int memoryDelete(const CommandArgs &args)
{
    const std::unique_ptr<MemoryStore> opened = memoryOf(args, MissingMemory::Refuse);
    MemoryStore &store = *opened;
    const LanguagePair languages = languagePair(args);
    const std::optional<std::string> file = args.optional(Option::File);
    // The files are found and their units removed in one transaction, so that a file added
    // meanwhile by another program is either refused with the others or left alone.
    const std::size_t removed = inTransaction(store, [&]() -> std::size_t {
        if (!file)
            return store.remove(languages, std::nullopt);
        std::size_t count = 0;
        for (const std::string &named : unitFilesNamed(*file, store.files(languages)))
            count += store.remove(languages, named);
        return count;
    });
    print("deleted: " + std::to_string(removed) + "\n");
    return 0;
}

// Every unit of the memory --from names (of the languages asked) into store, 10,000 units to a
// transaction, with the progress on standard error. Units already in store are not added again.
int memoryCopy(const CommandArgs &args)
{
    if (args.has(Option::Memory))
        return usageError("memory copy takes no --memory: --from and --to name the memories");
    if (args.value(Option::From) == args.value(Option::To))
        return usageError("memory copy needs two different memories");
    const std::optional<std::string> sourceLanguage = languageOption(args, Option::SourceLang);
    const std::optional<std::string> targetLanguage = languageOption(args, Option::TargetLang);
    // A failure leaves the memories as they were, but for the batches committed.
    // The memory copied from first, so that a missing one creates no target.
    const std::unique_ptr<MemoryStore> from =
        openNamedMemory(args.value(Option::From), MissingMemory::Refuse);
    MadeMemoryFile made(args, Option::To);
    const std::unique_ptr<MemoryStore> to =
        openNamedMemory(args.value(Option::To), MissingMemory::Create);
    MemoryStore &store = *to;
    std::size_t total = 0;
    for (const PairCount &pair : from->stats())
        if ((!sourceLanguage || pair.languages.source == *sourceLanguage) &&
            (!targetLanguage || pair.languages.target == *targetLanguage))
            total += pair.units;

    std::vector<MemoryUnit> batch;
    batch.reserve(UnitBatches::Size);
    AddCounts counts;
    std::size_t copied = 0;
    const auto flush = [&] {
        if (batch.empty())
            return;
        counts += addCommitted(store, batch, ExistingUnits::Keep);
        made.keep(); // the batches committed stay, whatever fails later
        copied += batch.size();
        batch.clear();
        std::cerr << "kvl: copied " << copied << " of " << total << " units\n";
    };
    from->forEachUnit(sourceLanguage, targetLanguage, [&](const MemoryUnit &unit) {
        batch.push_back(unit);
        if (batch.size() == UnitBatches::Size)
            flush();
    });
    flush();
    made.keep();
    print("copied: " + std::to_string(copied) + " units (added: " + std::to_string(counts.added) +
          ", already there: " + std::to_string(counts.updated) + ")\n");
    return 0;
}

} // namespace verbalis
