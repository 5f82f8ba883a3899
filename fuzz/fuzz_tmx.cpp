// Fuzzes the TMX reader: any bytes read whole and in two pieces give the same units or the same
// error, and the units read, written again, read back the same.
#include "document/Error.h"
#include "exchange/Tmx.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace verbalis;
using verbalis::fuzz::check;

namespace
{

// Runs the input through the reader twice, once whole and once cut in two, and gathers the units,
// counts and error text of each run in an Outcome for comparison. Only when the reading raised no
// error are its units written to a string in memory and read from there once more, which tests the
// writer against the reader.
struct Outcome {
    std::vector<MemoryUnit> units;
    TmxCounts counts;
    std::string error;

    bool operator==(const Outcome &) const = default;
};

Outcome readInPieces(std::string_view bytes, std::size_t split)
{
    Outcome outcome;
    try {
        TmxReader reader("fuzz.tmx",
                         [&](const MemoryUnit &unit) { outcome.units.push_back(unit); });
        reader.feed(bytes.substr(0, split));
        reader.feed(bytes.substr(split));
        outcome.counts = reader.finish();
    } catch (const Error &error) {
        // Units handed over before the error stay in the outcome and are compared too; the counts
        // keep their default values.
        outcome.error = error.text();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    const Outcome whole = readInPieces(bytes, bytes.size());
    // The first byte scales the cut over the whole length: with 100 bytes, 0 cuts at 0, 128 at 50
    // and 255 at 100, so either piece may be empty.
    const Outcome pieces = readInPieces(bytes, data[0] * bytes.size() / 255);
    // The errors need only agree on whether there was one; their wording may differ.
    check(whole.units == pieces.units && whole.counts == pieces.counts &&
          whole.error.empty() == pieces.error.empty());
    if (!whole.error.empty())
        return 0;

    std::string file;
    TmxWriter writer({}, [&file](std::string_view out) { file += out; });
    for (const MemoryUnit &unit : whole.units)
        check(writer.write(unit));
    writer.finish();
    const Outcome again = readInPieces(file, file.size());
    check(again.error.empty());
    check(again.units == whole.units);
    return 0;
}
