// "kvl check --spelling" on a 1,000,000-entry English→German translation made of real texts
// (Debian's catalogues and variations of them, tools/memory_corpus.py): what the spelling adds
// to "kvl check" on the same files, against Hunspell alone checking the translation's distinct
// words once. kvl runs as a process, as a user runs it.
//
// The corpus is kept in $XDG_CACHE_HOME/verbalis-bench/check-spelling (the script makes it again
// when the catalogues or the script change); the language files and kvl's own folders live in a
// folder made under $TMPDIR, removed at the end. Timings on a shared machine are rough: each
// figure is the best of a few runs.
#include "document/LineBreaks.h"
#include "document/LineList.h"
#include "document/TranslationRules.h"
#include "exchange/Tmx.h"
#include "spelling/CheckedWords.h"
#include "spelling/Dictionaries.h"
#include "spelling/SpellChecker.h"
#include "support/BenchText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

extern char **environ;

using namespace verbalis;

namespace
{

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string &what)
{
    std::cerr << "bench_check_spelling: " << what << "\n";
    std::exit(2);
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The folder of this run under $TMPDIR, removed when the program ends.
struct WorkFolder {
    std::string path;
    WorkFolder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/verbalis-check-XXXXXX";
        if (!mkdtemp(pattern.data()))
            fail("cannot make a folder from " + pattern);
        path = pattern;
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const WorkFolder &work()
{
    static const WorkFolder folder;
    return folder;
}

std::string cacheFolder()
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    std::string base = cache && *cache ? cache : home && *home ? std::string(home) + "/.cache" : "";
    if (base.empty())
        return work().path + "/corpus";
    return base + "/verbalis-bench/check-spelling";
}

// The source and destination files: one unit of the corpus an entry after the ten header lines.
struct Files {
    std::string source, dest;
    int entries = 0;                           // besides the header lines
    std::vector<std::u16string> distinctWords; // as the checker gets them
};

const Files &files()
{
    static const Files made = [] {
        const std::size_t count = bench::benchLineCount();
        const std::string corpus = cacheFolder();
        std::error_code error;
        std::filesystem::create_directories(corpus, error);
        if (error)
            fail("cannot make " + corpus + ": " + error.message());
        const std::string command = "python3 '" VERBALIS_MEMORY_CORPUS "' --out '" + corpus +
                                    "' --sizes " + std::to_string(count) + " >&2";
        if (std::system(command.c_str()) != 0)
            fail(command + " failed");
        LineList source(1252), dest(1252);
        for (int i = 0; i < FirstJudgedLine; ++i) {
            source.append(u"A");
            dest.append(u"A");
        }
        readTmxFile(corpus + "/corpus-" + std::to_string(count) + ".tmx",
                    [&](const MemoryUnit &unit) {
                        // A line holds no break, nor the end of a text.
                        auto breaks = [](const std::u16string &text) {
                            return std::any_of(text.begin(), text.end(), endsLineOrText);
                        };
                        if (breaks(unit.source) || breaks(unit.translation))
                            return;
                        source.append(u"A" + unit.source);
                        dest.append(u"A" + unit.translation);
                    });
        Files f;
        f.source = work().path + "/source.kvl";
        f.dest = work().path + "/dest.kvl";
        f.entries = dest.count() - FirstJudgedLine;
        source.saveToFile(f.source);
        dest.saveToFile(f.dest);
        std::unordered_set<std::u16string> seen;
        for (int i = FirstJudgedLine; i < dest.count(); ++i) {
            const std::u16string_view text = visibleText(dest.line(i));
            for (const WordSpan span : checkedWords(text, visibleText(source.line(i)))) {
                std::u16string word = wordOf(text, span);
                if (seen.insert(word).second)
                    f.distinctWords.push_back(std::move(word));
            }
        }
        return f;
    }();
    return made;
}

// Runs kvl with its output thrown away and its user folders in the work folder (no personal
// dictionary); returns the wall time. kvl check exits 1 when it finds problems.
double runKvl(const std::vector<std::string> &args)
{
    std::vector<std::string> all{VERBALIS_KVL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("XDG_CONFIG_HOME=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("XDG_DATA_HOME=" + work().path + "/data");
    env.push_back("XDG_CONFIG_HOME=" + work().path + "/config");
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        fail(std::string("cannot start ") + VERBALIS_KVL);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = seconds(Clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        fail("kvl check failed");
    return took;
}

Dictionary german()
{
    const std::optional<Dictionary> found =
        dictionaryFor("de_DE", installedDictionaries({"/usr/share/hunspell"}));
    if (!found)
        fail("no de_DE dictionary in /usr/share/hunspell");
    return *found;
}

// Hunspell alone: every distinct word once, the dictionary already open.
double hunspellAlone(const std::vector<std::u16string> &words)
{
    std::unique_ptr<SpellChecker> checker = SpellChecker::open(german());
    const auto start = Clock::now();
    int wrong = 0;
    for (const std::u16string &word : words)
        wrong += !checker->isCorrect(word);
    benchmark::DoNotOptimize(wrong);
    return seconds(Clock::now() - start);
}

// All three in each round, so that they meet the same load; the best of each over the rounds.
void CheckSpellingRatio(benchmark::State &state)
{
    const Files &f = files();
    double plain = 1e9, spelled = 1e9, hunspell = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            plain = std::min(plain, runKvl({"check", f.source, f.dest}));
            spelled = std::min(spelled, runKvl({"check", "--spelling", "--dictionary", "de_DE",
                                                f.source, f.dest}));
            hunspell = std::min(hunspell, hunspellAlone(f.distinctWords));
        }
    }
    state.counters["entries"] = f.entries;
    state.counters["distinct_words"] = double(f.distinctWords.size());
    state.counters["check_s"] = plain;
    state.counters["check_spelling_s"] = spelled;
    state.counters["spelling_adds_s"] = spelled - plain;
    state.counters["hunspell_s"] = hunspell;
    state.counters["ratio"] = (spelled - plain) / hunspell;
}

} // namespace

BENCHMARK(CheckSpellingRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
