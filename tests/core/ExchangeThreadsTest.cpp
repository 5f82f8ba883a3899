// The two helpers that put kvl export and import on two threads: the background writer and
// runTogether. What matters is order and which error reaches the caller.
#include "document/Error.h"
#include "exchange/BackgroundWriter.h"
#include "exchange/Together.h"

#include <gtest/gtest.h>

#include <string>

using namespace verbalis;

namespace
{

// Lengths cycle through 1 to 7 and letters through a to z, so piece(0) is "a" and piece(8) is
// "ii". Neighbours differ in letter and length, which makes a swapped, lost or doubled piece
// change the joined text.
std::string piece(int i)
{
    return std::string(std::size_t(1 + i % 7), char('a' + i % 26));
}

} // namespace

TEST(BackgroundWriter, PiecesReachTheSinkInOrderAndWhole)
{
    std::string written, expected;
    {
        BackgroundWriter writer([&written](std::string_view bytes) { written += bytes; }, 2);
        for (int i = 0; i < 1000; ++i) {
            writer.write(piece(i));
            expected += piece(i);
        }
        // The sink appends to written while the pieces are handled in the background, so the
        // string may only be compared once finish() has returned. The second comparison, after the
        // destructor, shows that dropping a finished writer adds nothing.
        writer.finish();
        EXPECT_EQ(written, expected);
    }
    EXPECT_EQ(written, expected);
}

TEST(BackgroundWriter, TheSinksErrorIsThrownToTheWriterAndNothingFollowsIt)
{
    std::string written;
    int calls = 0;
    BackgroundWriter writer([&](std::string_view bytes) {
        if (++calls == 3)
            throw Error("Stream-Schreibfehler");
        written += bytes;
    });
    // The error may come out of a later write() or only out of finish(), depending on how far the
    // sink has got, so both calls stand inside the try.
    try {
        for (int i = 0; i < 1000; ++i)
            writer.write(piece(i));
        writer.finish();
        FAIL() << "the sink's error was not thrown";
    } catch (const Error &error) {
        EXPECT_EQ(error.text(), "Stream-Schreibfehler");
    }
    // The third call throws before it appends, which leaves "a" and "bb".
    EXPECT_EQ(written, piece(0) + piece(1));
    EXPECT_THROW(writer.finish(), Error); // and again, for a caller that asks once more
}

TEST(BackgroundWriter, ADroppedWriterStopsWithoutWritingTheRest)
{
    int calls = 0;
    try {
        BackgroundWriter writer([&](std::string_view) { ++calls; });
        writer.write("first");
        throw Error("formatting failed"); // the writer is dropped unfinished
    } catch (const Error &) {
    }
    // Both 0 and 1 are right: the sink may or may not have taken "first" before the writer was
    // dropped.
    EXPECT_LE(calls, 1);
}

TEST(RunTogether, BothJobsRunAndTheFirstJobsErrorWins)
{
    struct Case {
        bool firstFails, secondFails;
        const char *expected; // nullptr: nothing is thrown
    };
    const Case cases[] = {
        {false, false, nullptr},
        {true, false, "first"},
        {false, true, "second"},
        {true, true, "first"},
    };
    for (const Case &c : cases) {
        bool firstRan = false, secondRan = false;
        std::string thrown;
        try {
            runTogether(
                [&] {
                    firstRan = true;
                    if (c.firstFails)
                        throw Error("first");
                },
                [&] {
                    secondRan = true;
                    if (c.secondFails)
                        throw Error("second");
                });
        } catch (const Error &error) {
            thrown = error.text();
        }
        // Each flag is set before its job can throw, so a failure of one job must not keep the
        // other from running.
        EXPECT_TRUE(firstRan && secondRan);
        EXPECT_EQ(thrown, c.expected ? c.expected : "");
    }
}
