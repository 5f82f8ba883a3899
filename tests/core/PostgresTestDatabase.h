// A database of its own on the test server for each test that needs PostgreSQL. The server is
// the one tests/pg/with-postgres.sh starts and names in VERBALIS_TEST_PG_URL; without it those
// tests are skipped.
#pragma once

#include <pqxx/pqxx>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace verbalis::test
{

// The test server's URL, when there is one.
inline std::optional<std::string> postgresTestUrl()
{
    const char *url = std::getenv("VERBALIS_TEST_PG_URL");
    if (!url || !*url)
        return std::nullopt;
    return std::string(url);
}

#define SKIP_WITHOUT_POSTGRES()                                                                    \
    if (!verbalis::test::postgresTestUrl())                                                        \
    GTEST_SKIP() << "no PostgreSQL server: run the tests through tests/pg/with-postgres.sh"

// A fresh, empty database, dropped at the end (with any connection still open to it).
class PostgresTestDatabase
{
public:
    PostgresTestDatabase()
    {
        static std::atomic<int> count{0};
        m_name = "verbalis_" + std::to_string(getpid()) + "_" + std::to_string(++count);
        const std::string server = *postgresTestUrl();
        // postgresql://AUTHORITY/DBNAME?PARAMETERS: the same server with another database.
        const std::size_t path = server.find('/', server.find("://") + 3);
        const std::size_t query = server.find('?', path);
        m_url = server.substr(0, path + 1) + m_name +
                (query == server.npos ? std::string() : server.substr(query));
        pqxx::connection admin(server);
        pqxx::nontransaction(admin).exec("CREATE DATABASE " + admin.quote_name(m_name));
    }
    ~PostgresTestDatabase()
    {
        try {
            pqxx::connection admin(*postgresTestUrl());
            pqxx::nontransaction(admin).exec("DROP DATABASE " + admin.quote_name(m_name) +
                                             " WITH (FORCE)");
        } catch (const std::exception &) {
            // the server is stopped with its folder at the end of the run
        }
    }
    PostgresTestDatabase(const PostgresTestDatabase &) = delete;
    PostgresTestDatabase &operator=(const PostgresTestDatabase &) = delete;

    const std::string &url() const { return m_url; }

    // Runs sql in the database, on a connection of its own.
    pqxx::result exec(const std::string &sql) const
    {
        pqxx::connection connection(m_url);
        pqxx::work work(connection);
        pqxx::result result = work.exec(sql);
        work.commit();
        return result;
    }

private:
    std::string m_name, m_url;
};

} // namespace verbalis::test
