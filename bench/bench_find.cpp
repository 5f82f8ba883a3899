// Find over a large grid: the row search with its cache against memmem over prepared texts.
#include "document/CodePage.h"
#include "search/core/RowSearch.h"
#include "search/core/TextMatch.h"
#include "support/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace verbalis;

namespace
{

// Every benchmark here expects its match in row benchRowCount - 1, so each search has to go
// through all the rows before it succeeds.
constexpr int benchRowCount = 1'000'000;
// None of the word lists in BenchRows contains this word; a hit in another row would end the
// searches early and fail their row checks.
const std::u16string needle = u"Quorvantis";

// Grid-like rows: a remark, an English text and a German translation, the pattern only in the
// destination cell of the last row.
class BenchRows : public RowSource
{
public:
    BenchRows()
    {
        static const char16_t *const nouns[] = {u"file",    u"window", u"toolbar", u"line",
                                                u"setting", u"font",   u"column",  u"dialog",
                                                u"grid",    u"folder", u"message", u"button"};
        static const char16_t *const verbs[] = {u"Open", u"Save",   u"Close", u"Find",  u"Show",
                                                u"Hide", u"Select", u"Print", u"Delete"};
        static const char16_t *const german[] = {u"Datei \u00F6ffnen",    u"Fenster schlie\u00DFen",
                                                 u"Zeile ausw\u00E4hlen", u"Schrift \u00E4ndern",
                                                 u"Spalte l\u00F6schen",  u"Ordner anzeigen"};
        // The seed is fixed, so repeated runs of one build search the same texts and their times
        // can be compared.
        std::mt19937 random(20061215);
        for (int column = 0; column < 4; ++column)
            m_cells[column].reserve(benchRowCount);
        for (int row = 0; row < benchRowCount; ++row) {
            // The list is taken by reference to keep its array type, from which std::size gets the
            // length; the lists differ in length.
            const auto pick = [&](auto &list) {
                return std::u16string(list[random() % std::size(list)]);
            };
            // The last decimal digit of the row, so row 123 gives "#3".
            const std::u16string number(u"#" + std::u16string(1, char16_t(u'0' + row % 10)));
            m_cells[0].push_back(number);
            // Every third row, starting with row 0, has an empty remark, so the searches also meet
            // empty cells.
            m_cells[1].push_back(row % 3 == 0 ? u""
                                              : u"Caption of the " + pick(nouns) +
                                                    u" command in the menu " + number);
            m_cells[2].push_back(u"&" + pick(verbs) + u" the " + pick(nouns) + u" and the " +
                                 pick(nouns) + u"...");
            m_cells[3].push_back(u"&" + pick(german) + u" und " + pick(german) + u"...");
        }
        // Runs after the loop, when back() is the cell of the last row.
        m_cells[3].back() += u" " + needle;
    }

    int rowCount() override { return int(m_cells[0].size()); }
    // The view points into m_cells, which nothing changes after the constructor, so it stays valid
    // as long as the object.
    std::u16string_view cellText(int column, int row) override
    {
        return m_cells[column][std::size_t(row)];
    }
    // A revision fixed per row is enough because the texts never change; the numbers start at 1,
    // so no row reports 0.
    std::uint64_t rowRevision(int row) override { return std::uint64_t(row) + 1; }

private:
    std::vector<std::u16string> m_cells[4];
};

// Built on the first call and then shared by the benchmarks, which call this before their timed
// loops so that building the rows is not measured.
BenchRows &benchRows()
{
    static BenchRows rows;
    return rows;
}

const CodePage &ansi()
{
    return *CodePage::find(1252);
}

// Column 0 is left out, as it holds only the short "#" numbers.
const std::vector<int> searchedColumns = {1, 2, 3};

void BM_FindWithCache(benchmark::State &state)
{
    BenchRows &rows = benchRows();
    RowSearch search;
    // This untimed search goes through all the rows, so the timed ones reuse a RowSearch that has
    // already seen every searched cell.
    search.findRow(rows, FoldedPattern(ansi(), needle), searchedColumns, 0);
    for (auto _ : state) {
        // Made inside the loop, so folding the pattern counts towards the time of each search.
        const FoldedPattern pattern(ansi(), needle);
        const int row = search.findRow(rows, pattern, searchedColumns, 0);
        if (row != benchRowCount - 1)
            state.SkipWithError("wrong row");
        benchmark::DoNotOptimize(row);
    }
    // kIsRate divides the total by the measured time: 50 iterations over 1,000,000 rows in 2
    // seconds give 25 million rows/s.
    state.counters["rows/s"] = benchmark::Counter(
        double(benchRowCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindWithCache)->Unit(benchmark::kMillisecond);

// Every cell fetched and folded afresh, as a first search after loading does.
void BM_FindFirstSearch(benchmark::State &state)
{
    BenchRows &rows = benchRows();
    for (auto _ : state) {
        // A new object per iteration, because one kept from the previous round would already know
        // the rows.
        RowSearch search;
        const int row = search.findRow(rows, FoldedPattern(ansi(), needle), searchedColumns, 0);
        if (row != benchRowCount - 1)
            state.SkipWithError("wrong row");
        benchmark::DoNotOptimize(row);
    }
}
BENCHMARK(BM_FindFirstSearch)->Unit(benchmark::kMillisecond);

// The floor: memmem over the same cells, already converted and folded.
void BM_MemmemBaseline(benchmark::State &state)
{
    BenchRows &rows = benchRows();
    // Indexed by column number like m_cells, so folded[0] stays empty.
    std::vector<std::string> folded[4];
    for (const int column : searchedColumns)
        for (int row = 0; row < benchRowCount; ++row)
            folded[column].push_back(foldForSearch(ansi(), rows.cellText(column, row)));
    const std::string pattern = foldForSearch(ansi(), needle);
    for (auto _ : state) {
        // -1 means not found yet; the break below leaves only the column loop, and the test of
        // found then ends the row loop.
        int found = -1;
        for (int row = 0; row < benchRowCount && found < 0; ++row) {
            for (const int column : searchedColumns) {
                const std::string &cell = folded[column][std::size_t(row)];
                if (memmem(cell.data(), cell.size(), pattern.data(), pattern.size())) {
                    found = row;
                    break;
                }
            }
        }
        if (found != benchRowCount - 1)
            state.SkipWithError("wrong row");
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows/s"] = benchmark::Counter(
        double(benchRowCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemmemBaseline)->Unit(benchmark::kMillisecond);

} // namespace

VERBALIS_BENCHMARK_MAIN()
