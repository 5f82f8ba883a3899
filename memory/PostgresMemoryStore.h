// The translation memory on a PostgreSQL server, shared by a team: the same units, candidates
// and answers as SqliteMemoryStore, in the tables PostgresSchema.h describes.
//
// Every change is one statement per call (arrays of the units as parameters), in its own
// transaction or in a savepoint of the caller's. A unit added by two programs at the same moment
// is one unit: the second insert meets the first's unique key and merges its dates instead.
// Candidates come from the postings the lookup's plan names (CandidatePlan.h), as in the SQLite
// store, in one query that sums on the server what each unit holds of the text's tokens and
// returns only the units that may score enough. The token counts that order them are added after
// each add commits, in a statement of their own, so that adds never wait for each other on a
// shared count.
#pragma once

#include "memory/MemoryStore.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace verbalis
{

class PostgresMemoryStore : public MemoryStore
{
public:
    // Connects to url (postgresql://host:port/dbname?..., or a socket folder as host=... among
    // its parameters) and makes or upgrades the tables. The password comes from libpq's own
    // means, never from the URL. Throws MemoryUnreachable when the server cannot be reached,
    // Error when the URL, the login, the database or the tables cannot be used (tables made by a
    // newer version among them). With a time limit, every statement after the tables are made
    // (waiting for another program's lock included) that takes longer is cancelled, and the
    // call throws MemoryUnreachable: the memory counts as away.
    explicit PostgresMemoryStore(const std::string &url,
                                 std::optional<std::chrono::milliseconds> timeLimit = {});
    ~PostgresMemoryStore() override;

    AddCounts add(const std::vector<MemoryUnit> &units,
                  ExistingUnits existing = ExistingUnits::MergeDates) override;
    void markUsed(const MemoryUnit &unit, std::int64_t when) override;
    std::vector<std::int64_t> tokenCounts(const LanguagePair &languages,
                                          const std::vector<std::int64_t> &hashes) override;
    std::vector<MemoryUnit> candidateUnits(const LanguagePair &languages,
                                           const CandidateQuery &query) override;
    std::int64_t postingsPerCandidate() const override;
    std::vector<MemoryUnit> concordance(const LanguagePair &languages, std::u16string_view text,
                                        std::size_t limit) override;
    std::size_t remove(const LanguagePair &languages,
                       const std::optional<std::string> &file) override;
    std::vector<std::string> files(const LanguagePair &languages) override;
    std::vector<PairCount> stats() override;
    void forEachUnit(const std::optional<std::string> &sourceLanguage,
                     const std::optional<std::string> &targetLanguage,
                     const std::function<void(const MemoryUnit &)> &visit) override;
    // A lost connection loses the caller's transaction: what follows until rollback, and the
    // commit, throw MemoryUnreachable; the next call after that connects again. One that loses a
    // deadlock or a serialization failure to another program's is rolled back at once, and it
    // and what follows until rollback throw MemoryConflict, so that inTransaction runs it again.
    void begin() override;
    void commit() override;
    void rollback() override;

    const std::string &url() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace verbalis
