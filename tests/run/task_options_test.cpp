// The option table, through what it promises its users rather than a copy
// of its rows: each task's section holds every option it shows once under a
// key of its own, defaults and values stay in their ranges, every option sets
// a member of its own, and every command-line name leads back to its option.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "run/task_options.h"

namespace rutmire::run {
namespace {

using tasks::TaskKind;

std::string nameOf(TaskKind kind) { return std::string(tasks::taskName(kind)); }
std::string nameOf(const OptionDescription& d) { return std::string(d.control); }

TEST(TaskOptionTable, EveryOptionHasOneRowAndEveryRowItsOwnControl)
{
    const auto table = taskOptionTable();
    // With as many rows as TaskOptionCount and no option inserted twice below, each option has
    // exactly one row.
    ASSERT_EQ(table.size(), static_cast<size_t>(TaskOptionCount));
    std::set<TaskOption> options;
    std::set<std::string_view> controls;
    for (const OptionDescription& d : table) {
        SCOPED_TRACE(nameOf(d));
        EXPECT_TRUE(options.insert(d.option).second);
        EXPECT_TRUE(controls.insert(d.control).second);
        // Compares addresses: describeOption must return the table's own row, not an equal copy.
        EXPECT_EQ(&describeOption(d.option), &d);
        EXPECT_FALSE(d.caption.empty());
        EXPECT_FALSE(d.commandLineName.empty());
        EXPECT_EQ(d.commandLineName.find_first_of(" =,!"), std::string_view::npos) << "a flag name is one word";
        EXPECT_TRUE(std::any_of(tasks::AllTaskKinds.begin(), tasks::AllTaskKinds.end(), [&](TaskKind kind) {
            return taskHasOption(kind, d.option);
        })) << "an option no task shows";
    }
}

// The kind decides which of the two member pointers is set: check for a check box, number for a
// slider or a list. The other must be null, so code can pick the member by kind.
TEST(TaskOptionTable, EachKindHasTheMemberAndRangeItNeeds)
{
    for (const OptionDescription& d : taskOptionTable()) {
        SCOPED_TRACE(nameOf(d));
        switch (d.kind) {
        case OptionKind::Check:
            EXPECT_NE(d.check, nullptr);
            EXPECT_EQ(d.number, nullptr);
            EXPECT_EQ(d.minimum, 0);
            EXPECT_EQ(d.maximum, 1);
            EXPECT_TRUE(d.items.empty());
            break;
        case OptionKind::Slider:
            EXPECT_EQ(d.check, nullptr);
            EXPECT_NE(d.number, nullptr);
            // The command line reads sliders as unsigned decimals.
            EXPECT_GE(d.minimum, 0);
            EXPECT_LT(d.minimum, d.maximum);
            EXPECT_FALSE(d.captionLabel.empty());
            EXPECT_FALSE(d.valueLabel.empty());
            EXPECT_FALSE(d.commandLineHelp.empty());
            break;
        case OptionKind::List:
            EXPECT_EQ(d.check, nullptr);
            EXPECT_NE(d.number, nullptr);
            // A list's lowest value stands for no item chosen, and its highest is the index of the
            // last item: with three items the maximum is 2.
            EXPECT_EQ(d.minimum, tasks::NoListSelection);
            EXPECT_EQ(d.maximum + 1, static_cast<int>(d.items.size()));
            EXPECT_EQ(d.itemNames.size(), d.items.size()) << "the command line names every item";
            EXPECT_FALSE(d.captionLabel.empty());
            break;
        }
    }
}

// Two rows that set one member would make two controls one option.
TEST(TaskOptionTable, EveryOptionSetsItsOwnMemberAndReadsItBack)
{
    for (const OptionDescription& d : taskOptionTable()) {
        SCOPED_TRACE(nameOf(d));
        const tasks::TaskOptions before;
        tasks::TaskOptions after = before;
        // Picks an end of the range that differs from the present value: a check box at 1 is set
        // to 0, one at 0 to 1. Writing the value already there would prove nothing.
        const int value = optionValue(before, d.option) == d.maximum ? d.minimum : d.maximum;
        setOptionValue(after, d.option, value);
        EXPECT_EQ(optionValue(after, d.option), value);
        // If another row set the same member, its value would change along with this one and show
        // up here.
        for (const OptionDescription& other : taskOptionTable()) {
            if (other.option != d.option) {
                EXPECT_EQ(optionValue(after, other.option), optionValue(before, other.option)) << other.control;
            }
        }
    }
}

TEST(TaskOptionTable, EveryTasksKeysAreDistinctWithinItsSection)
{
    for (const TaskKind kind : tasks::AllTaskKinds) {
        SCOPED_TRACE(nameOf(kind));
        const auto settings = taskOptionSettings(kind);
        EXPECT_FALSE(settings.empty());
        std::set<std::string> keys;
        std::set<TaskOption> options;
        for (const OptionSetting& s : settings) {
            EXPECT_FALSE(s.key.empty());
            // The settings file finds keys in any letter case.
            std::string key(s.key);
            // tolower needs an unsigned char value; most negative chars would be undefined
            // behaviour. Two keys differing only in case would find the same line, so they count
            // as one here.
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_TRUE(keys.insert(key).second) << s.key;
            EXPECT_TRUE(options.insert(s.option).second) << s.key;
        }
    }
}

TEST(TaskOptionTable, EveryOptionATaskListsIsOneItShowsAndTheOtherWayRound)
{
    for (const TaskKind kind : tasks::AllTaskKinds) {
        SCOPED_TRACE(nameOf(kind));
        const auto settings = taskOptionSettings(kind);
        for (const OptionDescription& d : taskOptionTable()) {
            // Counting instead of searching covers three mistakes at once: an option shown but not
            // listed, listed but not shown, or listed twice.
            const auto listed = std::count_if(settings.begin(), settings.end(),
                                              [&](const OptionSetting& s) { return s.option == d.option; });
            EXPECT_EQ(listed, taskHasOption(kind, d.option) ? 1 : 0) << d.control;
        }
    }
}

TEST(TaskOptionTable, EveryDefaultLiesInItsRangeAndIsWhatTheTaskStartsWith)
{
    for (const TaskKind kind : tasks::AllTaskKinds) {
        SCOPED_TRACE(nameOf(kind));
        // A base unlike any default shows which options the defaults set.
        tasks::TaskOptions base;
        for (const OptionDescription& d : taskOptionTable())
            setOptionValue(base, d.option, optionValue(base, d.option) == d.minimum ? d.maximum : d.minimum);
        // Starts from the base and lays the task's defaults over it, so the result holds both:
        // listed options at their default, the rest as the base had them.
        const tasks::TaskOptions defaults = defaultTaskOptions(kind, base);
        for (const OptionSetting& s : taskOptionSettings(kind)) {
            EXPECT_GE(s.defaultValue, optionMinimum(s.option)) << s.key;
            EXPECT_LE(s.defaultValue, optionMaximum(s.option)) << s.key;
            EXPECT_EQ(withinRange(s.option, s.defaultValue), s.defaultValue) << s.key;
            EXPECT_EQ(optionValue(defaults, s.option), s.defaultValue) << s.key;
        }
        // Options this task does not show must keep the base's value. A default for one of them
        // would overwrite what the caller passed in.
        for (const OptionDescription& d : taskOptionTable()) {
            if (!taskHasOption(kind, d.option)) {
                EXPECT_EQ(optionValue(defaults, d.option), optionValue(base, d.option)) << d.control;
            }
        }
    }
}

// The window starts every control at its design value, and a run takes an
// option a task does not show at that value: it must be one the option can hold.
TEST(TaskOptionTable, EveryDesignValueLiesInItsRange)
{
    // Unlike the defaults, the design value belongs to the option's row and is the same for each
    // task.
    for (const OptionDescription& d : taskOptionTable()) {
        SCOPED_TRACE(std::string(d.control));
        EXPECT_GE(d.designValue, d.minimum);
        EXPECT_LE(d.designValue, d.maximum);
    }
}

TEST(TaskOptionTable, ValuesOutsideTheirRangeAreBroughtIn)
{
    struct Case {
        OptionKind kind;
        int offset; // from the end of the range it lies beyond
        bool below;
        // The expected value is a function of the row, since a slider's ends can differ from row
        // to row. Lambdas without captures convert to this plain function pointer.
        int (*expected)(const OptionDescription&);
    };
    // The kinds are brought in differently. A check box takes 1 for a number outside 0 to 1, so 7
    // and -3 both mean checked. A slider stops at the nearer end. A list goes to no selection
    // rather than to its nearest item, on either side.
    const Case cases[] = {
        {OptionKind::Check, 6, false, [](const OptionDescription&) { return 1; }},
        {OptionKind::Check, 3, true, [](const OptionDescription&) { return 1; }},
        {OptionKind::Slider, 1, false, [](const OptionDescription& d) { return d.maximum; }},
        {OptionKind::Slider, 250, false, [](const OptionDescription& d) { return d.maximum; }},
        {OptionKind::Slider, 1, true, [](const OptionDescription& d) { return d.minimum; }},
        {OptionKind::List, 1, false, [](const OptionDescription&) { return tasks::NoListSelection; }},
        {OptionKind::List, 1, true, [](const OptionDescription&) { return tasks::NoListSelection; }},
    };
    tasks::TaskOptions outside;
    for (const OptionDescription& d : taskOptionTable()) {
        SCOPED_TRACE(nameOf(d));
        for (int value = d.minimum; value <= d.maximum; ++value)
            EXPECT_EQ(withinRange(d.option, value), value);
        for (const Case& c : cases) {
            if (c.kind != d.kind)
                continue;
            const int value = c.below ? d.minimum - c.offset : d.maximum + c.offset;
            EXPECT_EQ(withinRange(d.option, value), c.expected(d)) << value;
            setOptionValue(outside, d.option, value);
        }
    }
    // The whole set at once must agree with withinRange option by option. The comparison starts
    // from what outside holds, not from the value given to the setter.
    const tasks::TaskOptions inside = withinRanges(outside);
    for (const OptionDescription& d : taskOptionTable())
        EXPECT_EQ(optionValue(inside, d.option), withinRange(d.option, optionValue(outside, d.option))) << d.control;
}

TEST(TaskOptionTable, EveryCommandLineNameMapsBackToItsOption)
{
    for (const TaskKind kind : tasks::AllTaskKinds) {
        SCOPED_TRACE(nameOf(kind));
        for (const OptionDescription& d : taskOptionTable()) {
            // The name is looked up within one task. Two options may share a name as long as no
            // task shows both, because the lookup must return the row of the option shown.
            const OptionDescription* found = optionOnCommandLine(kind, d.commandLineName);
            if (taskHasOption(kind, d.option)) {
                EXPECT_EQ(found, &d) << "--" << d.commandLineName;
            } else if (found) {
                // Another check box of this task goes by the same name.
                EXPECT_NE(found->option, d.option);
                EXPECT_TRUE(taskHasOption(kind, found->option));
            }
        }
        // An unknown or empty name gives null, so callers must check before using the row.
        EXPECT_EQ(optionOnCommandLine(kind, "bogus"), nullptr);
        EXPECT_EQ(optionOnCommandLine(kind, ""), nullptr);
    }
}

TEST(TaskOptionTable, ListItemsAreFoundByTheirCommandLineNames)
{
    for (const OptionDescription& d : taskOptionTable()) {
        if (d.kind != OptionKind::List)
            continue;
        SCOPED_TRACE(nameOf(d));
        for (size_t i = 0; i < d.itemNames.size(); ++i) {
            const std::string name(d.itemNames[i]);
            EXPECT_EQ(listPositionOfName(d, name), static_cast<int>(i));
            std::string otherCase = name;
            // Swaps the case of each letter, so Abc becomes aBC. A list that heeds case needs a
            // letter in each name: one without letters would stay the same and still be found.
            for (char& c : otherCase)
                c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
            EXPECT_EQ(listPositionOfName(d, otherCase),
                      d.namesIgnoreCase ? std::optional<int>(static_cast<int>(i)) : std::nullopt)
                << otherCase;
        }
        // Names must match in full: an empty name does not pass as the start of one, and a name
        // with one letter more is not found either.
        EXPECT_EQ(listPositionOfName(d, ""), std::nullopt);
        EXPECT_EQ(listPositionOfName(d, std::string(d.itemNames[0]) + "x"), std::nullopt);
    }
}

// A run's Chance is known only for the tasks that show the slider, so that
// "Chance 0" is never said of a run that has none.
TEST(ChanceOfRun, IsTheChanceOfTheTasksThatShowIt)
{
    tasks::TaskOptions options;
    options.chance = 0;
    // Tasks without the Chance slider are listed by hand here; a new task counts as showing it
    // unless it is added.
    const std::set<TaskKind> withoutChance{TaskKind::Cragheaver};
    for (const TaskKind kind : tasks::AllTaskKinds) {
        SCOPED_TRACE(std::string(tasks::taskName(kind)));
        // An optional holding 0 differs from an empty one, so a chance of 0 is still reported
        // where the task shows the slider.
        EXPECT_EQ(chanceOfRun(kind, options), withoutChance.count(kind) ? std::nullopt : std::optional<int>(0));
        options.chance = 37;
        EXPECT_EQ(chanceOfRun(kind, options), withoutChance.count(kind) ? std::nullopt : std::optional<int>(37));
        options.chance = 0;
    }
}

} // namespace
} // namespace rutmire::run
