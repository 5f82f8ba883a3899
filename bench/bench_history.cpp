// One edit, one undo and one redo of a document with 1,000 and with 1,000,000 entries: each
// must cost the same whatever the size of the document.
#include "document/Document.h"
#include "document/LineList.h"
#include "support/BenchFolder.h"
#include "support/BenchText.h"
#include "support/NoPrompts.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using namespace verbalis;
using verbalis::bench::NoPrompts;

namespace
{

// A new translation of a source file of count lines, loaded once per size.
Document &document(int count)
{
    static NoPrompts prompts;
    static std::map<int, std::unique_ptr<Document>> documents;
    std::unique_ptr<Document> &slot = documents[count];
    if (!slot) {
        const std::string path = bench::runPath("history-" + std::to_string(count) + ".kvl");
        LineList source(1252);
        for (const std::u16string &line : bench::languageFileLines(std::size_t(count)))
            source.append(line);
        source.saveToFile(path);
        slot = std::make_unique<Document>(prompts, 1252);
        slot->setSourcePath(path);
        slot->newDocument();
    }
    return *slot;
}

void EditUndoRedo(benchmark::State &state)
{
    const int count = int(state.range(0));
    Document &doc = document(count);
    const int middle = count / 2;
    int round = 0;
    for (auto _ : state) {
        doc.setDestinationText(middle, (++round & 1) ? u"Übersetzung" : u"Translation");
        doc.undo();
        doc.redo();
    }
    if (doc.destLines().line(middle).empty())
        throw std::logic_error("the edit was not made");
    state.SetLabel("one edit, one undo and one redo of the middle line");
}

} // namespace

BENCHMARK(EditUndoRedo)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

VERBALIS_BENCHMARK_MAIN()
