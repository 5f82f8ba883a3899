// Spelling: the background check of a 1,000,000-entry German translation against Hunspell alone
// checking the same distinct words once, the memory of the verdicts kept, and the check of one
// typed 200-character line.
#include "document/LineList.h"
#include "document/TranslationRules.h"
#include "document/Utf8.h"
#include "spelling/CheckedWords.h"
#include "spelling/Dictionaries.h"
#include "spelling/DocumentSpelling.h"
#include "spelling/SpellChecker.h"
#include "spelling/SpellingFlags.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"
#include "support/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <unordered_set>

using namespace verbalis;

namespace
{

Dictionary german()
{
    return dictionaryFor("de_DE", installedDictionaries({"/usr/share/hunspell"})).value();
}

// The words of the German dictionary without their affix flags: the stems a translation uses,
// in the dictionary's order.
std::vector<std::u16string> germanWords()
{
    std::ifstream in(german().dicPath);
    std::string line;
    std::getline(in, line); // the count
    std::vector<std::u16string> words;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '\t' || line[0] == '#')
            continue;
        std::u16string word;
        if (appendUtf16(word, line.substr(0, line.find('/'))))
            words.push_back(std::move(word));
    }
    return words;
}

// A translation as a large program's German file holds it: entries of three to eight words drawn
// from the dictionary's stems with a Zipf-like spread (a few words very often, most rarely),
// one word in fifty with two letters swapped, and now and then a placeholder or an accelerator.
struct Document {
    LineList source{1252};
    LineList dest{1252};
};

const Document &document()
{
    static const Document doc = [] {
        Document d;
        const std::vector<std::u16string> words = germanWords();
        std::mt19937 random(42);
        const std::size_t count = bench::benchLineCount();
        auto pick = [&]() -> std::u16string {
            // Zipf-like: rank = vocabulary^u for u uniform in [0, 1).
            const double u = std::uniform_real_distribution<double>(0, 1)(random);
            std::u16string word =
                words[static_cast<std::size_t>(std::pow(double(words.size()), u)) - 1];
            if (random() % 50 == 0 && word.size() > 3)
                std::swap(word[1], word[2]);
            return word;
        };
        for (std::size_t i = 0; i < count; ++i) {
            std::u16string line = u"A";
            for (unsigned n = 3 + random() % 6; n > 0; --n) {
                if (line.size() > 1)
                    line += u' ';
                line += random() % 40 == 0 ? u"&" + pick() : pick();
            }
            if (random() % 10 == 0)
                line += u" %1";
            d.source.append(u"AEntry " + std::u16string(1, u'a' + i % 26));
            d.dest.append(line);
        }
        return d;
    }();
    return doc;
}

// The distinct words of the document as the checker gets them.
std::vector<std::u16string> distinctWords(const Document &doc)
{
    std::unordered_set<std::u16string> seen;
    std::vector<std::u16string> words;
    for (int i = FirstJudgedLine; i < doc.dest.count(); ++i) {
        const std::u16string_view text = visibleText(doc.dest.line(i));
        for (const WordSpan span : checkedWords(text, visibleText(doc.source.line(i)))) {
            std::u16string word = wordOf(text, span);
            if (seen.insert(word).second)
                words.push_back(std::move(word));
        }
    }
    return words;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// CPU time of the whole process (every thread) in seconds: on a busy machine the wall clock
// says more about the other processes than about the pass.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The whole pass in slices of 2,000 entries, as the window runs it between events.
void runPass(DocumentSpelling &spelling, const Document &doc, SpellingFlags &flags)
{
    spelling.checkDocument(0, 40);
    for (;;) {
        const DocumentSpelling::Pass pass = spelling.continueCheck(doc.source, doc.dest, flags);
        if (pass == DocumentSpelling::Pass::Done)
            return;
        if (pass == DocumentSpelling::Pass::Waiting)
            spelling.waitForVerdicts();
    }
}

// Both in one run: Hunspell alone over the distinct words (found beforehand, not timed), and the
// background pass from a fresh start, dictionary already open.
void BackgroundCheckRatio(benchmark::State &state)
{
    const Document &doc = document();
    const std::vector<std::u16string> words = distinctWords(doc);
    double hunspell = 0, pass = 0, hunspellCpu = 0, passCpu = 0, perWord = 0, residentPerWord = 0;
    int misspelled = 0;
    for (auto _ : state) {
        {
            std::unique_ptr<SpellChecker> checker = SpellChecker::open(german());
            const auto t0 = std::chrono::steady_clock::now();
            const double cpu0 = processCpuSeconds();
            int wrong = 0;
            for (const std::u16string &word : words)
                wrong += !checker->isCorrect(word);
            hunspell += seconds(std::chrono::steady_clock::now() - t0);
            hunspellCpu += processCpuSeconds() - cpu0;
            benchmark::DoNotOptimize(wrong);
        }
        SpellingFlags flags;
        DocumentSpelling spelling(german(), nullptr);
        const double before = bench::residentBytes();
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = processCpuSeconds();
        runPass(spelling, doc, flags);
        pass += seconds(std::chrono::steady_clock::now() - t0);
        passCpu += processCpuSeconds() - cpu0;
        perWord = double(spelling.cacheBytes()) / double(spelling.distinctWords());
        residentPerWord = (bench::residentBytes() - before) / double(spelling.distinctWords());
        misspelled = flags.flaggedCount();
    }
    const double n = double(state.iterations());
    state.counters["distinct_words"] = double(words.size());
    state.counters["hunspell_s"] = hunspell / n;
    state.counters["pass_s"] = pass / n;
    state.counters["ratio"] = pass / hunspell;
    // Both threads of the pass together against Hunspell alone.
    state.counters["cpu_ratio"] = passCpu / hunspellCpu;
    state.counters["cache_bytes_per_word"] = perWord;
    state.counters["resident_bytes_per_word"] = residentPerWord;
    state.counters["misspelled_entries"] = misspelled;
}

// A 200-character line typed into the cell editor, checked at every change: its words are known
// (the document was checked), and each call also queues what is new.
void TypedLineCheck(benchmark::State &state)
{
    DocumentSpelling spelling(german(), nullptr);
    const std::u16string line =
        u"Die Datei „%1“ konnte nicht gespeichert werden, weil der Datenträger voll ist. "
        u"Bitte wählen Sie einen anderen Speicherort oder &löschen Sie nicht mehr benötigte "
        u"Dateien und versuchen Sie es erneut.";
    spelling.misspelled(line, u"");
    spelling.waitForVerdicts();
    std::size_t length = 0;
    for (auto _ : state) {
        // A different last word each time: the new one is queued, never waited for.
        std::u16string typed = line.substr(0, 200 - 6);
        typed += u" Wort";
        typed += static_cast<char16_t>(u'a' + length++ % 26);
        benchmark::DoNotOptimize(spelling.misspelled(typed, u"").size());
    }
    state.counters["chars"] = 200;
}

} // namespace

BENCHMARK(BackgroundCheckRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TypedLineCheck)->Unit(benchmark::kMicrosecond);

VERBALIS_BENCHMARK_MAIN()
