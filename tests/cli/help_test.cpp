// The command line's conventions: --version, unknown verbs, and the run
// verb's help, of every task option and of one task.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "run/task_descriptions.h"

namespace rutmire::cli {
namespace {

// Runs the command line inside the test process through runCli and checks the exit code and the
// text of both streams. Short, fixed output is compared exactly, while the long help texts are
// searched for parts. To check one flag's default, flagHelp first cuts that flag's entry out of
// the help, so a default printed for some other flag cannot satisfy the check. Each call of cli
// builds its own streams, so no output carries over from one run to the next.
struct Ran {
    int code = 0;
    std::string out;
    std::string err;
};

Ran cli(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    Ran ran;
    ran.code = runCli(args, out, err);
    ran.out = out.str();
    ran.err = err.str();
    return ran;
}

// The help of the flag --`name`: its line, and the next when the names
// leave no room for the text on the first.
std::string flagHelp(const std::string& help, const std::string& name)
{
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(' ');
        // The name is matched only at the first non-blank of a line, so "density" finds --density
        // but neither --change-density nor a mention in the middle of another flag's text. The
        // added 2 is the length of the two dashes.
        if (start == std::string::npos || line.compare(start, name.size() + 2, "--" + name) != 0)
            continue;
        // The character after the name tells a whole name from the start of a longer one: for
        // "mud", the comma of --mud,--no-mud passes, while a further letter or dash sends the
        // search on. A line that ends with the name counts as followed by a blank.
        const char after = line.size() > start + name.size() + 2 ? line[start + name.size() + 2] : ' ';
        if (after != ',' && after != ' ')
            continue;
        std::string next;
        // Two blanks in a row are taken as the gap between the names and their text. No more than
        // this one line is ever added, so an expected text has to stand within the lines returned.
        if (line.find("  ", start) == std::string::npos && std::getline(lines, next))
            line += next;
        return line;
    }
    // An empty result means that no line starts with the flag; the checks for absent options rely
    // on it.
    return {};
}

TEST(Conventions, VersionPrintsTheProjectsVersion)
{
    for (const std::string flag : {"--version", "-V"}) {
        SCOPED_TRACE(flag);
        const Ran ran = cli({flag});
        EXPECT_EQ(ran.code, ExitDone);
        // The version is joined to its neighbours as adjacent string literals, so RUTMIRE_VERSION
        // must be defined as a quoted string.
        EXPECT_EQ(ran.out, "rutmire-cli " RUTMIRE_VERSION "\n");
        EXPECT_EQ(ran.err, "");
    }
}

TEST(Conventions, AnUnknownVerbIsNamedWithTheUsage)
{
    // A longer word and another letter case of a real verb are refused too: verbs must match
    // exactly, while task names are accepted in any case.
    for (const std::string verb : {"foo", "runn", "Run"}) {
        SCOPED_TRACE(verb);
        const Ran ran = cli({verb, "a.dat"});
        EXPECT_EQ(ran.code, ExitUsage);
        // With position 0, rfind can match only at the start, so the message has to be the first
        // line of the error output.
        EXPECT_EQ(ran.err.rfind("rutmire-cli: unknown command '" + verb + "'\n", 0), 0u) << ran.err;
        EXPECT_NE(ran.err.find("Usage: rutmire-cli"), std::string::npos) << ran.err;
        EXPECT_NE(ran.err.find("inspect"), std::string::npos) << ran.err;
        EXPECT_EQ(ran.out, "");
    }
}

TEST(Conventions, NoFlagShowsItsNegationAsADefault)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"run", "--help"}, {"run", "axlebreaker", "--help"}, {"--help-all"}}) {
        SCOPED_TRACE(args.back());
        const Ran ran = cli(args);
        EXPECT_EQ(ran.code, ExitDone);
        // The negated name must be listed beside the flag, which shows that the searches for
        // braces below run over help that really contains such a flag.
        EXPECT_NE(ran.out.find("--mud,--no-mud "), std::string::npos) << ran.out;
        EXPECT_EQ(ran.out.find("{false}"), std::string::npos) << ran.out;
        EXPECT_EQ(ran.out.find("{true}"), std::string::npos) << ran.out;
    }
}

// `run --help`: each flag by what it does, with every task's default.
TEST(Conventions, RunHelpShowsEachTasksDefault)
{
    const Ran ran = cli({"run", "--help"});
    EXPECT_EQ(ran.code, ExitDone);
    // Each expected text is a part of the entry. Tasks that share a flag and its wording are
    // merged into one bracket, as for chance; where the wording differs, as for add, each wording
    // has its own bracket and semicolons part them.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"mud", "Add mud [axlebreaker: on]"},
        {"chance", "[axlebreaker: 50, daubster: 15, flintscar: 50, hazemaker: 10, morassifier: 50, sylvanwright: 50]"},
        {"hazardous", "Hazardous [flintscar: on, sylvanwright: off]"},
        {"add", "Add mud [daubster: on]; Add smoke [hazemaker: on]; Add trees [sylvanwright: off]"},
        {"wind", "[hazemaker: W]"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_NE(flagHelp(ran.out, name).find(expected), std::string::npos) << name << ": " << ran.out;
}

// `run TASK --help`: the task's description, its options alone, and their
// defaults for it.
TEST(Conventions, EachTasksHelpShowsItsDescriptionOptionsAndDefaults)
{
    using tasks::TaskKind;
    struct Case {
        TaskKind task;
        std::string name;                                       // as given, any letter case
        std::vector<std::pair<std::string, std::string>> shown; // flag, its help
        std::vector<std::string> absent;
    };
    // The names come in lower, mixed and upper case to cover the lookup. Every absent flag is a
    // real option of some other task, so finding it would mean that the help was not narrowed to
    // this one.
    const Case cases[] = {
        {TaskKind::Axlebreaker,
         "axlebreaker",
         {{"mud", "Add mud [default: on]"},
          {"trail", "Add trail [default: on]"},
          {"rough", "Make neighbours \"invisible rough\" [default: on]"},
          {"strict", "[default: off]"},
          {"chance", "[default: 50]"},
          {"grouping", "[default: 4]"}},
         {"add", "density", "wind", "water"}},
        {TaskKind::Cragheaver, "Cragheaver", {{"water", "Raise water [default: on]"}}, {"chance", "strict", "add"}},
        {TaskKind::Daubster,
         "DAUBSTER",
         {{"add", "Add mud [default: on]"},
          {"remove", "Remove mud [default: off]"},
          {"chance", "[default: 15]"},
          {"grouping", "[default: 2]"}},
         {"mud", "density", "extra"}},
        {TaskKind::Flintscar,
         "flintscar",
         {{"hazardous", "Hazardous [default: on]"},
          {"impassable", "Impassable [default: on]"},
          {"chance", "[default: 50]"}},
         {"strict", "grouping", "add"}},
        {TaskKind::Hazemaker,
         "hazemaker",
         {{"add", "Add smoke [default: on]"},
          {"extra", "Extra smoke [default: off]"},
          {"remove", "Remove smoke [default: off]"},
          {"wind", "[default: W]"},
          {"density", "[default: 25]"},
          {"chance", "[default: 10]"}},
         {"prefer", "hazardous", "mud"}},
        {TaskKind::Morassifier, "morassifier", {{"chance", "[default: 50]"}}, {"strict", "grouping", "add", "water"}},
        {TaskKind::Sylvanwright,
         "sylvanwright",
         {{"add", "Add trees [default: off]"},
          {"hazardous", "Hazardous [default: off]"},
          {"change-density", "Change density [default: off]"},
          {"prefer", "[default: dont-care]"},
          {"density", "[default: 25]"}},
         {"wind", "extra", "water"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = cli({"run", c.name, "--help"});
        EXPECT_EQ(ran.code, ExitDone);
        for (const std::string_view line : run::taskDescription(c.task))
            EXPECT_NE(ran.out.find(line), std::string::npos) << line;
        for (const auto& [name, help] : c.shown)
            EXPECT_NE(flagHelp(ran.out, name).find(help), std::string::npos) << name << ": " << ran.out;
        for (const std::string& name : c.absent)
            EXPECT_EQ(flagHelp(ran.out, name), "") << name << " is not an option of " << c.name;
        // Neither another task's defaults nor the brackets of every task.
        EXPECT_EQ(ran.out.find(": on,"), std::string::npos) << ran.out;
        EXPECT_EQ(ran.out.find("In brackets"), std::string::npos) << ran.out;
        // The options of every task: still shown.
        EXPECT_NE(flagHelp(ran.out, "seed"), "");
    }
}

} // namespace
} // namespace rutmire::cli
