// Replace All in the real main window: a word that one entry in ten holds, over 1,000,000
// entries, replaced without the preview being shown, and its undo; beside a Find over the same
// column that finds nothing, so that it reads every row.
#include "app/window/MainFormUnit.h"
#include "document/LineList.h"
#include "grid/TStrGridW.h"
#include "search/FindUnit.h"
#include "search/ReplaceUnit.h"
#include "support/BenchDialogs.h"
#include "support/BenchText.h"
#include "support/GuiBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

using namespace verbalis;

namespace
{

const QString word = QStringLiteral("Quorvantis");
constexpr int everyNth = 10;

// Replace All's preview is answered Yes, with the count of its entries noted.
class BenchDialogs : public bench::BenchDialogs
{
public:
    BenchDialogs() { messagesExpected = true; } // Find's "Nothing found!"
    bool replacePreview(QWidget *, const std::vector<ReplacePreviewEntry> &entries) override
    {
        previewed = entries.size();
        return true;
    }
    std::size_t previewed = 0;
};

struct Files {
    QTemporaryDir dir;
    int changed = 0;
};

// A source, and a translation in which every tenth entry holds the word.
Files &files()
{
    static Files *files = [] {
        auto *f = new Files;
        const std::vector<std::u16string> lines = bench::languageFileLines(bench::benchLineCount());
        LineList source(1252), dest(1252);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            source.append(lines[i]);
            if (i % everyNth == 5) {
                dest.append(lines[i] + u" " + word.toStdU16String());
                ++f->changed;
            } else {
                dest.append(lines[i]);
            }
        }
        source.saveToFile(f->dir.filePath("English.kvl").toStdString());
        dest.saveToFile(f->dir.filePath("German.kvl").toStdString());
        return f;
    }();
    return *files;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Find from the top in the Destination Language column alone, for a text no row holds; a new
// dialog each time, so that nothing is kept from the last search.
double timeFindScan(TMainForm &form)
{
    TFindForm find(&form.searchTarget(), &form);
    find.findChild<QCheckBox *>("cbComment")->setChecked(false);
    find.findChild<QCheckBox *>("cbSource")->setChecked(false);
    find.findChild<QLineEdit *>("edtPattern")->setText(QStringLiteral("Zyxwvutsr"));
    const auto start = std::chrono::steady_clock::now();
    find.btnFindClick();
    return secondsSince(start);
}

void ReplaceAllAndUndo(benchmark::State &state)
{
    auto dialogs = std::make_shared<BenchDialogs>();
    dialogs->destination = files().dir.filePath("German.kvl");
    auto form = std::make_unique<TMainForm>(MainFormOptions{files().dir.path(), dialogs});
    form->resize(1000, 700);
    form->show();
    form->miOpenClick();
    QApplication::processEvents();
    form->miReplace->trigger();
    auto *replace = form->findChild<TReplaceForm *>();
    replace->findChild<QLineEdit *>("edtFindWhat")->setText(word);
    replace->findChild<QLineEdit *>("edtReplaceWith")->setText(QStringLiteral("Xylophantis"));
    const std::string stepName = "replace in " + std::to_string(files().changed) + " lines";

    double replaced = 0, undone = 0, find = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        replace->btnReplaceAllClick();
        replaced += secondsSince(start);
        if (form->document().history().undoName() != stepName ||
            dialogs->previewed != std::size_t(files().changed))
            qFatal("Replace All did not replace in %d lines", files().changed);
        start = std::chrono::steady_clock::now();
        form->miUndoClick();
        undone += secondsSince(start);
        if (form->document().modified())
            qFatal("Undo did not take Replace All back");
        find += timeFindScan(*form);
    }
    const double n = double(state.iterations());
    state.counters["replace_ms"] = 1000 * replaced / n;
    state.counters["undo_ms"] = 1000 * undone / n;
    state.counters["find_ms"] = 1000 * find / n;
    state.counters["ratio_replace"] = replaced / find;
    state.counters["ratio_undo"] = undone / find;
}

} // namespace

BENCHMARK(ReplaceAllAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
