// The fast scans agree with a unit-by-unit reading of the same text, wherever in a block of
// units the breaks, CR LF pairs and the terminating U+0000 fall.
#include "document/LineScan.h"

#include "document/LineBreaks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace verbalis;

TEST(LineScan, AgreesWithAUnitByUnitReading)
{
    const char16_t alphabet[] = {u'a',   u'\u00E9', u'\u4E00', 0x000A, 0x000B, 0x000C,
                                 0x000D, 0x2028,    0x2029,    0x2027, 0x202A, 0x0009,
                                 0x0000, 0x000E,    0xFFFF,    0x0301};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text(random() % 60, u'x');
        // Mostly plain text, so that whole blocks are skipped as well.
        for (char16_t &unit : text)
            unit = random() % 4 ? u'x' : alphabet[random() % std::size(alphabet)];
        SCOPED_TRACE(round);

        std::size_t length = text.find(u'\0');
        if (length == std::u16string::npos)
            length = text.size();
        std::size_t breaks = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (isLineBreak(text[i]) && !(text[i] == 0x000A && i > 0 && text[i - 1] == 0x000D))
                ++breaks;
        }
        const TextExtent extent = scanText(text.data(), text.size());
        ASSERT_EQ(extent.length, length);
        ASSERT_EQ(extent.breaks, breaks);

        // Lines by the rule: up to each break, CR LF as one, nothing after a final break.
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (!isLineBreak(text[i]))
                continue;
            lines.emplace_back(lineStart, i);
            if (text[i] == 0x000D && i + 1 < length && text[i + 1] == 0x000A)
                ++i;
            lineStart = i + 1;
        }
        if (lineStart < length)
            lines.emplace_back(lineStart, length);
        std::vector<std::pair<std::size_t, std::size_t>> scanned;
        // After a CR that is not part of the text: a LF at its start is a break of its own.
        const std::u16string padded = u"\r" + text;
        forEachLine(padded.data(), 1, 1 + length, [&](std::size_t from, std::size_t to) {
            scanned.emplace_back(from - 1, to - 1);
        });
        ASSERT_EQ(scanned, lines);
    }
}
