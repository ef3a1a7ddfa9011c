// The window's layout table, checked by its properties rather than copied:
// in every state the presenter can put the window in, the controls shown do
// not overlap and lie inside the window, and the tab chain visits each of
// them once; every name is unique, and each task option has the controls its
// kind needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "window_start_fixture.h"
#include "run/task_options.h"
#include "window/main_presenter.h"
#include "window/window_layout.h"
#include "window/window_texts.h"

namespace rutmire::window {
namespace {

using namespace testing;
using run::OptionKind;

constexpr int OptionCount = static_cast<int>(TaskOption::MudRemove) + 1;

// Every state the window shows controls in: the design before the start-up,
// each task, and the no-task state.
class WindowLayoutTest : public WindowStartTest {
protected:
    struct State {
        std::string name;
        std::vector<const ControlLayout*> shown;
    };

    std::vector<State> states()
    {
        std::vector<State> all;
        MainPresenter presenter(start(), m_dialogs);
        all.push_back({"design", shownBy(presenter)});
        presenter.FormCreate();
        for (int position = 0; position < tasks::TaskKindCount; ++position) {
            presenter.comboTaskClick(position);
            all.push_back({std::string(tasks::TaskNames[position]), shownBy(presenter)});
        }
        presenter.comboTaskClick(-1);
        all.push_back({"no task", shownBy(presenter)});
        presenter.comboTaskClick(4);
        presenter.chkPreviewClick(false);
        all.push_back({"Hazemaker, no preview", shownBy(presenter)});
        return all;
    }

private:
    static std::vector<const ControlLayout*> shownBy(const MainPresenter& presenter)
    {
        std::vector<const ControlLayout*> shown;
        for (const ControlLayout& control : windowLayout())
            if (presenter.controlShown(control))
                shown.push_back(&control);
        return shown;
    }
};

// The rows both rectangles cover, times the columns; zero when they only touch.
int overlapArea(const ControlRect& a, const ControlRect& b)
{
    const int width = std::min(a.right(), b.right()) - std::max(a.left, b.left);
    const int height = std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

int overlapHeight(const ControlRect& a, const ControlRect& b)
{
    return std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
}

// The preview adds to the design and changes none of it: the design's 44
// controls come first in their order and keep the tab places 0 to 27; the
// preview's come after them, in tab order too.
TEST_F(WindowLayoutTest, ThePreviewsControlsComeAfterTheDesignsInTableAndTabOrder)
{
    constexpr size_t DesignControls = 44;
    const std::span<const ControlLayout> layout = windowLayout();
    ASSERT_GT(layout.size(), DesignControls);
    EXPECT_EQ(layout[0].name, "Label4");
    EXPECT_EQ(layout[DesignControls - 1].name, "btnExit");
    int designTabs = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        SCOPED_TRACE(std::string(layout[i].name));
        const bool design = i < DesignControls;
        if (design) {
            EXPECT_FALSE(inPreviewPanel(layout[i]));
        }
        if (layout[i].tabIndex == NotInTabOrder)
            continue;
        if (design) {
            EXPECT_LT(layout[i].tabIndex, 28);
            ++designTabs;
        } else {
            EXPECT_GE(layout[i].tabIndex, 28);
        }
    }
    EXPECT_EQ(designTabs, 28);
    EXPECT_TRUE(inPreviewPanel(*findControl("pnlPreview")));
    EXPECT_TRUE(inPreviewPanel(*findControl("edtSeed")));
    // The toggle stays in the design's area, to show the panel again.
    EXPECT_FALSE(inPreviewPanel(*findControl("chkPreview")));
}

TEST_F(WindowLayoutTest, EveryControlHasAUniqueName)
{
    std::set<std::string_view> names;
    for (const ControlLayout& control : windowLayout()) {
        EXPECT_FALSE(control.name.empty());
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
        EXPECT_EQ(findControl(control.name), &control) << control.name;
    }
    EXPECT_EQ(findControl("frmMain"), nullptr);
    EXPECT_EQ(findControl(""), nullptr);
}

TEST_F(WindowLayoutTest, EveryControlLiesInsideItsParentAndTheClientArea)
{
    std::set<std::string_view> before;
    for (const ControlLayout& control : windowLayout()) {
        SCOPED_TRACE(std::string(control.name));
        EXPECT_GT(control.rect.width, 0);
        EXPECT_GT(control.rect.height, 0);
        if (!control.parent.empty()) {
            const ControlLayout* parent = findControl(control.parent);
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(parent->kind, ControlKind::Panel);
            EXPECT_EQ(before.count(control.parent), 1u) << "a parent comes before what it holds";
            EXPECT_GE(control.rect.left, 0);
            EXPECT_GE(control.rect.top, 0);
            EXPECT_LE(control.rect.right(), parent->rect.width);
            EXPECT_LE(control.rect.bottom(), parent->rect.height);
        }
        // The design's controls keep to its client area; the preview's panel
        // adds its own to the right of it.
        const ControlRect inWindow = windowRect(control);
        EXPECT_GE(inWindow.left, inPreviewPanel(control) ? ClientWidth : 0);
        EXPECT_GE(inWindow.top, 0);
        EXPECT_LE(inWindow.right(), inPreviewPanel(control) ? PreviewClientWidth : ClientWidth);
        EXPECT_LE(inWindow.bottom(), ClientHeight);
        before.insert(control.name);
    }
    // A panel's controls stand at their place in it.
    EXPECT_EQ(windowRect(*findControl("memoDesc")), (ControlRect{69, 33, 423, 115}));
    EXPECT_EQ(windowRect(*findControl("imgPreview")), (ControlRect{ClientWidth + 4, 4, 497, 249}));
}

TEST_F(WindowLayoutTest, ControlsAStateShowsDoNotOverlap)
{
    // The design stacks these two check boxes one row of pixels tight (a
    // check box paints nothing in its last row); nothing else may touch.
    const std::map<std::pair<std::string_view, std::string_view>, int> allowedRows{
        {{"chkTreeRemove", "chkTreeDensity"}, 1},
    };
    std::set<std::pair<std::string_view, std::string_view>> seen;
    for (const State& state : states()) {
        SCOPED_TRACE(state.name);
        EXPECT_FALSE(state.shown.empty());
        for (size_t i = 0; i < state.shown.size(); ++i) {
            for (size_t j = i + 1; j < state.shown.size(); ++j) {
                const ControlLayout& a = *state.shown[i];
                const ControlLayout& b = *state.shown[j];
                // A panel's controls lie inside it; that is holding, not overlapping.
                if (a.name == b.parent || b.name == a.parent)
                    continue;
                if (overlapArea(windowRect(a), windowRect(b)) == 0)
                    continue;
                const auto pair = std::make_pair(a.name, b.name);
                const auto allowed = allowedRows.find(pair);
                if (allowed == allowedRows.end()) {
                    ADD_FAILURE() << a.name << " overlaps " << b.name;
                    continue;
                }
                EXPECT_LE(overlapHeight(windowRect(a), windowRect(b)), allowed->second) << a.name << ", " << b.name;
                seen.insert(pair);
            }
        }
    }
    // An allowance no state needs is one too many.
    for (const auto& [pair, rows] : allowedRows)
        EXPECT_EQ(seen.count(pair), 1u) << pair.first << ", " << pair.second;
}

TEST_F(WindowLayoutTest, TheTabChainVisitsEachShownControlOnce)
{
    // The tab places are 0, 1, 2 ... and only controls that take the focus have one.
    const std::vector<const ControlLayout*> order = tabOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->tabIndex, static_cast<int>(i)) << order[i]->name;
        EXPECT_TRUE(takesFocus(order[i]->kind)) << order[i]->name;
    }
    for (const State& state : states()) {
        SCOPED_TRACE(state.name);
        std::map<std::string_view, int> visits;
        for (const ControlLayout* control : order)
            if (std::find(state.shown.begin(), state.shown.end(), control) != state.shown.end())
                ++visits[control->name];
        for (const ControlLayout* control : state.shown) {
            if (takesFocus(control->kind))
                EXPECT_EQ(visits[control->name], 1) << control->name;
            else
                EXPECT_EQ(visits.count(control->name), 0u) << control->name;
        }
    }
}

TEST_F(WindowLayoutTest, EachOptionHasTheControlsItsKindNeeds)
{
    std::map<TaskOption, std::map<OptionRole, std::vector<const ControlLayout*>>> byOption;
    for (const ControlLayout& control : windowLayout()) {
        SCOPED_TRACE(std::string(control.name));
        EXPECT_EQ(control.option.has_value(), control.role != OptionRole::None);
        if (control.option)
            byOption[*control.option][control.role].push_back(&control);
        if (control.role == OptionRole::Caption || control.role == OptionRole::Readout) {
            EXPECT_EQ(control.kind, ControlKind::Label);
        }
    }
    for (int i = 0; i < OptionCount; ++i) {
        const auto option = static_cast<TaskOption>(i);
        SCOPED_TRACE("option " + std::to_string(i));
        auto& roles = byOption[option];
        ASSERT_EQ(roles[OptionRole::Value].size(), 1u);
        const ControlLayout& value = *roles[OptionRole::Value].front();
        // The controls are the ones the option table names.
        const run::OptionDescription& described = run::describeOption(option);
        EXPECT_EQ(value.name, described.control);
        for (const ControlLayout* caption : roles[OptionRole::Caption])
            EXPECT_EQ(caption->name, described.captionLabel);
        for (const ControlLayout* readout : roles[OptionRole::Readout])
            EXPECT_EQ(readout->name, described.valueLabel);
        switch (run::optionKind(option)) {
        case OptionKind::Check:
            EXPECT_EQ(value.kind, ControlKind::Check);
            EXPECT_FALSE(value.caption.empty());
            EXPECT_TRUE(roles[OptionRole::Caption].empty());
            EXPECT_TRUE(roles[OptionRole::Readout].empty());
            break;
        case OptionKind::Slider:
            EXPECT_EQ(value.kind, ControlKind::Slider);
            EXPECT_EQ(roles[OptionRole::Caption].size(), 1u);
            EXPECT_EQ(roles[OptionRole::Readout].size(), 1u);
            break;
        case OptionKind::List:
            EXPECT_EQ(value.kind, ControlKind::List);
            EXPECT_EQ(roles[OptionRole::Caption].size(), 1u);
            EXPECT_TRUE(roles[OptionRole::Readout].empty());
            // Every value the run knows has its item, and -1 is no selection.
            EXPECT_EQ(static_cast<int>(value.items.size()), run::optionMaximum(option) + 1);
            EXPECT_EQ(run::optionMinimum(option), tasks::NoListSelection);
            break;
        }
    }
}

TEST_F(WindowLayoutTest, ListItemsStandAtTheirValuesPositions)
{
    const ControlLayout& wind = *findControl("comboWind");
    // The order in which the tasks number the directions.
    EXPECT_EQ(std::vector<std::string_view>(wind.items.begin(), wind.items.end()),
              (std::vector<std::string_view>{"W", "NW", "NE", "E", "SE", "SW"}));
    const ControlLayout& prefer = *findControl("comboPrefer");
    ASSERT_EQ(prefer.items.size(), 3u);
    EXPECT_EQ(prefer.items[static_cast<int>(tasks::TreePreference::Coniferous)], "Coniferous");
    EXPECT_EQ(prefer.items[static_cast<int>(tasks::TreePreference::Deciduous)], "Deciduous");
    EXPECT_EQ(prefer.items[static_cast<int>(tasks::TreePreference::DontCare)], "Don't care");
    const ControlLayout& taskList = *findControl("comboTask");
    ASSERT_EQ(taskList.items.size(), static_cast<size_t>(tasks::TaskKindCount));
    for (int position = 0; position < tasks::TaskKindCount; ++position)
        EXPECT_EQ(taskList.items[position], tasks::taskName(*tasks::taskFromPosition(position)));
}

TEST_F(WindowLayoutTest, CaptionsStandWhereTheyAreShownAndAcceleratorsAreUnique)
{
    std::map<char, std::string_view> accelerators;
    for (const ControlLayout& control : windowLayout()) {
        SCOPED_TRACE(std::string(control.name));
        switch (control.kind) {
        case ControlKind::Label:
            // A readout's text is the slider's value, which the presenter gives.
            EXPECT_EQ(control.caption.empty(), control.role == OptionRole::Readout);
            break;
        case ControlKind::Check:
        case ControlKind::Button:
        case ControlKind::BrowseButton: EXPECT_FALSE(control.caption.empty()); break;
        case ControlKind::List:
        case ControlKind::Panel:
        case ControlKind::Memo:
        case ControlKind::Edit:
        case ControlKind::Slider:
        case ControlKind::Picture: EXPECT_TRUE(control.caption.empty()); break;
        }
        if (control.kind != ControlKind::List) {
            EXPECT_TRUE(control.items.empty());
        }
        if (control.kind != ControlKind::Label) {
            EXPECT_EQ(control.align, TextAlign::Left);
            EXPECT_FALSE(control.wordWrap);
        }
        const size_t amp = control.caption.find('&');
        if (control.kind == ControlKind::Button) {
            ASSERT_NE(amp, std::string_view::npos) << "every push button has its accelerator";
        }
        if (amp == std::string_view::npos)
            continue;
        ASSERT_LT(amp + 1, control.caption.size());
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(control.caption[amp + 1])));
        const auto [other, fresh] = accelerators.emplace(key, control.name);
        EXPECT_TRUE(fresh) << "Alt+" << key << " is also " << other->second;
    }
    // The design's three, and the preview's New seed.
    EXPECT_EQ(accelerators.size(), 4u);
}

} // namespace
} // namespace rutmire::window
