// runTogether, which loads the files of kvl export and import side by side: both jobs run and
// the caller gets the error a run one after the other would have stopped at.
#include "document/Error.h"
#include "exchange/Together.h"

#include <gtest/gtest.h>

#include <string>

using namespace verbalis;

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
        EXPECT_TRUE(firstRan && secondRan);
        EXPECT_EQ(thrown, c.expected ? c.expected : "");
    }
}
