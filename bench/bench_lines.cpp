// Loading and saving a 1,000,000-line language file, beside plain reads and writes of the same
// bytes, and the memory a loaded list takes.
#include "document/AtomicFile.h"
#include "document/CodePage.h"
#include "document/LineList.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace verbalis;

namespace
{

struct Corpus {
    std::string path;  // the file on disk
    std::string bytes; // its content
    std::size_t lines = 0;
    std::size_t textUnits = 0;
};

const Corpus &corpus()
{
    static const Corpus corpus = [] {
        Corpus c;
        LineList list(1252);
        for (const std::u16string &line : bench::languageFileLines(bench::benchLineCount()))
            list.append(line);
        c.lines = std::size_t(list.count());
        for (int i = 0; i < list.count(); ++i)
            c.textUnits += list.line(i).size();
        c.bytes = list.toBytes();
        c.path = bench::runPath("lines.kvl");
        list.saveToFile(c.path);
        return c;
    }();
    return corpus;
}

std::string readAll(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        bench::failWithErrno("cannot open " + path);
    const off_t size = lseek(fd, 0, SEEK_END);
    std::string bytes(std::size_t(std::max<off_t>(size, 0)), '\0');
    const ssize_t read = pread(fd, bytes.data(), bytes.size(), 0);
    const int error = errno;
    close(fd);
    if (size < 0 || read != ssize_t(bytes.size())) {
        errno = error;
        bench::failWithErrno("cannot read " + path);
    }
    return bytes;
}

// The baseline of a load: read the bytes and copy them into one string per line.
std::vector<std::u16string> readAndSplit(const std::string &path)
{
    std::string bytes = readAll(path);
    const char16_t *units = reinterpret_cast<const char16_t *>(bytes.data()) + 1;
    const std::size_t count = bytes.size() / 2 - 1;
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (units[i] == u'\u2028') {
            lines.emplace_back(units + start, i - start);
            start = i + 1;
        }
    }
    lines.emplace_back(units + start, count - start);
    return lines;
}

// The baseline of a save: one write call, flushed to disk as a save is.
void writeOnce(const std::string &path, const std::string &bytes, bool flush)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        bench::failWithErrno("cannot make " + path);
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) &&
                         (!flush || fsync(fd) == 0);
    const int error = errno;
    close(fd);
    if (!written) {
        errno = error;
        bench::failWithErrno("cannot write " + path);
    }
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void Load(benchmark::State &state)
{
    const Corpus &c = corpus();
    for (auto _ : state) {
        LineList list(1252);
        list.loadFromFile(c.path);
        benchmark::DoNotOptimize(list.count());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * c.bytes.size()));
}

void BaselineReadAndSplit(benchmark::State &state)
{
    const Corpus &c = corpus();
    for (auto _ : state)
        benchmark::DoNotOptimize(readAndSplit(c.path).size());
    state.SetBytesProcessed(int64_t(state.iterations() * c.bytes.size()));
}

// Both in each iteration, so that the ratio comes from one run under the same conditions.
void LoadRatio(benchmark::State &state)
{
    const Corpus &c = corpus();
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            LineList list(1252);
            list.loadFromFile(c.path);
            benchmark::DoNotOptimize(list.count());
        }
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readAndSplit(c.path).size());
        auto t2 = std::chrono::steady_clock::now();
        ours += seconds(t1 - t0);
        baseline += seconds(t2 - t1);
    }
    state.counters["ratio"] = ours / baseline;
}

void Save(benchmark::State &state)
{
    const Corpus &c = corpus();
    LineList list(1252);
    list.loadFromFile(c.path);
    const std::string path = bench::runPath("save.kvl");
    for (auto _ : state)
        list.saveToFile(path);
    state.SetBytesProcessed(int64_t(state.iterations() * c.bytes.size()));
}

void BaselineWriteOnce(benchmark::State &state)
{
    const Corpus &c = corpus();
    const bool flush = state.range(0) != 0;
    const std::string path = bench::runPath("write.kvl");
    for (auto _ : state)
        writeOnce(path, c.bytes, flush);
    state.SetBytesProcessed(int64_t(state.iterations() * c.bytes.size()));
}

void SaveRatio(benchmark::State &state)
{
    const Corpus &c = corpus();
    LineList list(1252);
    list.loadFromFile(c.path);
    const std::string savePath = bench::runPath("save.kvl"),
                      writePath = bench::runPath("write.kvl");
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        list.saveToFile(savePath);
        auto t1 = std::chrono::steady_clock::now();
        writeOnce(writePath, c.bytes, true);
        auto t2 = std::chrono::steady_clock::now();
        ours += seconds(t1 - t0);
        baseline += seconds(t2 - t1);
    }
    state.counters["ratio"] = ours / baseline;
}

// The ANSI save as it was before equivalent forms: every code unit by the plain table (exact,
// best fit or default), CR LF after each line, written a chunk at a time into the same kind of
// file as a save. The baseline of the ANSI save.
void saveAnsiByTable(const LineList &list, const CodePage &page, const std::string &path)
{
    constexpr std::size_t ChunkSize = 1 << 18;
    AtomicFile file(path);
    std::string chunk;
    chunk.reserve(ChunkSize + 64);
    for (int i = 0; i < list.count(); ++i) {
        page.appendBytes(list.line(i), chunk);
        chunk.append("\r\n", 2);
        if (chunk.size() >= ChunkSize) {
            file.write(chunk);
            chunk.clear();
        }
    }
    if (!chunk.empty())
        file.write(chunk);
    file.commit();
}

// The benchmark text as an ANSI list in the code page given as the argument: 1252 holds the
// Western languages, 1258 only parts of the Vietnamese letters, most of the rest of the text in
// either needs a best fit or the default character.
LineList ansiList(int codePage)
{
    LineList list(codePage);
    list.loadFromFile(corpus().path);
    list.setSaveFormat(SaveFormat::Ansi);
    return list;
}

double threadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The save beside today's table-only save, both in each iteration: ratio = save / baseline in
// elapsed time (with the flush to disk), cpuRatio the same in processor time of this thread.
void SaveAnsiRatio(benchmark::State &state)
{
    const int codePage = int(state.range(0));
    const LineList list = ansiList(codePage);
    const CodePage &page = *CodePage::find(codePage);
    const std::string savePath = bench::runPath("save-ansi.kvl");
    const std::string tablePath = bench::runPath("save-table.kvl");
    double ours = 0, baseline = 0, oursCpu = 0, baselineCpu = 0;
    // Taking turns at going first, so that neither pays for the other's writes to disk.
    bool oursFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = std::chrono::steady_clock::now();
            const double cpu0 = threadCpuSeconds();
            if ((turn == 0) == oursFirst) {
                list.saveToFile(savePath);
                ours += seconds(std::chrono::steady_clock::now() - t0);
                oursCpu += threadCpuSeconds() - cpu0;
            } else {
                saveAnsiByTable(list, page, tablePath);
                baseline += seconds(std::chrono::steady_clock::now() - t0);
                baselineCpu += threadCpuSeconds() - cpu0;
            }
        }
        oursFirst = !oursFirst;
    }
    state.counters["ratio"] = ours / baseline;
    state.counters["cpuRatio"] = oursCpu / baselineCpu;
    state.counters["ms"] = 1000 * ours / double(state.iterations());
    state.counters["baselineMs"] = 1000 * baseline / double(state.iterations());
    state.counters["cpuMs"] = 1000 * oursCpu / double(state.iterations());
    state.counters["baselineCpuMs"] = 1000 * baselineCpu / double(state.iterations());
}

// Edits of a few neighbouring lines in the middle, as a translator makes them, at 1,000 and at
// 1,000,000 lines in turns, each turn on a list just loaded (argument 0) or just padded with empty
// lines as New pads the destination (argument 1): the first edits after the load included, an
// edit must cost the same at either size.
void EditSideBySide(benchmark::State &state)
{
    const bool padded = state.range(0) != 0;
    const Corpus &large = corpus();
    const std::string smallPath = bench::runPath("lines-1000.kvl");
    constexpr int SmallCount = 1000;
    bench::writeLanguageFile(bench::languageFileLines(SmallCount), smallPath);
    const std::vector<std::u16string> texts = bench::languageFileLines(64, u'B');
    constexpr int Edits = 50000;
    auto run = [&](const std::string &path, int count) {
        LineList list(1252);
        if (padded)
            list.padTo(count);
        else
            list.loadFromFile(path);
        const int middle = list.count() / 2;
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < Edits; ++round)
            list.replaceLine(middle + round % 8, texts[std::size_t(round) % texts.size()]);
        return seconds(std::chrono::steady_clock::now() - start);
    };
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += run(smallPath, SmallCount);
        largeSeconds += run(large.path, int(large.lines));
    }
    const double edits = double(Edits) * double(state.iterations());
    state.counters["ns_1000"] = 1e9 * smallSeconds / edits;
    state.counters["ns_1000000"] = 1e9 * largeSeconds / edits;
    state.counters["ratio"] = largeSeconds / smallSeconds;
}

// Heap bytes a loaded list holds, against 1.5 x its UTF-16 text + 8 bytes a line.
void LoadedMemory(benchmark::State &state)
{
    const Corpus &c = corpus();
    double used = 0;
    for (auto _ : state) {
        malloc_trim(0);
        auto heapInUse = [] {
            const struct mallinfo2 info = mallinfo2();
            return double(info.uordblks + info.hblkhd); // small blocks and mapped ones
        };
        const double before = heapInUse();
        auto *list = new LineList(1252);
        list->loadFromFile(c.path);
        used = heapInUse() - before;
        delete list;
    }
    const double budget = 1.5 * double(c.textUnits * 2) + 8.0 * double(c.lines);
    state.counters["bytes"] = used;
    state.counters["budget"] = budget;
    state.counters["ratio"] = used / budget;
    state.counters["lines"] = double(c.lines);
}

} // namespace

BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineReadAndSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BaselineWriteOnce)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SaveAnsiRatio)->Arg(1252)->Arg(1258)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(EditSideBySide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LoadedMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
VERBALIS_BENCHMARK_MAIN()
