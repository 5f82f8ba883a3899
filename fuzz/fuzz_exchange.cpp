// Fuzzes the exchange formats: any source, destination and comment files exported to XLIFF or PO
// and imported back give the destination's bytes again, with no unit skipped.
#include "document/LineList.h"
#include "exchange/Exchange.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

using namespace verbalis;
using verbalis::fuzz::check;

namespace
{

// Takes a part of the input whose length the next two bytes give.
std::string_view takePart(std::string_view &input)
{
    if (input.size() < 2)
        return std::exchange(input, std::string_view());
    std::size_t length = static_cast<unsigned char>(input[0]) |
                         static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8;
    input.remove_prefix(2);
    std::string_view part = input.substr(0, length);
    input.remove_prefix(part.size());
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const int codePages[] = {1252, 1250, 932, 936, 949, 950};
    const unsigned choice = data[0];
    const int codePage = codePages[(choice >> 1) % std::size(codePages)];
    const ExchangeFormat format = choice & 1 ? ExchangeFormat::Po : ExchangeFormat::Xliff;
    std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);

    LineList source(codePage), dest(codePage), comments(codePage);
    source.loadFromBytes(takePart(input));
    dest.loadFromBytes(takePart(input));
    comments.loadFromBytes(input);
    const std::string expected = dest.toBytes();

    ExportSettings settings;
    settings.format = format;
    settings.sourceName = "English.kvl";
    settings.destinationName = "German.kvl";
    std::string file;
    exportTranslation({source, dest, &comments}, settings,
                      [&file](std::string_view bytes) { file += bytes; });

    check(importTranslation(format, file, "fuzz", source, dest).empty());
    check(dest.toBytes() == expected);
    return 0;
}
