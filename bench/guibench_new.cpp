// The editor on a 1,000,000-entry document, each figure beside its floor: memory above the empty
// editor against the files' size, New against loading the files, Show Empty Lines against one
// pass over the lines, Find and Go to through the grid, FillGrid against a QTableWidget.
#include "app/window/MainFormUnit.h"
#include "document/CodePage.h"
#include "document/GridColumn.h"
#include "document/LineList.h"
#include "grid/TStrGridW.h"
#include "search/core/RowSearch.h"
#include "search/core/TextMatch.h"
#include "support/BenchDialogs.h"
#include "support/BenchText.h"
#include "support/GuiBenchMain.h"
#include "support/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <memory>

using namespace verbalis;

namespace
{

// Find's "Nothing found!" may be said.
struct BenchDialogs : bench::BenchDialogs {
    BenchDialogs() { messagesExpected = true; }
};

const std::u16string findNeedle = u"Quorvantis";

struct Files {
    QTemporaryDir dir;
    std::size_t utf16Bytes = 0; // of the three files
    std::vector<std::u16string> source, comment, dest;
};

std::size_t writeList(const std::vector<std::u16string> &lines, const QString &path)
{
    return bench::writeLanguageFile(lines, path.toStdString());
}

Files &files()
{
    static Files *files = [] {
        auto *f = new Files;
        const std::size_t count = bench::benchLineCount();
        f->source = bench::languageFileLines(count, u'A');
        f->comment = bench::languageFileLines(count, u'#');
        f->dest = bench::languageFileLines(count, u'A');
        f->dest.back() += u" " + findNeedle; // Find's only hit: the last row
        for (auto &line : f->comment)
            line.erase(0, 1); // a comment line has no marker
        f->utf16Bytes = writeList(f->source, f->dir.filePath("English.kvl")) +
                        writeList(f->comment, f->dir.filePath("English.comment")) +
                        writeList(f->dest, f->dir.filePath("German.kvl"));
        return f;
    }();
    return *files;
}

std::unique_ptr<TMainForm> makeForm(const std::shared_ptr<BenchDialogs> &dialogs)
{
    auto form = std::make_unique<TMainForm>(MainFormOptions{files().dir.path(), dialogs});
    form->resize(1000, 700);
    form->show();
    QApplication::processEvents();
    return form;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// New in the real window: load the source and comment files, pad, FillGrid, then paint.
double timeNew(TMainForm &form)
{
    auto start = std::chrono::steady_clock::now();
    form.miNewClick();
    form.grab();
    return secondsSince(start);
}

// The same rows in a QTableWidget with one item per cell, then painted.
double timeTableWidget()
{
    const Files &f = files();
    auto start = std::chrono::steady_clock::now();
    QTableWidget table(0, 4);
    table.resize(1000, 700);
    table.setRowCount(int(f.source.size()));
    for (int i = 0; i < int(f.source.size()); ++i) {
        table.setItem(i, 0, new QTableWidgetItem(QString::number(i)));
        table.setItem(i, 1, new QTableWidgetItem(QString::fromStdU16String(f.comment[i])));
        table.setItem(i, 2, new QTableWidgetItem(QString::fromStdU16String(f.source[i].substr(1))));
        table.setItem(i, 3, new QTableWidgetItem(QString()));
    }
    table.show();
    table.grab();
    return secondsSince(start);
}

void NewDocument(benchmark::State &state)
{
    auto dialogs = std::make_shared<BenchDialogs>();
    auto form = makeForm(dialogs);
    for (auto _ : state) {
        double seconds = timeNew(*form);
        state.SetIterationTime(seconds);
    }
    state.counters["rows"] = form->Grid->DataRowCount();
}

void TableWidgetFill(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(timeTableWidget());
}

// FillGrid and the first paint, ours against the QTableWidget, measured side by side.
void FillGridVersusTableWidget(benchmark::State &state)
{
    auto dialogs = std::make_shared<BenchDialogs>();
    auto form = makeForm(dialogs);
    double ours = 0, widget = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        form->FillGrid();
        form->grab();
        ours += secondsSince(start);
        widget += timeTableWidget();
    }
    state.counters["fillgrid_s"] = ours / double(state.iterations());
    state.counters["tablewidget_s"] = widget / double(state.iterations());
    state.counters["speedup"] = widget / ours;
}

// Resident memory the editor adds for a document above what the empty editor takes: New on the
// source and comment files, then Open of the destination file, against the UTF-16 size of the
// three files read.
void EditorMemory(benchmark::State &state)
{
    const Files &f = files();
    QTemporaryDir emptyFolder;
    writeList({}, emptyFolder.filePath("English.kvl"));
    double used = 0;
    for (auto _ : state) {
        auto dialogs = std::make_shared<BenchDialogs>();
        auto form = std::make_unique<TMainForm>(MainFormOptions{emptyFolder.path(), dialogs});
        form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
        form->grab();
        const double before = bench::residentBytes();
        form->document().setSourcePath(f.dir.filePath("English.kvl").toStdString());
        form->miNewClick();
        dialogs->destination = f.dir.filePath("German.kvl");
        form->miOpenClick();
        form->grab();
        used = bench::residentBytes() - before;
    }
    state.counters["bytes"] = used;
    state.counters["files_utf16"] = double(f.utf16Bytes);
    state.counters["ratio"] = used / double(f.utf16Bytes);
}

// Show Empty Lines on and off again, each way against one pass that builds a vector of ints
// from the source lines' lengths.
void ShowEmptyLinesVersusLengthPass(benchmark::State &state)
{
    auto dialogs = std::make_shared<BenchDialogs>();
    auto form = makeForm(dialogs);
    const LineList &source = form->document().sourceLines();
    double toggles = 0, passes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        form->ShowEmptyLinesClick();
        form->ShowEmptyLinesClick();
        toggles += secondsSince(start) / 2;

        start = std::chrono::steady_clock::now();
        std::vector<int> lengths;
        lengths.reserve(std::size_t(source.count()));
        for (int i = 0; i < source.count(); ++i)
            lengths.push_back(int(source.line(i).size()));
        benchmark::DoNotOptimize(lengths.data());
        passes += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["toggle_s"] = toggles / n;
    state.counters["length_pass_s"] = passes / n;
    state.counters["ratio"] = toggles / passes;
}

// New in the real window (load, pad, fill, first paint) against loading the two files alone.
void NewVersusLoadingTheFiles(benchmark::State &state)
{
    auto dialogs = std::make_shared<BenchDialogs>();
    auto form = makeForm(dialogs);
    const std::string source = files().dir.filePath("English.kvl").toStdString();
    const std::string comment = files().dir.filePath("English.comment").toStdString();
    double news = 0, loads = 0;
    for (auto _ : state) {
        news += timeNew(*form);
        const auto start = std::chrono::steady_clock::now();
        LineList sourceLines(1252), commentLines(1252);
        sourceLines.loadFromFile(source);
        commentLines.loadFromFile(comment);
        loads += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["new_s"] = news / n;
    state.counters["load_two_files_s"] = loads / n;
    state.counters["ratio"] = news / loads;
}

// The grid as Find reads it, through the window.
class WindowRows : public RowSource
{
public:
    explicit WindowRows(TMainForm &form) : m_form(form) {}
    int rowCount() override { return m_form.searchTarget().DataRowCount(); }
    std::u16string_view cellText(int column, int row) override
    {
        return m_form.searchTarget().CellText(column, row);
    }
    std::uint64_t rowRevision(int row) override { return m_form.searchTarget().RowRevision(row); }

private:
    TMainForm &m_form;
};

// Find through the window's grid, the hit in the last row, warm cache, against memmem over the
// same cells already folded; Go to the last line against reading every row's Index.
void FindAndGotoThroughTheGrid(benchmark::State &state)
{
    auto dialogs = std::make_shared<BenchDialogs>();
    dialogs->destination = files().dir.filePath("German.kvl");
    auto form = makeForm(dialogs);
    form->miOpenClick();
    const CodePage &codePage = form->AnsiCodePage();
    const FoldedPattern pattern(codePage, findNeedle);
    const int columns[] = {CommentColumn, SourceColumn, DestinationColumn};
    WindowRows rows(*form);
    RowSearch search;
    const int rowCount = form->searchTarget().DataRowCount();

    auto start = std::chrono::steady_clock::now();
    const int hit = search.findRow(rows, pattern, columns, 0);
    const double firstFind = secondsSince(start);
    if (hit != rowCount - 1)
        qFatal("the needle was found in row %d", hit);

    std::vector<std::string> folded;
    folded.reserve(std::size_t(rowCount) * 3);
    for (int row = 0; row < rowCount; ++row) {
        for (const int column : columns) {
            folded.emplace_back();
            appendFoldedForSearch(codePage, form->searchTarget().CellText(column, row),
                                  folded.back());
        }
    }

    double finds = 0, memmems = 0, gotos = 0, scans = 0;
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(search.findRow(rows, pattern, columns, 0));
        finds += secondsSince(start);

        start = std::chrono::steady_clock::now();
        const std::string &needle = pattern.folded();
        std::size_t found = 0;
        for (const std::string &cell : folded) {
            if (memmem(cell.data(), cell.size(), needle.data(), needle.size()))
                break;
            ++found;
        }
        benchmark::DoNotOptimize(found);
        memmems += secondsSince(start);

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(form->searchTarget().RowOfLine(rowCount - 1));
        gotos += secondsSince(start);

        start = std::chrono::steady_clock::now();
        int row = 0;
        while (row < rowCount && form->searchTarget().CellInt(IndexColumn, row) < rowCount - 1)
            ++row;
        benchmark::DoNotOptimize(row);
        scans += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["first_find_s"] = firstFind;
    state.counters["find_s"] = finds / n;
    state.counters["memmem_s"] = memmems / n;
    state.counters["find_ratio"] = finds / memmems;
    state.counters["goto_s"] = gotos / n;
    state.counters["index_scan_s"] = scans / n;
}

} // namespace

// Memory first, while the process has not yet held and freed other windows' memory.
BENCHMARK(EditorMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NewVersusLoadingTheFiles)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ShowEmptyLinesVersusLengthPass)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(FindAndGotoThroughTheGrid)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NewDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TableWidgetFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FillGridVersusTableWidget)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessAsked();
    QApplication application(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
