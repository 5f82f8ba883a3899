// kvl memory: the translation memory from the command line: the user's, or the one --memory
// names (a file or a team memory's URL).
#include "app/kvl/MemoryCommands.h"

#include "app/kvl/KvlFiles.h"
#include "document/AtomicFile.h"
#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/LanguageTag.h"
#include "document/LineList.h"
#include "document/TranslationRules.h"
#include "document/Utf8.h"
#include "exchange/Tmx.h"
#include "memory/DocumentUnits.h"
#include "memory/MemoryLanguages.h"
#include "memory/MemorySuggestions.h"
#include "memory/OpenMemory.h"
#include "memory/SqliteMemoryStore.h"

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

struct MemoryArgs {
    std::optional<std::string> sourceLanguage, targetLanguage, file; // languages canonical
    std::optional<std::string> memory, from, to; // a file's path or a team memory's URL
    std::vector<std::string> operands;
    std::string error; // a usage error, when not empty
};

MemoryArgs parseArgs(const std::vector<std::string> &args)
{
    MemoryArgs parsed;
    for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
        std::string arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            parsed.operands.push_back(arg);
            continue;
        }
        std::optional<std::string> value;
        if (std::size_t equals = arg.find('='); equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
        }
        std::optional<std::string> *option = arg == "--source-lang"   ? &parsed.sourceLanguage
                                             : arg == "--target-lang" ? &parsed.targetLanguage
                                             : arg == "--file"        ? &parsed.file
                                             : arg == "--memory"      ? &parsed.memory
                                             : arg == "--from"        ? &parsed.from
                                             : arg == "--to"          ? &parsed.to
                                                                      : nullptr;
        if (!option) {
            parsed.error = "kvl memory takes no option " + arg;
            break;
        }
        if (!value && i + 1 < args.size())
            value = args[++i];
        if (!value || value->empty()) {
            parsed.error = arg + " needs a value";
            break;
        }
        const bool language = option == &parsed.sourceLanguage || option == &parsed.targetLanguage;
        *option = language ? canonicalLanguage(*value) : *value;
    }
    return parsed;
}

int usageError(const std::string &message, const char *usage)
{
    std::cerr << "kvl: " << message << "\n" << usage;
    return 2;
}

int failure(const std::string &message)
{
    std::cerr << "kvl: " << message << "\n";
    return 1;
}

std::int64_t now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

void print(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Units handed to the store a batch at a time, so that what is held stays the same however
// many units there are.
class UnitBatches
{
public:
    static constexpr std::size_t Size = 10000;

    explicit UnitBatches(MemoryStore &store) : m_store(store) { m_units.reserve(Size); }

    void add(MemoryUnit unit)
    {
        m_units.push_back(std::move(unit));
        if (m_units.size() == Size)
            flush();
    }
    AddCounts finish()
    {
        flush();
        return m_counts;
    }

private:
    void flush()
    {
        if (m_units.empty())
            return;
        m_counts += m_store.add(m_units);
        m_units.clear();
    }

    MemoryStore &m_store;
    std::vector<MemoryUnit> m_units;
    AddCounts m_counts;
};

std::string addCountsText(const AddCounts &counts)
{
    return "added: " + std::to_string(counts.added) +
           ", updated: " + std::to_string(counts.updated);
}

int memoryAdd(MemoryStore &store, const MemoryArgs &args, int codePage)
{
    const std::string &sourcePath = args.operands[0];
    const std::string &destPath = args.operands[1];
    LineList source(codePage), dest(codePage);
    loadLineFile(source, sourcePath);
    loadLineFile(dest, destPath);
    const LanguagePair languages =
        documentLanguages(source, sourcePath, dest, destPath,
                          {args.sourceLanguage.value_or(""), args.targetLanguage.value_or("")});
    if (languages.source.empty())
        return failure("the source language is not known: neither header line 2 of " + sourcePath +
                       " nor its name tells it; give it with --source-lang");
    if (languages.target.empty())
        return failure("the target language is not known: neither header line 2 of " + destPath +
                       " nor its name tells it; give it with --target-lang");

    const UnitOrigin origin{languages, unitFileName(destPath), now()};
    MemoryTransaction transaction(store);
    UnitBatches batches(store);
    const int entries = std::min(source.count(), dest.count());
    MemoryUnit unit;
    for (int i = FirstJudgedLine; i < entries; ++i)
        if (translatedUnit(source, dest, i, origin, unit))
            batches.add(unit);
    const AddCounts counts = batches.finish();
    transaction.commit();
    print(addCountsText(counts) + "\n");
    return 0;
}

int memoryImport(MemoryStore &store, const MemoryArgs &args, int)
{
    MemoryTransaction transaction(store);
    UnitBatches batches(store);
    const TmxCounts read = readTmxFile(args.operands[0], [&batches](const MemoryUnit &unit) {
        MemoryUnit copy = unit;
        copy.sourceLanguage = canonicalLanguage(unit.sourceLanguage);
        copy.targetLanguage = canonicalLanguage(unit.targetLanguage);
        batches.add(std::move(copy));
    });
    const AddCounts counts = batches.finish();
    transaction.commit();

    std::string out =
        "imported: " + std::to_string(read.units) + " units (" + addCountsText(counts) + ")\n";
    if (read.skippedInlineCodes > 0)
        out += "skipped: " + std::to_string(read.skippedInlineCodes) + " units with inline codes\n";
    if (read.skippedIncomplete > 0)
        out += "skipped: " + std::to_string(read.skippedIncomplete) +
               " units without a source text or a translation\n";
    print(out);
    return 0;
}

int memoryExport(MemoryStore &store, const MemoryArgs &args, int)
{
    // The header names the source language when all units written share one.
    TmxHeader header;
    header.created = now();
    if (args.sourceLanguage) {
        header.sourceLanguage = *args.sourceLanguage;
    } else {
        std::set<std::string> sources;
        for (const PairCount &pair : store.stats())
            if (!args.targetLanguage || pair.languages.target == *args.targetLanguage)
                sources.insert(pair.languages.source);
        if (sources.size() == 1)
            header.sourceLanguage = *sources.begin();
    }

    AtomicFile out(args.operands[0]);
    TmxWriter writer(header, [&out](std::string_view bytes) { out.write(bytes); });
    long written = 0, unwritable = 0;
    store.forEachUnit(args.sourceLanguage, args.targetLanguage, [&](const MemoryUnit &unit) {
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

int memorySuggest(MemoryStore &store, const MemoryArgs &args, int)
{
    std::u16string text;
    if (!appendUtf16(text, args.operands[0]))
        return failure("the text to look up is not UTF-8");
    std::string out;
    const std::vector<Suggestion> found =
        suggestions(store, {*args.sourceLanguage, *args.targetLanguage}, text);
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
    return 0;
}

int memoryStats(MemoryStore &store, const MemoryArgs &, int)
{
    std::string out;
    std::size_t total = 0;
    for (const PairCount &pair : store.stats()) {
        out += pair.languages.source + '\t' + pair.languages.target + '\t' +
               std::to_string(pair.units) + '\n';
        total += pair.units;
    }
    out += "total: " + std::to_string(total) + "\n";
    print(out);
    return 0;
}

int memoryDelete(MemoryStore &store, const MemoryArgs &args, int)
{
    const std::size_t removed =
        store.remove({*args.sourceLanguage, *args.targetLanguage}, args.file);
    print("deleted: " + std::to_string(removed) + "\n");
    return 0;
}

// The memory named by a file's path or a team memory's URL; a file must be there already.
std::unique_ptr<MemoryStore> openExistingMemory(const std::string &urlOrPath)
{
    if (!isTeamMemory(urlOrPath) && !std::filesystem::exists(urlOrPath))
        throw Error("The translation memory \"" + urlOrPath + "\" does not exist.");
    return openMemory(urlOrPath);
}

// Every unit of the memory --from names (of the languages asked) into store, 10,000 units to a
// transaction, with the progress on standard error. Units already in store are not added again.
int memoryCopy(MemoryStore &store, const MemoryArgs &args, int)
{
    const std::unique_ptr<MemoryStore> from = openExistingMemory(*args.from);
    std::size_t total = 0;
    for (const PairCount &pair : from->stats())
        if ((!args.sourceLanguage || pair.languages.source == *args.sourceLanguage) &&
            (!args.targetLanguage || pair.languages.target == *args.targetLanguage))
            total += pair.units;

    std::vector<MemoryUnit> batch;
    batch.reserve(UnitBatches::Size);
    AddCounts counts;
    std::size_t copied = 0;
    const auto flush = [&] {
        if (batch.empty())
            return;
        counts += addCommitted(store, batch, ExistingUnits::Keep);
        copied += batch.size();
        batch.clear();
        std::cerr << "kvl: copied " << copied << " of " << total << " units\n";
    };
    from->forEachUnit(args.sourceLanguage, args.targetLanguage, [&](const MemoryUnit &unit) {
        batch.push_back(unit);
        if (batch.size() == UnitBatches::Size)
            flush();
    });
    flush();
    print("copied: " + std::to_string(copied) + " units (added: " + std::to_string(counts.added) +
          ", already there: " + std::to_string(counts.updated) + ")\n");
    return 0;
}

enum class Languages { None, Optional, Required };

struct Subcommand {
    const char *name;
    std::size_t operands;
    const char *operandsText; // for the usage error when their count is wrong
    Languages languages;
    bool takesFile;
    int (*run)(MemoryStore &, const MemoryArgs &, int codePage);
};

const Subcommand Subcommands[] = {
    {"add", 2, "a source and a destination file", Languages::Optional, false, memoryAdd},
    {"import", 1, "one TMX file", Languages::None, false, memoryImport},
    {"export", 1, "one output file", Languages::Optional, false, memoryExport},
    {"suggest", 1, "one text", Languages::Required, false, memorySuggest},
    {"stats", 0, "no file", Languages::None, false, memoryStats},
    {"delete", 0, "no file", Languages::Required, true, memoryDelete},
    {"copy", 0, "no file", Languages::Optional, false, memoryCopy},
};

} // namespace

int memoryOptionValues(const std::string &option)
{
    const std::string name = option.substr(0, option.find('='));
    if (name == "--file" || name == "--memory" || name == "--from" || name == "--to")
        return name.size() == option.size() ? 1 : 0;
    return -1;
}

int memoryCommand(const std::vector<std::string> &args, int codePage, const char *usage)
{
    if (args.empty())
        return usageError(
            "memory needs a command: add, import, export, suggest, stats, delete or copy", usage);
    const auto subcommand =
        std::find_if(std::begin(Subcommands), std::end(Subcommands),
                     [&args](const Subcommand &s) { return args.front() == s.name; });
    if (subcommand == std::end(Subcommands))
        return usageError("unknown memory command " + args.front(), usage);
    const std::string name = std::string("memory ") + subcommand->name;

    const MemoryArgs parsed = parseArgs({args.begin() + 1, args.end()});
    if (!parsed.error.empty())
        return usageError(parsed.error, usage);
    if (parsed.operands.size() != subcommand->operands)
        return usageError(name + " takes " + subcommand->operandsText, usage);
    const bool hasLanguage = parsed.sourceLanguage || parsed.targetLanguage;
    if (subcommand->languages == Languages::None && hasLanguage)
        return usageError(name + " takes no --source-lang or --target-lang", usage);
    if (subcommand->languages == Languages::Required &&
        !(parsed.sourceLanguage && parsed.targetLanguage))
        return usageError(name + " needs --source-lang and --target-lang", usage);
    if (parsed.file && !subcommand->takesFile)
        return usageError(name + " takes no --file", usage);

    const bool copy = subcommand->run == memoryCopy;
    if (copy && parsed.memory)
        return usageError(name + " takes no --memory: --from and --to name the memories", usage);
    if (copy && (!parsed.from || !parsed.to))
        return usageError(name + " needs --from and --to", usage);
    if (copy && *parsed.from == *parsed.to)
        return usageError(name + " needs two different memories", usage);
    if (!copy && (parsed.from || parsed.to))
        return usageError(name + " takes no --from or --to", usage);

    // Every command works on one memory, the user's unless named; a failure leaves it as it
    // was (copy keeps the batches it committed).
    const std::unique_ptr<MemoryStore> store = copy            ? openMemory(*parsed.to)
                                               : parsed.memory ? openMemory(*parsed.memory)
                                                               : openUserMemory();
    return subcommand->run(*store, parsed, codePage);
}

} // namespace verbalis
