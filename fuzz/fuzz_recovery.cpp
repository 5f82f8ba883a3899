// Fuzzes the recovery file's reader: any bytes, sealed with a right count and checksum so that
// the lines themselves are tried, are refused or read as lines the document can take (indexes
// rising, no line break or U+0000 in any line), and what is read is written and read back the
// same.
#include "document/LineBreaks.h"
#include "document/RecoveryFile.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace verbalis;
using verbalis::fuzz::check;

namespace
{

// The closing line a writer would put after body, the lines after the first headerLines counted.
std::string sealed(std::string body, std::size_t headerLines)
{
    if (!body.ends_with('\n'))
        body += '\n';
    const auto lines = std::size_t(std::count(body.begin(), body.end(), '\n'));
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char c : body) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    static const char Digits[] = "0123456789abcdef";
    std::string checksum(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        checksum[std::size_t(i)] = Digits[hash & 0xF];
    const std::size_t count = lines > headerLines ? lines - headerLines : 0;
    return body + "end: " + std::to_string(count) + " " + checksum + "\n";
}

} // namespace

// Input: the file's lines before its closing line. Without a header of its own, it is taken as
// the recovered lines of a file of the second form.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string body(reinterpret_cast<const char *>(data), size);
    if (!body.starts_with("Verbalis recovery file "))
        body.insert(0, "Verbalis recovery file 2\ndocument: /d/German.kvl\nsource: 1 2 /s\n");
    const std::size_t headerLines = body.starts_with("Verbalis recovery file 1\n") ? 2 : 3;
    const std::string bytes = sealed(body, headerLines);

    const auto content = parseRecovery(bytes);
    if (!content)
        return 0;
    check(!content->documentPath.empty());
    int previous = -1;
    for (const RecoveredLine &line : content->lines) {
        check(line.index > previous);
        previous = line.index;
        check(std::none_of(line.text.begin(), line.text.end(), endsLineOrText));
    }

    const auto again = parseRecovery(recoveryBytes(*content));
    check(again.has_value());
    check(again->documentPath == content->documentPath && again->source == content->source);
    check(again->lines.size() == content->lines.size());
    for (std::size_t i = 0; i < content->lines.size(); ++i)
        check(again->lines[i].index == content->lines[i].index &&
              again->lines[i].text == content->lines[i].text);
    return 0;
}
