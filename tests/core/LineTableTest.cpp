// The line list's table of spans: what is set is what is read, across blocks, padding and spans
// too large to pack; padding and edits in it cost next to nothing.
#include "document/LineTable.h"
#include "document/LineList.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace verbalis;

namespace
{

using Span = LineTable::Span;

bool operator==(Span a, Span b)
{
    return a.offset == b.offset && a.length == b.length;
}

void expectSame(const LineTable &table, const std::vector<Span> &model, int step)
{
    ASSERT_EQ(table.size(), model.size()) << "step " << step;
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_TRUE(table[i] == model[i]) << "line " << i << " after step " << step;
        ASSERT_EQ(table.length(i), model[i].length) << "line " << i << " after step " << step;
    }
}

} // namespace

// Random appends, padding, replacements and updates of every span against a plain vector: lines
// in the dense array and in padding blocks, blocks copied from the shared empty one, and spans
// that need the side table.
TEST(LineTable, ReadsBackWhatWasStoredThroughAppendsPaddingAndReplacements)
{
    const Span kinds[] = {
        {0, 0},                            // an empty line
        {12345, 17},                       // an ordinary one
        {(std::uint64_t(1) << 40) - 1, 3}, // the largest offset that packs
        {std::uint64_t(1) << 40, 3},       // too far to pack
        {7, 0xFFFFFE},                     // the longest line that packs
        {7, 0xFFFFFF},                     // too long to pack
        {1, 0xFFFFFFFF},
    };
    std::mt19937 random(99);
    for (const bool reserved : {true, false}) {
        LineTable table;
        std::vector<Span> model;
        if (reserved)
            table.reserve(10000); // as the loader does
        for (int step = 0; step < 400; ++step) {
            const Span span = kinds[random() % std::size(kinds)];
            switch (random() % 5) {
            case 0:
            case 1:
                for (unsigned n = random() % 300; n > 0; --n) {
                    table.push_back(span);
                    model.push_back(span);
                }
                break;
            case 2: {
                const std::size_t count = model.size() + random() % 9000;
                table.grow(count);
                model.resize(count);
                break;
            }
            case 3:
                if (!model.empty()) {
                    const std::size_t index = random() % model.size();
                    table.set(index, span);
                    model[index] = span;
                }
                break;
            case 4: {
                // As a compaction does: every text moves, an empty line stays {0, 0}.
                auto move = [](Span s) {
                    return s.length == 0 ? Span{} : Span{s.offset / 2 + 1, s.length};
                };
                table.update(move);
                for (Span &s : model)
                    s = move(s);
                break;
            }
            }
            expectSame(table, model, step);
        }
        LineTable moved(std::move(table));
        expectSame(moved, model, -1);
        moved.clear();
        EXPECT_EQ(moved.size(), 0u);
    }
}

TEST(LineListPadding, EmptyLinesCostNextToNothingAndTakeEditsAnywhere)
{
    LineList list(1252);
    list.append(u"Afirst");
    list.padTo(1000000);
    ASSERT_EQ(list.count(), 1000000);
    EXPECT_LT(list.memoryUsage(), std::size_t(64) << 10);

    list.replaceLine(999999, u"Zlast");
    list.replaceLine(500000, u"Mmiddle");
    list.replaceLine(500001, u"");
    EXPECT_LT(list.memoryUsage(), std::size_t(256) << 10);
    EXPECT_EQ(list.line(0), u"Afirst");
    EXPECT_EQ(list.line(1), u"");
    EXPECT_EQ(list.line(499999), u"");
    EXPECT_EQ(list.line(500000), u"Mmiddle");
    EXPECT_EQ(list.line(500001), u"");
    EXPECT_EQ(list.lineLength(500000), 7u);
    EXPECT_EQ(list.lineLength(999998), 0u);
    EXPECT_EQ(list.line(999999), u"Zlast");

    // Saved and loaded back, line for line.
    LineList loaded(1252);
    loaded.loadFromBytes(list.toBytes());
    ASSERT_EQ(loaded.count(), list.count());
    for (int i = 0; i < list.count(); ++i)
        ASSERT_EQ(loaded.line(i), list.line(i)) << i;
    EXPECT_EQ(loaded.toBytes(), list.toBytes());
}
