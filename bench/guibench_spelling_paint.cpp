// Painting a screen of 40 rows of the grid with spelling marks, beside the same screen without
// them: the marks come from the English dictionary's verdicts, known before the paint, as they
// are once the background check has run.
#include "grid/SpellingMarks.h"
#include "grid/TStrGridW.h"
#include "spelling/Dictionaries.h"
#include "spelling/DocumentSpelling.h"
#include "support/GuiBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <memory>

using namespace verbalis;

namespace
{

constexpr int Rows = 40;

// Texts of the kind a menu holds, each with one or two misspelled words.
const char16_t *const Texts[] = {
    u"Open the recent fiel from the list",  u"Save all changes before closign the window",
    u"Teh document has %1 unsaved chagnes", u"Replace every occurence in the selection",
    u"Show hidden files and foldres",       u"Could not conect to the server at %1",
    u"Print the curent page only",          u"Undo the last edit of the selcted cell",
};

// The marks as the window gives them: the document's verdicts, asked for each cell drawn.
class VerdictMarks : public SpellingMarks
{
public:
    explicit VerdictMarks(DocumentSpelling &spelling) : m_spelling(spelling) {}
    std::vector<MarkedWord> misspelled(std::u16string_view text,
                                       std::u16string_view source) override
    {
        std::vector<MarkedWord> marks;
        for (const WordSpan &span : m_spelling.misspelled(text, source))
            marks.push_back({int(span.start), int(span.length)});
        return marks;
    }
    std::vector<std::u16string> suggestions(std::u16string_view) override { return {}; }
    void ignore(std::u16string_view) override {}
    void addToDictionary(std::u16string_view) override {}

private:
    DocumentSpelling &m_spelling;
};

struct Screen {
    std::unique_ptr<DocumentSpelling> spelling;
    std::unique_ptr<VerdictMarks> marks;
    std::unique_ptr<TStrGridW> grid;
    std::size_t markedWords = 0;
};

Screen &screen()
{
    static Screen *screen = [] {
        auto *s = new Screen;
        const auto dictionary = dictionaryFor("en_US", installedDictionaries(dictionaryFolders()));
        if (!dictionary)
            qFatal("the English dictionary is not installed");
        s->spelling = std::make_unique<DocumentSpelling>(*dictionary, nullptr);
        s->marks = std::make_unique<VerdictMarks>(*s->spelling);
        s->grid = std::make_unique<TStrGridW>();
        s->grid->resize(1000, TStrGridW::RowHeight * (Rows + 1));
        for (int row = 0; row < Rows; ++row) {
            const std::u16string_view text = Texts[row % std::size(Texts)];
            s->grid->AppendRow(row + 10, u"", u"Source text", text);
            s->spelling->misspelled(text, u"Source text"); // queues the words
        }
        s->spelling->waitForVerdicts();
        for (int row = 0; row < Rows; ++row)
            s->markedWords += s->marks->misspelled(Texts[row % std::size(Texts)], u"").size();
        s->grid->show();
        QApplication::processEvents();
        return s;
    }();
    return *screen;
}

void paintScreen(benchmark::State &state, bool withMarks)
{
    Screen &s = screen();
    s.grid->SetSpellingMarks(withMarks ? s.marks.get() : nullptr);
    QPixmap target(s.grid->viewport()->size());
    for (auto _ : state)
        s.grid->viewport()->render(&target);
    state.counters["rows"] = Rows;
    state.counters["marked_words"] = withMarks ? double(s.markedWords) : 0;
}

void PaintWithoutMarks(benchmark::State &state)
{
    paintScreen(state, false);
}

void PaintWithMarks(benchmark::State &state)
{
    paintScreen(state, true);
}

} // namespace

BENCHMARK(PaintWithoutMarks)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintWithMarks)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    bench::useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    const int status = bench::runBenchmarks(argc, argv);
    screen().grid.reset(); // before the application goes
    return status;
}
