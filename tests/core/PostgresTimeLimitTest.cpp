// A team memory opened with a time limit: a statement that waits for another session's lock
// longer than that is cancelled and the memory counts as away, never broken; the same store
// works once the lock is gone, on a connection made again with the same limit.
#include "PostgresTestDatabase.h"
#include "memory/MemoryUnreachable.h"
#include "memory/PostgresMemoryStore.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

const LanguagePair EnglishGerman{"en", "de"};

MemoryUnit unit(const char16_t *source, const char16_t *translation)
{
    return {"en", "de", source, translation, "German.kvl", 11, 5, 5};
}

// What the call threw, "" when it did not.
template <class Call> std::string awayText(Call &&call)
{
    try {
        call();
    } catch (const MemoryUnreachable &away) {
        return away.text();
    }
    return {};
}

} // namespace

TEST(PostgresTimeLimit, AWaitForAnotherSessionsLockEndsAsAwayAfterTheLimit)
{
    SKIP_WITHOUT_POSTGRES();
    PostgresTestDatabase database;
    PostgresMemoryStore store(database.url(), std::chrono::milliseconds(200));
    store.add({unit(u"Open the file", u"Datei \u00f6ffnen")});

    {
        pqxx::connection other(database.url());
        pqxx::work hold(other);
        hold.exec("LOCK TABLE verbalis.units IN ACCESS EXCLUSIVE MODE");
        const auto start = std::chrono::steady_clock::now();
        const std::string add =
            awayText([&] { addCommitted(store, {unit(u"Save the file", u"Speichern")}); });
        EXPECT_NE(add.find("Team memory not reachable"), std::string::npos) << add;
        EXPECT_NE(add.find("time limit"), std::string::npos) << add;
        const std::string read = awayText([&] { store.stats(); });
        EXPECT_NE(read.find("time limit"), std::string::npos) << read;
        // Two waits of the limit, not the lock's whole length: the lock is held throughout.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    } // rolled back: the lock is gone

    addCommitted(store, {unit(u"Save the file", u"Speichern")});
    EXPECT_EQ(store.stats(), std::vector<PairCount>({{EnglishGerman, 2}}));
}
