// The task options' flags as the option table makes them: every option a
// task shows reaches its own member from the command line and nothing else
// does, values outside a range are refused, and the help says what each does.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/task_option_flags.h"
#include "run/task_options.h"

namespace rutmire::cli {
namespace {

using run::OptionDescription;
using run::OptionKind;
using tasks::TaskKind;

// Option flags are tested in two stages: parsed registers them and parses an argument list without
// knowing the task, then applyTo writes the given values into one task's options or returns a
// message naming an option that task lacks. Bad values therefore throw in the first stage, while
// options of another task come back as text from the second. Most cases are generated from the
// option table through waysToGive, so a new row is tested without new code here. Parsed holds both
// objects by pointer, so neither moves when the pair is returned.
struct Parsed {
    std::unique_ptr<CLI::App> app = std::make_unique<CLI::App>();
    std::unique_ptr<TaskOptionFlags> flags = std::make_unique<TaskOptionFlags>();
};

Parsed parsed(const std::vector<std::string>& args)
{
    Parsed p;
    // The flags must be added before parsing, or the parser would know none of them.
    p.flags->addTo(*p.app);
    // The first entry stands where a program name would and is not read as an option.
    std::vector<const char*> argv{"run"};
    // The reference matters: argv keeps pointers into the strings of args, and a copy made for
    // each turn would be gone before the parse.
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    p.app->parse(static_cast<int>(argv.size()), argv.data());
    return p;
}

std::string lowerName(TaskKind kind)
{
    std::string name(tasks::taskName(kind));
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Each way of giving the option, and the value it stands for.
std::vector<std::pair<std::vector<std::string>, int>> waysToGive(const OptionDescription& d)
{
    const std::string flag = "--" + std::string(d.commandLineName);
    switch (d.kind) {
    // A check has two spellings: --mud stands for 1 and --no-mud for 0.
    case OptionKind::Check: return {{{flag}, 1}, {{"--no-" + std::string(d.commandLineName)}, 0}};
    case OptionKind::Slider:
        // Both ends are tried because the range includes them, and the middle is rounded down:
        // 0..100 gives 0, 100 and 50, while 1..4 gives 1, 4 and 2.
        return {{{flag, std::to_string(d.minimum)}, d.minimum},
                {{flag, std::to_string(d.maximum)}, d.maximum},
                {{flag, std::to_string((d.minimum + d.maximum) / 2)}, (d.minimum + d.maximum) / 2}};
    case OptionKind::List: {
        std::vector<std::pair<std::vector<std::string>, int>> ways;
        // A list's value is the position of the name, counted from 0, so for the wind W is 0 and
        // SE is 4.
        for (size_t i = 0; i < d.itemNames.size(); ++i)
            ways.push_back({{flag, std::string(d.itemNames[i])}, static_cast<int>(i)});
        return ways;
    }
    }
    return {};
}

TEST(TaskOptionFlags, EveryOptionATaskShowsSetsItsOwnMemberOnly)
{
    for (const TaskKind kind : tasks::AllTaskKinds) {
        for (const OptionDescription& d : run::taskOptionTable()) {
            if (!run::taskHasOption(kind, d.option))
                continue;
            for (const auto& [args, value] : waysToGive(d)) {
                SCOPED_TRACE(lowerName(kind) + " " + args[0] + (args.size() > 1 ? " " + args[1] : ""));
                // Parsed afresh for each way, so nothing given in an earlier turn can linger in
                // the flags.
                const Parsed p = parsed(args);
                // Kept apart from options, which applyTo changes, so that every other option can
                // be compared with its default afterwards. One way alone may prove little: --mud
                // matches Axlebreaker's default of on, and only --no-mud shows that the flag
                // arrives.
                const tasks::TaskOptions defaults = run::defaultTaskOptions(kind);
                tasks::TaskOptions options = defaults;
                EXPECT_EQ(p.flags->applyTo(kind, options), std::nullopt);
                for (const OptionDescription& other : run::taskOptionTable())
                    EXPECT_EQ(run::optionValue(options, other.option),
                              other.option == d.option ? value : run::optionValue(defaults, other.option))
                        << other.control;
            }
        }
    }
}

TEST(TaskOptionFlags, AnOptionTheTaskDoesNotShowIsNamed)
{
    for (const TaskKind kind : tasks::AllTaskKinds) {
        for (const OptionDescription& d : run::taskOptionTable()) {
            // Asks by the name typed on the command line, whereas the test above asks by the
            // option itself.
            if (run::optionOnCommandLine(kind, d.commandLineName))
                continue;
            for (const auto& [args, value] : waysToGive(d)) {
                SCOPED_TRACE(lowerName(kind) + " " + args[0]);
                // The parse succeeds even for an option foreign to the task; only applyTo, which
                // is told the task, objects. Its message gives the plain name, so --no-mud is
                // reported as --mud.
                const Parsed p = parsed(args);
                tasks::TaskOptions options = run::defaultTaskOptions(kind);
                EXPECT_EQ(p.flags->applyTo(kind, options),
                          lowerName(kind) + " has no option --" + std::string(d.commandLineName));
            }
        }
    }
}

// A list's names in any letter case, as task names are taken.
TEST(TaskOptionFlags, ListNamesTakeAnyLetterCase)
{
    // The change is passed in as a plain function, so one helper serves both toupper and tolower.
    const auto recased = [](std::string_view name, int (*change)(int)) {
        std::string text(name);
        for (char& c : text)
            c = static_cast<char>(change(static_cast<unsigned char>(c)));
        return text;
    };
    struct Case {
        TaskKind task;
        std::string flag;
        std::string given;
        int position;
    };
    // The positions written out here do not come from the table, so a reordered list fails. Mixed
    // case such as Nw is also covered only here, as the loop below makes names wholly upper or
    // wholly lower.
    std::vector<Case> cases{
        {TaskKind::Hazemaker, "--wind", "nw", 1},
        {TaskKind::Hazemaker, "--wind", "Nw", 1},
        {TaskKind::Hazemaker, "--wind", "se", 4},
        {TaskKind::Sylvanwright, "--prefer", "DONT-CARE", 2},
        {TaskKind::Sylvanwright, "--prefer", "Deciduous", 1},
    };
    // And every name of every list in upper and in lower case.
    for (const OptionDescription& d : run::taskOptionTable())
        if (d.kind == OptionKind::List)
            for (size_t i = 0; i < d.itemNames.size(); ++i)
                for (int (*change)(int) : {::toupper, ::tolower})
                    cases.push_back({d.uses[0].task, "--" + std::string(d.commandLineName),
                                     recased(d.itemNames[i], change), static_cast<int>(i)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag + " " + c.given);
        const Parsed p = parsed({c.flag, c.given});
        tasks::TaskOptions options = run::defaultTaskOptions(c.task);
        ASSERT_EQ(p.flags->applyTo(c.task, options), std::nullopt);
        // Any flag other than --wind is read from prefer, so a further list in the table would
        // need its own member here.
        EXPECT_EQ(c.flag == "--wind" ? options.wind : options.prefer, c.position);
    }
}

TEST(TaskOptionFlags, ValuesOutsideARangeOrAListAreRefused)
{
    // A check takes no value from a range or list, so refused stays empty for it and the inner
    // loop does not run.
    for (const OptionDescription& d : run::taskOptionTable()) {
        const std::string flag = "--" + std::string(d.commandLineName);
        std::vector<std::string> refused;
        // One step beyond either end and a word that is no number: for 0..100 these are 101, -1
        // and x.
        if (d.kind == OptionKind::Slider)
            refused = {std::to_string(d.maximum + 1), std::to_string(d.minimum - 1), "x"};
        else if (d.kind == OptionKind::List)
            refused = {"", std::string(d.itemNames[0]) + "x", std::to_string(d.minimum)};
        // For a list, a name with a letter too many is refused, and so is a number: positions
        // cannot be typed in place of names.
        for (const std::string& value : refused) {
            SCOPED_TRACE(flag + " " + value);
            // The throw has to come from the parse itself, as applyTo is not called here, and an
            // exception of an unrelated type fails the test.
            EXPECT_THROW(parsed({flag, value}), CLI::ValidationError);
        }
    }
}

// What --help says of the task options, in its order: what each does, in
// the window's words, and each task's default.
TEST(TaskOptionFlags, TheHelpSaysWhatEachDoesAndEachTasksDefault)
{
    // Tasks with the same wording share one bracket, as for --density; where the wording differs,
    // as for --add, each has its own part, divided by semicolons.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"--chance", "Per cent of the eligible hexes (0..100) [axlebreaker: 50, daubster: 15, flintscar: 50, "
                     "hazemaker: 10, morassifier: 50, sylvanwright: 50]"},
        {"--grouping", "1 many small patches .. 4 few large ones [axlebreaker: 4, daubster: 2, hazemaker: 4, "
                       "sylvanwright: 4]"},
        {"--density", "Density (0..100) [hazemaker: 25, sylvanwright: 25]"},
        {"--strict", "Disallow single hex groups [axlebreaker: off, daubster: off, hazemaker: off, sylvanwright: off]"},
        {"--wind", "Wind from: W, NW, NE, E, SE or SW [hazemaker: W]"},
        {"--prefer", "Prefer: coniferous, deciduous or dont-care [sylvanwright: dont-care]"},
        {"--mud", "Add mud [axlebreaker: on]"},
        {"--trail", "Add trail [axlebreaker: on]"},
        {"--rough", "Make neighbours \"invisible rough\" [axlebreaker: on]"},
        {"--water", "Raise water [cragheaver: on]"},
        {"--add", "Add mud [daubster: on]; Add smoke [hazemaker: on]; Add trees [sylvanwright: off]"},
        {"--remove", "Remove mud [daubster: off]; Remove smoke [hazemaker: off]; Remove trees [sylvanwright: off]"},
        {"--hazardous", "Hazardous [flintscar: on, sylvanwright: off]"},
        {"--impassable", "Impassable [flintscar: on, sylvanwright: off]"},
        {"--extra", "Extra smoke [hazemaker: off]"},
        {"--change-density", "Change density [sylvanwright: off]"},
    };
    CLI::App app;
    TaskOptionFlags flags;
    flags.addTo(app);
    std::vector<std::pair<std::string, std::string>> shown;
    // The parser adds --help on its own, so it is left out of the comparison.
    for (const CLI::Option* option : app.get_options())
        if (option->get_name() != "--help")
            shown.emplace_back(option->get_name(), option->get_description());
    // Order counts as well as text: an option missing, added or moved makes the vectors differ.
    EXPECT_EQ(shown, expected);
}

// Several options the task lacks: the message names the same one as ever.
TEST(TaskOptionFlags, OfSeveralOptionsTheTaskLacksTheFirstInTheHelpOrElseByNameIsNamed)
{
    struct Case {
        TaskKind task;
        std::vector<std::string> args;
        std::string named;
    };
    // The order typed does not matter, as the first two cases show. --strict wins over --mud and
    // --wind over --prefer by their place in the help, although the alphabet would say otherwise.
    // --add wins over --water, and --extra over --trail and --rough, by name, although the help
    // lists them later.
    const Case cases[] = {
        {TaskKind::Flintscar, {"--water", "--add"}, "--add"},
        {TaskKind::Flintscar, {"--add", "--water"}, "--add"},
        {TaskKind::Morassifier, {"--mud", "--strict"}, "--strict"},
        {TaskKind::Morassifier, {"--prefer", "deciduous", "--wind", "W"}, "--wind"},
        {TaskKind::Cragheaver, {"--trail", "--extra", "--rough"}, "--extra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(lowerName(c.task) + " " + c.args[0]);
        const Parsed p = parsed(c.args);
        tasks::TaskOptions options = run::defaultTaskOptions(c.task);
        // The whole message is compared, so naming a second option as well would fail.
        EXPECT_EQ(p.flags->applyTo(c.task, options), lowerName(c.task) + " has no option " + c.named);
    }
}

} // namespace
} // namespace rutmire::cli
