// The team memory's connection to its PostgreSQL server: the URL checked and turned into
// libpq's parameters, the connection made, and libpqxx's failures turned into messages that
// name the memory by its URL (with any password masked).
#pragma once

#include <pqxx/connection>
#include <pqxx/errorhandler>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace verbalis
{

// True for a postgresql:// or postgres:// URL.
bool isPostgresUrl(std::string_view text);

// url as a message shows it: a password in it, after the user name or as a parameter, written
// as "***" (postgresql://user:***@host/db). Every message naming a team memory's URL uses it.
std::string shownUrl(std::string_view url);

// libpq's connection string for url: the URL's own parameters (a socket folder may come as
// host=... among them), with a connect timeout of 10 s and TCP keepalives unless the URL sets
// them, and the client encoding UTF-8. Throws Error when url is not a URL libpq takes, or when
// it holds a password: that comes from libpq's own means (~/.pgpass, PGPASSWORD, a service file).
std::string postgresConnectionString(const std::string &url);

// One open connection; the server's notices are not written to standard error.
struct PostgresConnection {
    explicit PostgresConnection(const std::string &connectionString) : connection(connectionString)
    {
    }

    pqxx::connection connection;
    pqxx::quiet_errorhandler quiet{connection};
};

// Connects. Throws MemoryUnreachable when the server cannot be reached or does not take
// connections now, else Error (a refused login, a missing database).
std::unique_ptr<PostgresConnection> connectPostgres(const std::string &url,
                                                    const std::string &connectionString);

// True when error says that the connection was lost (or the outcome of a commit is unknown):
// the server is away, not broken.
bool isConnectionLost(const std::exception &error);

// Throws what error, raised while the memory at url was being <doing> ("read", "changed"),
// means for the user: MemoryUnreachable for a lost connection, else Error with the server's
// message.
[[noreturn]] void throwPostgresFailure(const std::string &url, const char *doing,
                                       const std::exception &error);

// "Team memory not reachable: <url>: <why>".
[[noreturn]] void throwUnreachable(const std::string &url, const std::string &why);

} // namespace verbalis
