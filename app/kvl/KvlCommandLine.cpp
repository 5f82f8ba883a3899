// The parser and dispatcher of kvl's command line.
#include "app/kvl/KvlCommandLine.h"

#include "document/CodePage.h"
#include "document/Error.h"
#include "document/IntegerText.h"
#include "exchange/Exchange.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string_view>
#include <utility>

namespace verbalis
{

namespace
{

// Turns the argument words into one command run and an exit status. runCommandLine first splits
// the words into operands and options known to the Options table; findCommand then takes the
// command's name off the operands. Whether an option is allowed is judged only after that, since
// it depends on the command. A value with a problem function must pass it before it is stored in
// CommandArgs, so later code can parse it again without handling bad text. Usage errors give 2, an
// exception 1, and otherwise the command's own status is returned.
std::string codePageProblem(const std::string &value)
{
    const std::optional<int> number = parseInteger(value);
    if (!number)
        return "--code-page needs a number, not \"" + value + "\"";
    if (!CodePage::find(*number))
        return "code page " + value + " is not supported";
    return {};
}

std::string formatProblem(const std::string &value)
{
    return exchangeFormatNamed(value) ? std::string()
                                      : "--format is xliff or po, not \"" + value + "\"";
}

// Both bounds are included: 0 and 100 pass, while 101, -1 and text that is no integer get the
// message.
std::string scoreProblem(const std::string &value)
{
    const std::optional<int> score = parseInteger(value);
    return score && *score >= 0 && *score <= 100
               ? std::string()
               : "--min is a score from 0 to 100, not \"" + value + "\"";
}

const char *const SpellingOnly = "--spelling and --dictionary go with check only";

// One row describes how an option is parsed, checked and refused. valueText decides the parsing:
// null makes the option a switch, anything else makes a non-empty value compulsory.
struct OptionRule {
    Option option;
    const char *name;
    const char *valueText; // what its value is, as "needs ..." says it; null for a switch
    const char *refusedAs; // how a command that does not take it names it; null: by its name
    const char *refusal;   // the whole text when a command does not take it, if its own
    const char *missing;   // the whole text when a command needs it and it is not given
    std::string (*problem)(const std::string &value); // why a value will not do, if it may not
};

// The row order shows in messages: missingOptions walks the table, so it lists needed options and
// picks the first missing one in this order.
const OptionRule Options[] = {
    {Option::CodePage, "--code-page", "a number", nullptr, nullptr, nullptr, codePageProblem},
    {Option::Spelling, "--spelling", nullptr, nullptr, SpellingOnly, nullptr, nullptr},
    {Option::Dictionary, "--dictionary", "a dictionary such as de_DE", nullptr, SpellingOnly,
     nullptr, nullptr},
    {Option::Format, "--format", "a value", nullptr, nullptr,
     "--format xliff or --format po is needed", formatProblem},
    {Option::SourceLang, "--source-lang", "a value", "--source-lang or --target-lang", nullptr,
     nullptr, nullptr},
    {Option::TargetLang, "--target-lang", "a value", "--source-lang or --target-lang", nullptr,
     nullptr, nullptr},
    {Option::ReplaceUnstorable, "--replace-unstorable", nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {Option::Min, "--min", "a value", nullptr, nullptr, nullptr, scoreProblem},
    {Option::ReviewExact, "--review-exact", nullptr, nullptr, nullptr, nullptr, nullptr},
    {Option::Memory, "--memory", "a value", nullptr, nullptr, nullptr, nullptr},
    {Option::File, "--file", "a value", nullptr, nullptr, nullptr, nullptr},
    {Option::From, "--from", "a value", "--from or --to", nullptr, nullptr, nullptr},
    {Option::To, "--to", "a value", "--from or --to", nullptr, nullptr, nullptr},
    {Option::Send, "--send", nullptr, nullptr, nullptr, nullptr, nullptr},
    {Option::Drop, "--drop", "a team memory's URL", nullptr, nullptr, nullptr, nullptr},
};
// Stops the build when an option is added without a row. It compares counts only, so a doubled row
// beside a forgotten one would pass.
static_assert(std::size(Options) == OptionCount);

const OptionRule *optionNamed(std::string_view name)
{
    for (const OptionRule &rule : Options)
        if (name == rule.name)
            return &rule;
    return nullptr;
}

// The word before the space of a command's name ("memory" of "memory add"); empty for a
// command of one word.
std::string_view groupOf(const Command &command)
{
    const std::string_view name = command.name;
    const std::size_t space = name.find(' ');
    return space == name.npos ? std::string_view() : name.substr(0, space);
}

// The command operands name, which are taken off them; or the usage error when they name none.
const Command *findCommand(std::span<const Command> commands, std::vector<std::string> &operands,
                           std::string &error)
{
    if (operands.empty()) {
        error = "no command given";
        return nullptr;
    }
    // A copy, because the erase below would leave a reference to the first operand dangling.
    const std::string word = operands.front();
    std::vector<const Command *> group;
    for (const Command &command : commands) {
        // A full one-word name wins at once; otherwise the loop gathers the commands that have the
        // word as their group.
        if (command.name == word) {
            operands.erase(operands.begin());
            return &command;
        }
        if (groupOf(command) == word)
            group.push_back(&command);
    }
    if (group.empty()) {
        error = "unknown command " + word;
        return nullptr;
    }
    if (operands.size() < 2) {
        error = word + " needs a command: ";
        for (std::size_t i = 0; i < group.size(); ++i) {
            // Joins the names as a sentence would: three of them become "a, b or c", two become "a
            // or b".
            error += i == 0 ? "" : i + 1 == group.size() ? " or " : ", ";
            // Skips the group word and its space, so "memory add" is listed as "add".
            error += std::string_view(group[i]->name).substr(word.size() + 1);
        }
        return nullptr;
    }
    const std::string name = word + " " + operands[1];
    for (const Command *command : group) {
        if (command->name == name) {
            // Both words of the name go, leaving just the command's own operands to be counted
            // later.
            operands.erase(operands.begin(), operands.begin() + 2);
            return command;
        }
    }
    error = "unknown " + word + " command " + operands[1];
    return nullptr;
}

// What a command that does not take the option says of it.
std::string refusal(std::span<const Command> commands, const Command &command,
                    const OptionRule &rule)
{
    if (rule.refusal)
        return rule.refusal;
    const std::string_view group = groupOf(command);
    // When no command of the group takes the option, the message names the whole group, so that
    // the user does not try its other commands.
    if (!group.empty() && std::none_of(commands.begin(), commands.end(), [&](const Command &c) {
            return groupOf(c) == group && c.takes.contains(rule.option);
        }))
        return "kvl " + std::string(group) + " takes no option " + rule.name;
    return std::string(command.name) + " takes no " + (rule.refusedAs ? rule.refusedAs : rule.name);
}

// The usage error of options the command needs and was not given; empty when it has them all.
std::string missingOptions(const Command &command, const CommandArgs &args)
{
    std::string needed;
    const OptionRule *missing = nullptr;
    for (const OptionRule &rule : Options) {
        if (!command.needs.contains(rule.option))
            continue;
        // Collects every needed option, given or not, so the general message states the full
        // requirement even if one alone is missing.
        needed += (needed.empty() ? "" : " and ") + std::string(rule.name);
        if (!missing && !args.has(rule.option))
            missing = &rule;
    }
    if (!missing)
        return {};
    return missing->missing ? missing->missing : std::string(command.name) + " needs " + needed;
}

} // namespace

const std::string &CommandArgs::value(Option option) const
{
    // Static, so that the returned reference stays valid when the option was not given.
    static const std::string none;
    const std::optional<std::string> &given = m_values[index(option)];
    return given ? *given : none;
}

// Prints the usage after the message and gives 2, which sets a wrong command line apart from the 1
// of failure.
int usageError(const std::string &message)
{
    std::cerr << "kvl: " << message << "\n" << KvlUsage;
    return 2;
}

int failure(const std::string &message)
{
    std::cerr << "kvl: " << message << "\n";
    return 1;
}

// Works in two passes so that options may stand before, between or after the command's words. The
// first pass cannot yet tell which options are allowed, and keeps them in given.
int runCommandLine(int argc, char **argv, std::span<const Command> commands)
{
    // First the words: options with their values, and operands, in the order given.
    std::vector<std::pair<const OptionRule *, std::string>> given;
    CommandArgs args;
    bool optionsEnded = false; // by "--": what follows are operands, whatever they look like
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded) {
            args.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help ends the run as soon as it is reached, before any command is looked up. An error in
        // an earlier word has already returned by then.
        if (arg == "--help" || arg == "-h") {
            std::cout << KvlUsage;
            return 0;
        }
        // A lone "-" and an empty word count as operands, not options.
        if (arg.size() < 2 || arg[0] != '-') {
            args.operands.push_back(arg);
            continue;
        }
        // Only words starting with "--" are split: "--min=80" gives the name "--min" and the value
        // "80". For others npos keeps the whole word as the name.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : arg.npos;
        const OptionRule *rule = optionNamed(std::string_view(arg).substr(0, equals));
        if (!rule)
            return usageError("unknown option " + arg);
        std::optional<std::string> value;
        if (equals != arg.npos)
            value = arg.substr(equals + 1);
        if (!rule->valueText) {
            if (value)
                return usageError(std::string(rule->name) + " takes no value");
            // A switch stores an empty value, so that the dereference below holds for it too.
            value.emplace();
        } else if (!value && i + 1 < argc) {
            // The next word is taken whatever it looks like, even with a leading dash, and ++i
            // keeps it from being read again.
            value = argv[++i];
        }
        // Catches an option at the end of the line as well as an empty value such as "--min=".
        if (rule->valueText && (!value || value->empty()))
            return usageError(std::string(rule->name) + " needs " + rule->valueText);
        given.emplace_back(rule, std::move(*value));
    }

    // Then the command, and what it takes of them.
    std::string error;
    const Command *command = findCommand(commands, args.operands, error);
    if (!command)
        return usageError(error);
    for (auto &[rule, value] : given) {
        // The code page is accepted by every command without being in its takes set. This test
        // precedes the value check, so a refused option is reported as refused even if its value
        // is bad too.
        if (rule->option != Option::CodePage && !command->takes.contains(rule->option))
            return usageError(refusal(commands, *command, *rule));
        if (rule->problem)
            if (std::string problem = rule->problem(value); !problem.empty())
                return usageError(problem);
        args.set(rule->option, std::move(value));
    }
    if (args.operands.size() != command->operands)
        return usageError(std::string(command->name) + " takes " + command->operandsText);
    if (std::string missing = missingOptions(*command, args); !missing.empty())
        return usageError(missing);
    // The dereference relies on codePageProblem having parsed the same text above. Without the
    // option the environment decides.
    args.codePage = args.has(Option::CodePage) ? *parseInteger(args.value(Option::CodePage))
                                               : codePageFromEnvironment();

    try {
        // Whatever the command throws ends here as one line on the error stream and status 1,
        // without the usage text.
        return command->run(args);
    } catch (...) {
        std::cerr << exceptionText(std::current_exception()) << "\n";
        return 1;
    }
}

} // namespace verbalis
