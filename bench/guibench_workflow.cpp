// The translator's moves on a 1,000,000-entry document in the real main window: Next
// Untranslated when the only untranslated entry is the last one, and Untranslated Only both
// ways, each beside a linear scan of the translation rules over all entries.
#include "app/window/MainFormUnit.h"
#include "document/LineList.h"
#include "document/TranslationRules.h"
#include "grid/TStrGridW.h"
#include "support/BenchDialogs.h"
#include "support/BenchText.h"
#include "support/GuiBenchMain.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace verbalis;

namespace
{

using bench::BenchDialogs;

// A source and a translation of every entry but the last.
struct Files {
    QTemporaryDir dir;
    int count = 0;
};

// The lambda runs at the first call only, so both benchmarks share one pair of files and the lines
// are generated and written once.
Files &files()
{
    static Files *files = [] {
        auto *f = new Files;
        const std::vector<std::u16string> lines = bench::languageFileLines(bench::benchLineCount());
        f->count = int(lines.size());
        LineList source(1252), dest(1252);
        for (const std::u16string &line : lines) {
            source.append(line);
            dest.append(line);
        }
        // Every other translation repeats its source text. Emptying the last one keeps the line
        // count, so entry i is still line i in both files.
        dest.replaceLine(dest.count() - 1, u"");
        source.saveToFile(f->dir.filePath("English.kvl").toStdString());
        dest.saveToFile(f->dir.filePath("German.kvl").toStdString());
        return f;
    }();
    return *files;
}

std::unique_ptr<TMainForm> makeForm()
{
    auto dialogs = std::make_shared<BenchDialogs>();
    // Set before miOpenClick, since openFile answers with whatever destination holds at that
    // moment.
    dialogs->destination = files().dir.filePath("German.kvl");
    auto form = std::make_unique<TMainForm>(MainFormOptions{files().dir.path(), dialogs});
    form->resize(1000, 700);
    form->show();
    form->miOpenClick();
    // Handles the events waiting after show and open, so that they do not fall into the first
    // measurement.
    QApplication::processEvents();
    return form;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The baseline: the translation rules asked of every entry.
double timeRulesScan(const Document &document)
{
    const auto start = std::chrono::steady_clock::now();
    int untranslated = 0;
    for (int i = 0; i < document.sourceLines().count(); ++i)
        untranslated +=
            isUntranslated(i, document.sourceLines().line(i), document.destLines().line(i));
    // Uses the count; without this the compiler could drop the loop and the scan would time
    // nothing.
    benchmark::DoNotOptimize(untranslated);
    return secondsSince(start);
}

void NextUntranslatedToTheLastEntry(benchmark::State &state)
{
    auto form = makeForm();
    TStrGridW *grid = form->Grid;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        // Back to row 0 before the clock starts: the previous iteration ended on the last row, and
        // a search from there would not cross the document.
        grid->setCurrentIndex(grid->model()->index(0, 3));
        const auto start = std::chrono::steady_clock::now();
        form->miNextUntranslatedClick();
        ours += secondsSince(start);
        if (grid->CurrentDataRow() != grid->DataRowCount() - 1)
            qFatal("Next Untranslated did not reach the last row");
        baseline += timeRulesScan(form->document());
    }
    state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
    state.counters["scan_ms"] = 1000 * baseline / double(state.iterations());
    // Both sums cover the same iterations, so their number cancels out: 0.2 s against 0.1 s gives
    // 2, twice the time of the scan.
    state.counters["ratio"] = ours / baseline;
}

// On: one row left; off: every row back.
void ToggleUntranslatedOnly(benchmark::State &state)
{
    auto form = makeForm();
    double on = 0, off = 0, baseline = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The click toggles, so the second one below brings the rows back and the next iteration
        // starts unfiltered again.
        form->miUntranslatedOnlyClick();
        on += secondsSince(start);
        // Checked between the two timings, so it counts in neither; the one row is the entry
        // emptied in files().
        if (form->Grid->DataRowCount() != 1)
            qFatal("Untranslated Only shows %d rows", form->Grid->DataRowCount());
        start = std::chrono::steady_clock::now();
        form->miUntranslatedOnlyClick();
        off += secondsSince(start);
        baseline += timeRulesScan(form->document());
    }
    state.counters["on_ms"] = 1000 * on / double(state.iterations());
    state.counters["off_ms"] = 1000 * off / double(state.iterations());
    state.counters["scan_ms"] = 1000 * baseline / double(state.iterations());
    state.counters["ratio_on"] = on / baseline;
    state.counters["ratio_off"] = off / baseline;
}

} // namespace

// The library's own time covers the whole loop, resets and scans included, so the counters hold
// the figures to compare. The fixed count spares trial runs, each of which would load the document
// again.
BENCHMARK(NextUntranslatedToTheLastEntry)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ToggleUntranslatedOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessAsked();
    // Has to outlive the forms, which the benchmarks make and destroy inside runBenchmarks.
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
