// The URL, the connection and the failures of the team memory.
#include "memory/PostgresConnection.h"

#include "memory/MemoryUnreachable.h"

#include <libpq-fe.h>
#include <pqxx/except>

#include <algorithm>
#include <map>

namespace verbalis
{

namespace
{

// Parameters the program sets when the URL does not.
const std::map<std::string, std::string> Defaults = {
    {"connect_timeout", "10"}, {"keepalives_idle", "30"},        {"keepalives_interval", "10"},
    {"keepalives_count", "3"}, {"application_name", "Verbalis"},
};

// Writes value as libpq's connection strings need it: in single quotes, with a backslash before
// each quote or backslash inside. Without this a space or quote in a value would end it early and
// the rest would be read as further parameters. For example, it's becomes 'it\'s'.
void appendQuoted(std::string &out, const std::string &value)
{
    out += '\'';
    for (char c : value) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '\'';
}

// libpq's message on one line: its lines joined, the severity taken out.
std::string oneLine(std::string message, bool firstLineOnly)
{
    if (firstLineOnly)
        message = message.substr(0, message.find('\n'));
    std::string out;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\n' || message[i] == '\t') {
            // A run of line breaks and tabs becomes one space, and none is put at the start.
            if (!out.empty() && out.back() != ' ')
                out += ' ';
            continue;
        }
        out += message[i];
    }
    for (const char *severity : {"ERROR:  ", "FATAL:  "})
        for (std::size_t at; (at = out.find(severity)) != out.npos;)
            out.erase(at, std::char_traits<char>::length(severity));
    // Trailing full stops go too, because ending adds one: "FATAL:  no such role.\n" comes out as
    // "no such role".
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

// why as the end of a sentence.
std::string ending(std::string why)
{
    // A reason that is already a question or an exclamation keeps its own mark.
    if (why.empty() || (why.back() != '?' && why.back() != '!'))
        why += '.';
    return why;
}

// The SQLSTATE of a statement cancelled (a statement_timeout among the causes) and of a lock
// not had within lock_timeout.
constexpr std::string_view QueryCanceled = "57014";
constexpr std::string_view LockNotAvailable = "55P03";

// The messages below name the address through this function, so that a password in it is shown as
// ***.
std::string quoted(const std::string &url)
{
    return "\"" + shownUrl(url) + "\"";
}

} // namespace

std::string shownUrl(std::string_view url)
{
    std::string out(url);
    // The user's part ends at the first '@' before any '/', as libpq reads it.
    const std::size_t scheme = out.find("://");
    if (scheme != out.npos) {
        const std::size_t start = scheme + 3;
        const std::size_t at = out.find_first_of("@/", start);
        if (at != out.npos && out[at] == '@') {
            const std::size_t colon = out.find(':', start);
            // With no colon, find gives npos, which is never below at, so a user name alone stays
            // visible.
            if (colon < at)
                out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // A password=... among the parameters, however many.
    const std::size_t query = out.find('?');
    // from stands on the "?" or "&" before a parameter. Without a query it is npos and the loop
    // does not run.
    for (std::size_t from = query; from != out.npos && from < out.size();) {
        const std::size_t begin = from + 1;
        const std::size_t end = std::min(out.find('&', begin), out.size());
        const std::size_t equals = out.find('=', begin);
        if (equals < end && out.compare(begin, equals - begin, "password") == 0) {
            out.replace(equals + 1, end - equals - 1, "***");
            // Just past the three asterisks, which is the next "&" or the end. The old end no
            // longer holds, as the replacement may have changed the length.
            from = equals + 4;
        } else {
            from = end;
        }
        if (from >= out.size() || out[from] != '&')
            break;
    }
    return out;
}

bool isPostgresUrl(std::string_view text)
{
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

// Turns the URL into keyword='value' pairs, so that the program's defaults can be added to what
// the URL sets. Throws Error when libpq cannot parse the URL or when it holds a password.
std::string postgresConnectionString(const std::string &url)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(url.c_str(), &error);
    if (!options) {
        // The message is copied before PQfreemem releases libpq's buffer.
        const std::string why = error ? oneLine(error, false) : "it cannot be read";
        PQfreemem(error);
        throw Error("The team memory " + quoted(url) + " is not a valid address: " + ending(why));
    }
    std::string connection;
    std::map<std::string, std::string> missing = Defaults;
    bool password = false;
    for (const PQconninfoOption *option = options; option->keyword; ++option) {
        // libpq lists every parameter it knows; a null value means the URL does not set it.
        if (!option->val)
            continue;
        const std::string keyword = option->keyword;
        if (keyword == "password") {
            password = true;
            break;
        }
        // Left out because UTF8 is set at the end, whatever the URL asks for.
        if (keyword == "client_encoding")
            continue;
        // What the URL sets wins: with connect_timeout=3 in it, the default of 10 is not added.
        missing.erase(keyword);
        connection += keyword + "=";
        appendQuoted(connection, option->val);
        connection += ' ';
    }
    // Freed before the throw below, so that the options are released on that path too.
    PQconninfoFree(options);
    if (password)
        throw Error("The team memory " + quoted(url) +
                    " holds a password. Leave it out of the address and keep it in ~/.pgpass "
                    "(or PGPASSWORD, or a service file) instead.");
    for (const auto &[keyword, value] : missing) {
        connection += keyword + "=";
        appendQuoted(connection, value);
        connection += ' ';
    }
    connection += "client_encoding='UTF8'";
    return connection;
}

// Opens the connection and sorts a failure into two kinds: MemoryUnreachable when the server is
// away and a later try may work, plain Error when it answered but would not let the program in.
// url serves only the messages.
std::unique_ptr<PostgresConnection> connectPostgres(const std::string &url,
                                                    const std::string &connectionString)
{
    try {
        return std::make_unique<PostgresConnection>(connectionString);
    } catch (const pqxx::broken_connection &error) {
        // The exception alone does not tell the two kinds apart, so the server is pinged. After a
        // timeout the ping is skipped, since it would wait as long again for the same answer.
        const std::string why = oneLine(error.what(), false);
        // A server that answers refused the login or the database; one that does not is away.
        const PGPing ping = why.find("timeout expired") != why.npos
                                ? PQPING_NO_RESPONSE
                                : PQping(connectionString.c_str());
        // PQPING_REJECT is a server that runs but takes no connections at the moment, as while
        // starting up, so it counts as away.
        if (ping == PQPING_NO_RESPONSE || ping == PQPING_REJECT)
            throwUnreachable(url, why);
        throw Error("The team memory " + quoted(url) + " cannot be opened: " + ending(why));
    } catch (const pqxx::failure &error) {
        throw Error("The team memory " + quoted(url) +
                    " cannot be opened: " + ending(oneLine(error.what(), false)));
    }
}

// Both types are tested because in libpqxx in_doubt_error, a connection lost during a commit, does
// not derive from broken_connection.
bool isConnectionLost(const std::exception &error)
{
    return dynamic_cast<const pqxx::broken_connection *>(&error) ||
           dynamic_cast<const pqxx::in_doubt_error *>(&error);
}

void throwUnreachable(const std::string &url, const std::string &why)
{
    throw MemoryUnreachable("Team memory not reachable: " + quoted(url) + ": " + ending(why));
}

// Always throws: MemoryUnreachable for a time limit, a lock wait or a lost connection, Error for
// anything else. doing completes the phrase "cannot be", as in "read".
void throwPostgresFailure(const std::string &url, const char *doing, const std::exception &error)
{
    // A statement cancelled by its time limit, or by the wait for a lock: the memory is as good
    // as away for now.
    if (const auto *sql = dynamic_cast<const pqxx::sql_error *>(&error)) {
        // Any other SQLSTATE falls through to the plain Error at the end.
        if (sql->sqlstate() == QueryCanceled || sql->sqlstate() == LockNotAvailable)
            throwUnreachable(url, "it did not answer within the time limit (" +
                                      oneLine(error.what(), true) + ")");
    }
    // Told apart from an ordinary lost connection because the change may already be stored, so
    // repeating it could apply it twice.
    if (dynamic_cast<const pqxx::in_doubt_error *>(&error))
        throwUnreachable(url, "the connection was lost while a change was being committed, so "
                              "it may or may not have been kept");
    if (dynamic_cast<const pqxx::broken_connection *>(&error))
        throwUnreachable(url, "the connection to the server was lost (" +
                                  oneLine(error.what(), false) + ")");
    // An SQL error is cut to its first line, leaving out the detail lines the server adds; other
    // errors are kept whole.
    throw Error("The team memory " + quoted(url) + " cannot be " + doing + ": " +
                ending(oneLine(error.what(), dynamic_cast<const pqxx::sql_error *>(&error))));
}

} // namespace verbalis
