// "kvl check --spelling" on a 1,000,000-entry English→German translation made of real texts
// (Debian's catalogues and variations of them, tools/memory_corpus.py): what the spelling adds
// to "kvl check" on the same files, against Hunspell alone checking the translation's distinct
// words once. kvl runs as a process, as a user runs it.
//
// The corpus is kept in $XDG_CACHE_HOME/verbalis-bench/check-spelling (the script makes it again
// when the catalogues or the script change); the language files and kvl's own folders live in
// the run's folder under $TMPDIR, removed at the end. Timings on a shared machine are rough: each
// figure is the best of a few runs.
#include "document/LineBreaks.h"
#include "document/LineList.h"
#include "document/TranslationRules.h"
#include "exchange/Tmx.h"
#include "spelling/CheckedWords.h"
#include "spelling/Dictionaries.h"
#include "spelling/SpellChecker.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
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
        const std::string corpus = bench::cacheFolder("check-spelling");
        bench::runCommand("python3 '" VERBALIS_MEMORY_CORPUS "' --out '" + corpus + "' --sizes " +
                          std::to_string(count) + " >&2");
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
        f.source = bench::runPath("source.kvl");
        f.dest = bench::runPath("dest.kvl");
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

// The tool measured: this build's, or VERBALIS_BENCH_KVL (another build, e.g. an older one).
std::string kvlPath()
{
    const char *other = std::getenv("VERBALIS_BENCH_KVL");
    return other && *other ? other : VERBALIS_KVL;
}

// Runs kvl with its output thrown away and its user folders in the run's folder (no personal
// dictionary); returns the wall time. kvl check exits 1 when it finds problems.
double runKvl(const std::vector<std::string> &args)
{
    std::vector<std::string> all{kvlPath()};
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
    env.push_back("XDG_DATA_HOME=" + bench::runPath("data"));
    env.push_back("XDG_CONFIG_HOME=" + bench::runPath("config"));
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid;
    if (const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        error != 0) {
        errno = error;
        bench::failWithErrno("cannot start " + all[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = seconds(Clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        bench::fail(all[0] + " check failed (status " + std::to_string(status) + ")");
    return took;
}

Dictionary german()
{
    const std::optional<Dictionary> found =
        dictionaryFor("de_DE", installedDictionaries({"/usr/share/hunspell"}));
    if (!found)
        bench::fail("no de_DE dictionary in /usr/share/hunspell");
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

VERBALIS_BENCHMARK_MAIN()
