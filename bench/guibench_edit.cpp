// One finished edit in the real main window on a 1,000,000-entry document (VERBALIS_BENCH_LINES),
// with the spell check (English) and the translation memory on: the edit's time from the end of
// the cell edit until its events are handled and painted, how often the status bar's counts are
// written per edit, and how many grid rows are painted per edit against the rows in view.
//
// Each edit puts into a row in view the translation of another entry with the same source
// text, whose words the check has judged already, so that no verdict comes after the edit and
// what is measured is the edit alone. The files, the settings and the memory live in a folder
// of the benchmark's own under $TMPDIR, removed at the end.
#include "app/window/MainFormUnit.h"
#include "app/window/SpellingSession.h"
#include "document/Document.h"
#include "document/LineList.h"
#include "grid/TStrGridW.h"
#include "support/BenchDialogs.h"
#include "support/BenchText.h"
#include "support/GuiBenchMain.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPaintEvent>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace verbalis;

namespace
{

using bench::BenchDialogs;

// A folder of the benchmark's own under $TMPDIR, removed when the program ends.
struct Folder {
    std::string path;
    Folder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/verbalis-edit-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            qFatal("cannot make a folder from %s: %s", pattern.c_str(), std::strerror(errno));
        path = pattern;
    }
    ~Folder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

// The source and a translation of every entry: the translations are other texts of the same
// kind, in the English dictionary's language by the header.
struct Files {
    Folder folder;
    int count = 0;
};

Files &files()
{
    static Files *files = [] {
        auto *f = new Files;
        const std::size_t count = std::max<std::size_t>(bench::benchLineCount(), 1000);
        const std::vector<std::u16string> lines = bench::languageFileLines(2 * count);
        f->count = int(count);
        LineList source(1252), dest(1252);
        for (std::size_t i = 0; i < count; ++i) {
            source.append(lines[i]);
            dest.append(i == 2 ? std::u16string(u"Aen-US") : lines[count + i]);
        }
        source.saveToFile(f->folder.file("English.kvl"));
        dest.saveToFile(f->folder.file("German.kvl"));
        return f;
    }();
    return *files;
}

// The grid rows each paint of the viewport covered.
class PaintedRows : public QObject
{
public:
    explicit PaintedRows(TStrGridW &grid) : m_grid(grid)
    {
        grid.viewport()->installEventFilter(this);
    }
    std::set<int> rows;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        for (const QRect &rect : static_cast<QPaintEvent *>(event)->region()) {
            // A grid line's pixel at either end is not a row painted.
            int first = m_grid.rowAt(rect.top() + 1);
            int last = m_grid.rowAt(rect.bottom() - 1);
            if (first < 0)
                first = 0;
            if (last < 0)
                last = m_grid.DataRowCount() - 1;
            for (int row = first; row <= last; ++row)
                rows.insert(row);
        }
        return false;
    }

private:
    TStrGridW &m_grid;
};

// Handles events for a while (the spell check's last verdicts, the panel's lookup).
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void OneFinishedEdit(benchmark::State &state)
{
    const std::filesystem::path folder = files().folder.path;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(folder / "config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(folder / "data")));
    auto dialogs = std::make_shared<BenchDialogs>();
    dialogs->destination = QString::fromStdString(files().folder.file("German.kvl"));
    auto form = std::make_unique<TMainForm>(
        MainFormOptions{QString::fromStdString(folder.string()), dialogs});
    form->resize(1000, 700);
    form->show();
    form->activateWindow();
    form->miOpenClick();
    QElapsedTimer waited;
    waited.start();
    while (!form->spelling().checkComplete() || !form->isActiveWindow()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (waited.elapsed() > 30 * 60 * 1000)
            qFatal("the spell check did not finish");
    }
    if (form->spelling().activeDictionary().empty())
        qFatal("the English dictionary is not installed");
    settle(500);

    TStrGridW &grid = *form->Grid;
    const Document &document = form->document();
    // For each row in view (past the header lines), another entry with the same source.
    const int firstRow = std::max(grid.rowAt(0), 10);
    const int lastRow = grid.rowAt(grid.viewport()->height() - 1);
    std::map<std::u16string_view, std::vector<int>> sameSource; // two entries of each at most
    for (int entry = 10; entry < document.sourceLines().count(); ++entry) {
        std::vector<int> &entries = sameSource[document.sourceLines().line(entry)];
        if (entries.size() < 2)
            entries.push_back(entry);
    }
    struct Edit {
        int row;
        QString texts[2];
    };
    std::vector<Edit> edits;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int entry = grid.CellInt(IndexColumn, row);
        int other = -1;
        for (int candidate : sameSource[document.sourceLines().line(entry)]) {
            if (candidate != entry &&
                document.destLines().line(candidate) != document.destLines().line(entry))
                other = candidate;
        }
        if (other < 0)
            continue;
        edits.push_back({row,
                         {grid.CellText(DestinationColumn, row),
                          QString::fromStdU16String(
                              std::u16string(document.destLines().line(other).substr(1)))}});
    }
    if (edits.empty())
        qFatal("no row in view has a source text that recurs");

    int progressShown = 0;
    QObject::connect(form.get(), &TMainForm::progressShown, [&] { ++progressShown; });
    PaintedRows painted(grid);
    double seconds = 0;
    std::size_t paintedRows = 0;
    int statusUpdates = 0, worstUpdates = 0;
    std::size_t worstRows = 0;
    std::size_t round = 0;
    for (auto _ : state) {
        // Not measured: the cell edit opened and the text typed.
        Edit &edit = edits[round % edits.size()];
        const QString &text = edit.texts[(round / edits.size() + 1) % 2];
        ++round;
        const QModelIndex cell = grid.model()->index(edit.row, DestinationColumn);
        grid.setCurrentIndex(cell);
        grid.setFocus();
        grid.edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor || !grid.IsEditing())
            qFatal("the cell editor did not open");
        editor->setText(text);
        QApplication::processEvents();
        QApplication::processEvents();
        painted.rows.clear();
        progressShown = 0;

        const auto start = std::chrono::steady_clock::now();
        grid.EndEdit();
        QApplication::processEvents();
        QApplication::processEvents();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (grid.CellText(DestinationColumn, edit.row) != text)
            qFatal("the edit was not stored");
        statusUpdates += progressShown;
        worstUpdates = std::max(worstUpdates, progressShown);
        paintedRows += painted.rows.size();
        worstRows = std::max(worstRows, painted.rows.size());
    }
    const double n = double(state.iterations());
    state.counters["entries"] = files().count;
    state.counters["edit_ms"] = 1000 * seconds / n;
    state.counters["status_updates_per_edit"] = statusUpdates / n;
    state.counters["status_updates_most"] = worstUpdates;
    state.counters["rows_painted_per_edit"] = double(paintedRows) / n;
    state.counters["rows_painted_most"] = double(worstRows);
    state.counters["rows_shown"] = lastRow - grid.rowAt(0) + 1;
    form.reset();
}

} // namespace

BENCHMARK(OneFinishedEdit)->Unit(benchmark::kMillisecond)->Iterations(40);

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    const int status = bench::runBenchmarks(argc, argv);
    delete &files(); // the folder goes
    return status;
}
