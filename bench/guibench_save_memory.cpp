// Saving a 1,000,000-entry document with one changed entry in the real main window, with the
// translation memory: the save's own time (what the translator waits for) and
// the time until the memory's worker, beside the window, which does not wait for it, has added
// the changed entry. The first save, which adds every entry, is made before the measured ones.
// The first save's add is measured too: its time, and the editor's resident memory before the
// save, at its peak during the add and after it (the peak is reset before the save, through
// /proc/self/clear_refs).
//
// The document holds the memory benchmarks' corpus of real texts (tools/memory_corpus.py, kept
// in $XDG_CACHE_HOME/verbalis-bench/memory/): one entry a unit, every tenth left untranslated,
// so that its first save adds 900,000 distinct units as a real document of that size would.
//
// The memory is a fresh file in a folder of the benchmark's own (XDG_DATA_HOME), as are the
// settings (XDG_CONFIG_HOME).
#include "app/window/MainFormUnit.h"
#include "app/window/MemorySession.h"
#include "document/Document.h"
#include "document/LineBreaks.h"
#include "document/LineList.h"
#include "exchange/Tmx.h"
#include "memory/SqliteMemoryStore.h"
#include "support/BenchDialogs.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"
#include "support/GuiBenchMain.h"
#include "support/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

using namespace verbalis;

namespace
{

using bench::BenchDialogs;

// The source and a translation of every entry, in a folder that also holds the memory and the
// settings.
struct Files {
    QTemporaryDir dir;
    int count = 0;
};

// text on one line, as an entry holds it.
std::u16string oneLine(std::u16string text)
{
    for (char16_t &unit : text)
        if (endsLineOrText(unit))
            unit = u' ';
    return text;
}

Files &files()
{
    static Files *files = [] {
        auto *f = new Files;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(f->dir.filePath("config")));
        const std::size_t count = bench::benchLineCount();
        const std::string corpus = bench::cacheFolder("memory");
        bench::runCommand("python3 '" VERBALIS_MEMORY_CORPUS "' --out '" + corpus + "' --sizes " +
                          std::to_string(std::max<std::size_t>(1, count / 10)) + "," +
                          std::to_string(count));
        LineList source(1252), dest(1252);
        for (int i = 0; i < 10; ++i) {
            const std::string header = "Aheader " + std::to_string(i);
            source.append(std::u16string(header.begin(), header.end()));
            dest.append(std::u16string(header.begin(), header.end()));
        }
        readTmxFile(
            corpus + "/corpus-" + std::to_string(count) + ".tmx", [&](const MemoryUnit &unit) {
                const bool untranslated = source.count() % 10 == 0;
                source.append(u"A" + oneLine(unit.source));
                dest.append(untranslated ? std::u16string() : u"A" + oneLine(unit.translation));
            });
        f->count = source.count();
        source.saveToFile(f->dir.filePath("English.kvl").toStdString());
        dest.saveToFile(f->dir.filePath("German.kvl").toStdString());
        return f;
    }();
    return *files;
}

// Starts VmHWM again from what is resident now.
void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts the adds the memory's worker has finished, from before the first save.
class AddCounter
{
public:
    explicit AddCounter(TMainForm &form)
    {
        QObject::connect(&form.memory(), &MemorySession::added, &m_loop, [this] {
            ++m_finished;
            m_loop.quit();
        });
    }
    // Runs the event loop until this many adds have finished.
    void waitFor(int finished)
    {
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout,
                         [] { qFatal("the memory's add did not finish"); });
        timeout.start(30 * 60 * 1000);
        while (m_finished < finished)
            m_loop.exec();
    }

private:
    QEventLoop m_loop;
    int m_finished = 0;
};

void SaveWithOneChangedEntry(benchmark::State &state)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(files().dir.filePath("data")));
    auto dialogs = std::make_shared<BenchDialogs>();
    dialogs->destination = files().dir.filePath("German.kvl");
    TMainForm form(MainFormOptions{files().dir.path(), dialogs});
    form.resize(1000, 700);
    form.show();
    form.miOpenClick();
    QApplication::processEvents();
    // The index of the document's own entries is made after Open, a slice at a time; what it
    // takes is Open's, not the save's.
    while (!form.memory().ownEntriesIndexed())
        QApplication::processEvents();
    AddCounter adds(form);

    // The first save hands every entry to the memory.
    constexpr double MB = 1024 * 1024;
    const double residentBefore = bench::residentBytes();
    resetPeakResident();
    auto start = std::chrono::steady_clock::now();
    form.miSaveClick();
    const double firstSave = secondsSince(start);
    start = std::chrono::steady_clock::now();
    adds.waitFor(1);
    const double firstAdd = secondsSince(start);
    const double residentPeak = bench::peakResidentBytes();
    const double residentAfter = bench::residentBytes();

    double save = 0, answer = 0;
    int round = 0;
    for (auto _ : state) {
        const int entry = 10 + (round * 7919) % (files().count - 10);
        const std::string number = std::to_string(round);
        form.document().setDestinationText(entry, u"Geändert " +
                                                      std::u16string(number.begin(), number.end()));
        ++round;
        start = std::chrono::steady_clock::now();
        form.miSaveClick();
        save += secondsSince(start);
        start = std::chrono::steady_clock::now();
        adds.waitFor(round + 1);
        answer += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["entries"] = files().count;
    state.counters["first_save_s"] = firstSave;
    state.counters["first_add_s"] = firstAdd;
    state.counters["rss_before_save_mb"] = residentBefore / MB;
    state.counters["rss_peak_add_mb"] = residentPeak / MB;
    state.counters["rss_after_add_mb"] = residentAfter / MB;
    state.counters["rss_growth_mb"] = (residentPeak - residentBefore) / MB;
    // What the translator waits for, and then the time until the window hears that the add is
    // done (the worker's share and the window's own events after a save).
    state.counters["save_ms"] = 1000 * save / n;
    state.counters["answer_ms"] = 1000 * answer / n;
    state.counters["total_ms"] = 1000 * (save + answer) / n;

    // The store's own share: the same adds on a connection of the benchmark's own.
    SqliteMemoryStore store(userMemoryPath());
    double own = 0;
    for (int i = 0; i < round; ++i) {
        const int entry = 10 + (i * 7919 + 13) % (files().count - 10);
        const std::string number = std::to_string(i);
        const MemoryUnit unit{"en",
                              "de",
                              std::u16string(form.document().sourceLines().line(entry).substr(1)),
                              u"Neu " + std::u16string(number.begin(), number.end()),
                              "German.kvl",
                              entry,
                              1,
                              1};
        start = std::chrono::steady_clock::now();
        MemoryTransaction transaction(store);
        store.add({unit});
        transaction.commit();
        own += secondsSince(start);
    }
    state.counters["store_add_ms"] = 1000 * own / n;
    // How many distinct units the first save's add made of the entries.
    std::size_t units = 0;
    for (const PairCount &pair : store.stats())
        units += pair.units;
    state.counters["memory_units"] = double(units);
    state.counters["store_share_pct"] = 100 * own / save;
}

} // namespace

BENCHMARK(SaveWithOneChangedEntry)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    // BenchFolder's main: a failure to make the corpus is said, the run's folder removed.
    int (*run)(int, char **) = bench::runBenchmarks;
    return run(argc, argv);
}
