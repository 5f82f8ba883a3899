// Resident memory of the editor after start-up on a source and comment file, at 1,000 entries and
// at VERBALIS_BENCH_LINES (1,000,000), each in a fresh process: the difference between the two,
// per byte of the difference of the two files' UTF-16 text, is what the document costs above the
// empty editor.
#include "app/window/MainFormUnit.h"
#include "grid/TStrGridW.h"
#include "support/BenchText.h"
#include "support/GuiBenchMain.h"
#include "support/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace verbalis;

namespace
{

// Set in a child process: the folder to start the editor in.
constexpr char FolderVariable[] = "VERBALIS_STARTUP_MEMORY_FOLDER";

// A program folder with a source file and its comment file of count entries.
struct StartFolder {
    QTemporaryDir dir;
    std::size_t utf16Bytes = 0; // of the two files
};

std::unique_ptr<StartFolder> makeFolder(std::size_t count)
{
    auto folder = std::make_unique<StartFolder>();
    std::vector<std::u16string> comment = bench::languageFileLines(count, u'#');
    for (auto &line : comment)
        line.erase(0, 1); // a comment line has no marker
    folder->utf16Bytes =
        bench::writeLanguageFile(bench::languageFileLines(count, u'A'),
                                 folder->dir.filePath("English.kvl").toStdString()) +
        bench::writeLanguageFile(comment, folder->dir.filePath("English.comment").toStdString());
    return folder;
}

// The child: starts the editor in the folder (New on its source file), shows and paints it, and
// prints its resident bytes.
int startEditor(const QString &folder)
{
    auto form = std::make_unique<TMainForm>(MainFormOptions{folder, nullptr});
    form->resize(1000, 700);
    form->show();
    QApplication::processEvents();
    form->grab();
    std::printf("%.0f %d\n", bench::residentBytes(), form->Grid->DataRowCount());
    return 0;
}

// Resident bytes of a fresh process after start-up in folder.
double residentAfterStartUp(const StartFolder &folder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(FolderVariable, folder.dir.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the editor did not start");
    double resident = 0;
    int rows = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %d", &resident, &rows) != 2 ||
        rows == 0)
        qFatal("the editor showed no rows");
    return resident;
}

void StartUpMemory(benchmark::State &state)
{
    const auto small = makeFolder(1000);
    const auto large = makeFolder(bench::benchLineCount());
    double smallResident = 0, largeResident = 0;
    for (auto _ : state) {
        smallResident = residentAfterStartUp(*small);
        largeResident = residentAfterStartUp(*large);
    }
    const double textBytes = double(large->utf16Bytes) - double(small->utf16Bytes);
    state.counters["rss_1000"] = smallResident;
    state.counters["rss_large"] = largeResident;
    state.counters["files_utf16"] = double(large->utf16Bytes);
    state.counters["bytes_per_byte"] = (largeResident - smallResident) / textBytes;
}

} // namespace

BENCHMARK(StartUpMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessAsked();
    QApplication application(argc, argv);
    if (const QString folder = qEnvironmentVariable(FolderVariable); !folder.isEmpty())
        return startEditor(folder);
    return bench::runBenchmarks(argc, argv);
}
