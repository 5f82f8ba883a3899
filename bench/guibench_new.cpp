// New on a 1,000,000-entry document in the real main window (load, pad, FillGrid, first paint);
// FillGrid beside the same rows put into a QTableWidget with one item per cell; the editor's
// memory.
#include "app/MainFormUnit.h"
#include "document/LineList.h"
#include "grid/TStrGridW.h"
#include "support/BenchText.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <memory>

using namespace verbalis;

namespace
{

// Answers Open with the destination file; nothing else is ever asked.
class BenchDialogs : public MainFormDialogs
{
public:
    QString destination;
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    void message(QWidget *, const QString &, const QString &) override {}
    void error(QWidget *, const QString &, const QString &text) override
    {
        qFatal("unexpected error: %s", qPrintable(text));
    }
    std::optional<QString> openFile(QWidget *, const QString &, const QString &) override
    {
        return destination;
    }
    std::optional<QString> saveFile(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<QFont> font(QWidget *, const QFont &) override { return std::nullopt; }
};

struct Files {
    QTemporaryDir dir;
    std::size_t utf16Bytes = 0; // of the three files
    std::vector<std::u16string> source, comment, dest;
};

std::size_t writeList(const std::vector<std::u16string> &lines, const QString &path)
{
    LineList list(1252);
    for (const auto &line : lines)
        list.append(line);
    list.saveToFile(path.toStdString());
    return list.toBytes().size();
}

Files &files()
{
    static Files *files = [] {
        auto *f = new Files;
        const std::size_t count = bench::benchLineCount();
        f->source = bench::languageFileLines(count, u'A');
        f->comment = bench::languageFileLines(count, u'#');
        f->dest = bench::languageFileLines(count, u'A');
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

double residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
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

// Resident memory the editor adds for the document (New, then Open of the destination file),
// against the UTF-16 size of the three files.
void EditorMemory(benchmark::State &state)
{
    files();
    double used = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        auto dialogs = std::make_shared<BenchDialogs>();
        dialogs->destination = files().dir.filePath("German.kvl");
        auto form = makeForm(dialogs);
        form->miOpenClick();
        form->grab();
        used = residentBytes() - before;
    }
    state.counters["bytes"] = used;
    state.counters["files_utf16"] = double(files().utf16Bytes);
    state.counters["ratio"] = used / double(files().utf16Bytes);
}

} // namespace

// Memory first, while the process has not yet held and freed other windows' memory.
BENCHMARK(EditorMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(NewDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TableWidgetFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FillGridVersusTableWidget)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
