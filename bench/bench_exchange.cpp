// Export to XLIFF and PO and import back of 1,000,000 entries, beside loading the two line files
// that both start with.
#include "document/AtomicFile.h"
#include "document/LineList.h"
#include "exchange/Exchange.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace verbalis;

namespace
{

const std::string &sourcePath()
{
    static const std::string path = bench::runPath("exchange-source.kvl");
    return path;
}

const std::string &destPath()
{
    static const std::string path = bench::runPath("exchange-dest.kvl");
    return path;
}

std::string exchangePath(ExchangeFormat format)
{
    return bench::runPath(format == ExchangeFormat::Xliff ? "exchange.xlf" : "exchange.po");
}

void writeLines(const std::string &path, const std::vector<std::u16string> &lines)
{
    LineList list(1252);
    for (const std::u16string &line : lines)
        list.append(line);
    list.saveToFile(path);
}

// The source and a translation of every entry, written once.
void prepareFiles()
{
    static const bool done = [] {
        const std::size_t count = bench::benchLineCount();
        writeLines(sourcePath(), bench::languageFileLines(count, u'A'));
        std::vector<std::u16string> dest = bench::languageFileLines(count, u'B');
        // The first phrases come from the same list; shift them so the texts differ.
        std::rotate(dest.begin(), dest.begin() + 7, dest.end());
        writeLines(destPath(), dest);
        return true;
    }();
    (void)done;
}

// The exchange file mapped into memory, as kvl import reads it.
class Mapped
{
public:
    explicit Mapped(const std::string &path)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            bench::failWithErrno("cannot open " + path);
        m_size = std::size_t(std::max<off_t>(lseek(fd, 0, SEEK_END), 0));
        m_data = mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        const int error = errno;
        close(fd);
        if (m_data == MAP_FAILED) {
            errno = error;
            bench::failWithErrno("cannot map " + path);
        }
    }
    ~Mapped() { munmap(m_data, m_size); }
    std::string_view view() const { return {static_cast<const char *>(m_data), m_size}; }

private:
    void *m_data;
    std::size_t m_size;
};

// Both files loaded, as kvl export and kvl import load them.
void loadBoth(LineList &source, LineList &dest)
{
    source.loadFromFile(sourcePath());
    dest.loadFromFile(destPath());
}

void exportTo(ExchangeFormat format, const std::string &path)
{
    LineList source(1252), dest(1252);
    loadBoth(source, dest);
    ExportSettings settings;
    settings.format = format;
    settings.sourceName = "source.kvl";
    settings.destinationName = "dest.kvl";
    settings.revisionDate = "2026-01-01 00:00+0000";
    exportTranslationToFile({source, dest, nullptr}, settings, path);
}

// The baseline: the two files that export and import both begin with, loaded one after the
// other as the editor opens them.
void BM_LoadSourceAndDestination(benchmark::State &state)
{
    prepareFiles();
    for (auto _ : state) {
        LineList source(1252), dest(1252);
        source.loadFromFile(sourcePath());
        dest.loadFromFile(destPath());
        benchmark::DoNotOptimize(dest.count());
    }
}
BENCHMARK(BM_LoadSourceAndDestination)->Unit(benchmark::kMillisecond);

// As kvl export: load both files, write the exchange file and flush it to disk.
void BM_Export(benchmark::State &state)
{
    prepareFiles();
    const auto format = static_cast<ExchangeFormat>(state.range(0));
    const std::string path = exchangePath(format);
    for (auto _ : state)
        exportTo(format, path);
    state.SetLabel(format == ExchangeFormat::Xliff ? "xliff" : "po");
}
BENCHMARK(BM_Export)
    ->Arg(int(ExchangeFormat::Xliff))
    ->Arg(int(ExchangeFormat::Po))
    ->Unit(benchmark::kMillisecond);

// The runs of an import as kvl import does it: map the file, load both files, merge every unit,
// save.
void importRuns(benchmark::State &state, ExchangeFormat format, const std::string &path)
{
    const std::string out = bench::runPath("exchange-out.kvl");
    for (auto _ : state) {
        const Mapped file(path);
        LineList source(1252), dest(1252);
        loadBoth(source, dest);
        const std::size_t skipped =
            importTranslation(format, file.view(), "bench", source, dest).size();
        if (skipped > 0)
            bench::fail("the import of " + path + " skipped " + std::to_string(skipped) + " units");
        dest.saveToFile(out);
    }
    state.SetLabel(format == ExchangeFormat::Xliff ? "xliff" : "po");
}

// As kvl import of an unchanged export: read it, load both files, merge every unit, save.
void BM_Import(benchmark::State &state)
{
    prepareFiles();
    const auto format = static_cast<ExchangeFormat>(state.range(0));
    exportTo(format, exchangePath(format));
    importRuns(state, format, exchangePath(format));
}
BENCHMARK(BM_Import)
    ->Arg(int(ExchangeFormat::Xliff))
    ->Arg(int(ExchangeFormat::Po))
    ->Unit(benchmark::kMillisecond);

// As kvl import of an export another tool sent back for review: every unit's text unchanged but
// marked fuzzy or needs-review-translation, so that each entry takes the review marker.
void BM_ImportForReview(benchmark::State &state)
{
    prepareFiles();
    const auto format = static_cast<ExchangeFormat>(state.range(0));
    const std::string path = exchangePath(format) + ".review";
    exportTo(format, path);
    {
        const Mapped exported(path);
        const std::string_view from =
            format == ExchangeFormat::Xliff ? "state=\"translated\"" : "\nmsgctxt";
        const std::string_view to = format == ExchangeFormat::Xliff
                                        ? "state=\"needs-review-translation\""
                                        : "\n#, fuzzy\nmsgctxt";
        const std::string_view original = exported.view();
        std::string text;
        std::size_t done = 0;
        for (std::size_t at = original.find(from); at != std::string_view::npos;
             at = original.find(from, done)) {
            text.append(original.substr(done, at - done)).append(to);
            done = at + from.size();
        }
        text.append(original.substr(done));
        AtomicFile out(path);
        out.write(text);
        out.commit();
    }
    importRuns(state, format, path);
}
BENCHMARK(BM_ImportForReview)
    ->Arg(int(ExchangeFormat::Xliff))
    ->Arg(int(ExchangeFormat::Po))
    ->Unit(benchmark::kMillisecond);

} // namespace

VERBALIS_BENCHMARK_MAIN()
