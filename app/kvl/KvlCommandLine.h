// kvl's command line: the options any command may take, what a command is in the table of
// commands, and the one parser that holds a command line to that table before the command runs.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace verbalis
{

// Every option kvl knows. --code-page goes with every command; the others with those that say
// they take them.
enum class Option {
    CodePage,
    Spelling,
    Dictionary,
    Format,
    SourceLang,
    TargetLang,
    ReplaceUnstorable,
    Min,
    ReviewExact,
    Memory,
    File,
    From,
    To,
    Send,
    Drop,
};
inline constexpr std::size_t OptionCount = static_cast<std::size_t>(Option::Drop) + 1;

// Options, as a command takes or needs them.
class OptionSet
{
public:
    constexpr OptionSet() = default;
    constexpr OptionSet(std::initializer_list<Option> options)
    {
        for (Option option : options)
            m_bits |= bit(option);
    }
    constexpr bool contains(Option option) const { return (m_bits & bit(option)) != 0; }

private:
    static constexpr unsigned bit(Option option) { return 1u << static_cast<unsigned>(option); }
    unsigned m_bits = 0;
};

// What a command runs with: its operands in order, the options given (the last value of each;
// a switch has an empty value) and the ANSI code page, --code-page's or the locale's.
class CommandArgs
{
public:
    std::vector<std::string> operands;
    int codePage = 0;

    bool has(Option option) const { return m_values[index(option)].has_value(); }
    // The option's value; empty when it was not given.
    const std::string &value(Option option) const;
    const std::optional<std::string> &optional(Option option) const
    {
        return m_values[index(option)];
    }
    void set(Option option, std::string value) { m_values[index(option)] = std::move(value); }

private:
    static std::size_t index(Option option) { return static_cast<std::size_t>(option); }
    std::array<std::optional<std::string>, OptionCount> m_values;
};

// One line of the table of commands.
struct Command {
    const char *name;         // as it is typed: "dump", "memory add"
    std::size_t operands;     // how many it takes
    const char *operandsText; // what they are, for the usage error when their count is wrong
    OptionSet takes;          // besides --code-page
    OptionSet needs;          // of those it takes, the ones it cannot run without
    int (*run)(const CommandArgs &args); // returns the exit status
};

// Parses argv, finds its command in commands and runs it with what it was given. Returns the
// exit status: 0 done, 1 an error (its text printed on standard error; a caught exception's as
// exceptionText gives it), 2 a usage error (printed with the usage), or what the command returned.
// --help prints the usage on standard output and returns 0.
int runCommandLine(int argc, char **argv, std::span<const Command> commands);

// kvl's usage text, the one the command-line errors print.
extern const char *const KvlUsage;

// Prints "kvl: message" and the usage on standard error; returns 2.
int usageError(const std::string &message);

// Prints "kvl: message" on standard error; returns 1.
int failure(const std::string &message);

} // namespace verbalis
