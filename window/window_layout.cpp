/*
 * Describes the window as data: two constant tables of rows, the design's and the preview's,
 * joined once into a single list that every function here reads. On the way into that list a row
 * tied to a task option receives the option's words. Rows refer to each other by name: a child
 * names its parent, and its rectangle is relative to that parent, so nested positions and panel
 * membership are found by walking up the names. The list does not change once built, which is why
 * pointers to its rows can be handed out and kept.
 */
#include "window_layout.h"

#include <algorithm>
#include <array>

#include "run/task_options.h"
#include "window/window_texts.h"

namespace rutmire::window {

namespace {

using K = ControlKind;
using O = run::TaskOption;
using R = OptionRole;
using A = TextAlign;

// The design's table. Several tasks' controls share a place (the first row of
// check boxes, for one): only one task's controls are shown at a time. An
// option's words (its caption, tool tip and list items) are the option
// table's, added by withOptionWords below.
// clang-format off
constexpr std::array<ControlLayout, 44> Layout{{
    {.name = "Label4", .kind = K::Label, .rect = {24, 8, 38, 16}, .caption = TaskCaption, .align = A::Right},
    {.name = "comboTask", .kind = K::List, .rect = {68, 4, 429, 24}, .tabIndex = 26, .items = tasks::TaskNames},
    {.name = "Label5", .kind = K::Label, .rect = {24, 36, 38, 16}, .caption = InfoCaption, .align = A::Right},
    {.name = "pnlInfo", .kind = K::Panel, .rect = {68, 32, 425, 117}},
    {.name = "memoDesc", .kind = K::Memo, .rect = {1, 1, 423, 115}, .parent = "pnlInfo", .tabIndex = 27},

    {.name = "Label1", .kind = K::Label, .rect = {24, 160, 38, 16}, .caption = InputCaption, .align = A::Right},
    {.name = "edtInput", .kind = K::Edit, .rect = {68, 156, 393, 24}, .tabIndex = 0},
    {.name = "btnInput", .kind = K::BrowseButton, .rect = {468, 156, 25, 25}, .caption = BrowseCaption,
     .hint = InputBrowseHint},
    {.name = "Label2", .kind = K::Label, .rect = {24, 188, 38, 16}, .caption = OutputCaption, .align = A::Right},
    {.name = "edtOutput", .kind = K::Edit, .rect = {68, 184, 393, 24}, .tabIndex = 1},
    {.name = "btnOutput", .kind = K::BrowseButton, .rect = {468, 184, 25, 25}, .caption = BrowseCaption,
     .hint = OutputBrowseHint},
    {.name = "Label3", .kind = K::Label, .rect = {24, 216, 38, 16}, .caption = TitleCaption, .align = A::Right},
    {.name = "edtTitle", .kind = K::Edit, .rect = {68, 212, 425, 24}, .tabIndex = 2},

    {.name = "chkMountWater", .kind = K::Check, .rect = {68, 244, 93, 17},
     .tabIndex = 3, .option = O::MountWater, .role = R::Value},
    {.name = "chkHazardous", .kind = K::Check, .rect = {68, 244, 85, 17},
     .tabIndex = 4, .option = O::Hazardous, .role = R::Value},
    {.name = "chkImpassable", .kind = K::Check, .rect = {172, 244, 89, 17},
     .tabIndex = 5, .option = O::Impassable, .role = R::Value},
    {.name = "chkTreeAdd", .kind = K::Check, .rect = {284, 244, 77, 17},
     .tabIndex = 6, .option = O::TreeAdd, .role = R::Value},
    {.name = "chkTreeRemove", .kind = K::Check, .rect = {376, 244, 101, 17},
     .tabIndex = 7, .option = O::TreeRemove, .role = R::Value},
    {.name = "chkTreeDensity", .kind = K::Check, .rect = {376, 260, 117, 17},
     .tabIndex = 8, .option = O::TreeDensity, .role = R::Value},
    {.name = "lblTreePrefer", .kind = K::Label, .rect = {324, 284, 45, 17},
     .option = O::Prefer, .role = R::Caption, .align = A::Right, .wordWrap = true},
    {.name = "comboPrefer", .kind = K::List, .rect = {376, 280, 113, 24}, .tabIndex = 9, .option = O::Prefer,
     .role = R::Value},
    {.name = "chkMudroadMud", .kind = K::Check, .rect = {68, 244, 97, 17},
     .tabIndex = 10, .option = O::MudroadMud, .role = R::Value},
    {.name = "chkMudroadTrail", .kind = K::Check, .rect = {196, 244, 97, 17},
     .tabIndex = 11, .option = O::MudroadTrail, .role = R::Value},
    {.name = "chkMudroadRough", .kind = K::Check, .rect = {68, 264, 245, 17},
     .tabIndex = 12, .option = O::MudroadRough, .role = R::Value},
    {.name = "chkMudAdd", .kind = K::Check, .rect = {68, 244, 97, 17}, .tabIndex = 13,
     .option = O::MudAdd, .role = R::Value},
    {.name = "chkMudRemove", .kind = K::Check, .rect = {68, 264, 105, 17},
     .tabIndex = 14, .option = O::MudRemove, .role = R::Value},
    {.name = "chkSmokeAdd", .kind = K::Check, .rect = {68, 244, 89, 17},
     .tabIndex = 15, .option = O::SmokeAdd, .role = R::Value},
    {.name = "chkSmokeExtra", .kind = K::Check, .rect = {224, 244, 97, 17},
     .tabIndex = 16, .option = O::SmokeExtra, .role = R::Value},
    {.name = "chkSmokeRemove", .kind = K::Check, .rect = {376, 244, 113, 17},
     .tabIndex = 17, .option = O::SmokeRemove, .role = R::Value},
    {.name = "lblWind", .kind = K::Label, .rect = {368, 276, 69, 17}, .option = O::Wind,
     .role = R::Caption, .align = A::Right, .wordWrap = true},
    {.name = "comboWind", .kind = K::List, .rect = {440, 272, 49, 24}, .tabIndex = 18, .option = O::Wind,
     .role = R::Value},

    {.name = "lblDensity", .kind = K::Label, .rect = {4, 264, 58, 16},
     .option = O::Density, .role = R::Caption, .align = A::Right},
    {.name = "lblDenseval", .kind = K::Label, .rect = {68, 264, 37, 17}, .option = O::Density, .role = R::Readout,
     .align = A::Centre},
    {.name = "scrDensity", .kind = K::Slider, .rect = {108, 264, 213, 16}, .tabIndex = 19,
     .option = O::Density, .role = R::Value},
    {.name = "lblChance", .kind = K::Label, .rect = {4, 284, 58, 16},
     .option = O::Chance, .role = R::Caption, .align = A::Right},
    {.name = "lblProcess", .kind = K::Label, .rect = {68, 284, 37, 17}, .option = O::Chance, .role = R::Readout,
     .align = A::Centre},
    {.name = "scrProcess", .kind = K::Slider, .rect = {108, 284, 213, 16}, .tabIndex = 20,
     .option = O::Chance, .role = R::Value},
    {.name = "lblLumpiness", .kind = K::Label, .rect = {8, 304, 54, 16},
     .option = O::Grouping, .role = R::Caption, .align = A::Right},
    {.name = "lblLumpval", .kind = K::Label, .rect = {68, 304, 37, 17}, .option = O::Grouping,
     .role = R::Readout, .align = A::Centre},
    {.name = "scrLumpiness", .kind = K::Slider, .rect = {108, 304, 101, 16},
     .tabIndex = 21, .option = O::Grouping, .role = R::Value},
    {.name = "chkDespeckle", .kind = K::Check, .rect = {212, 304, 53, 17}, .tabIndex = 22, .option = O::Strict,
     .role = R::Value},

    {.name = "btnAbout", .kind = K::Button, .rect = {272, 308, 69, 25}, .caption = AboutCaption, .tabIndex = 23},
    {.name = "btnProcess", .kind = K::Button, .rect = {348, 308, 69, 25}, .caption = ProcessCaption, .tabIndex = 24},
    {.name = "btnExit", .kind = K::Button, .rect = {424, 308, 69, 25}, .caption = ExitCaption, .hint = ExitHint,
     .tabIndex = 25},
}};
// clang-format on

// The preview, added to the design: its panel to the right of the design's
// controls, and in the design's free corner under the Grouping slider the
// check box that shows and hides it. Each comes after the design's controls
// in the tab order.
constexpr std::array<ControlLayout, 7> PreviewLayout{{
    {.name = "chkPreview",
     .kind = K::Check,
     .rect = {68, 321, 81, 16},
     .caption = PreviewCaption,
     .hint = PreviewHint,
     .tabIndex = 28},
    {.name = "pnlPreview", .kind = K::Panel, .rect = {ClientWidth, 0, PreviewPanelWidth, ClientHeight}},
    {.name = "imgPreview", .kind = K::Picture, .rect = {4, 4, 497, 249}, .parent = "pnlPreview"},
    {.name = "lblSeed",
     .kind = K::Label,
     .rect = {4, 261, 38, 16},
     .parent = "pnlPreview",
     .caption = SeedCaption,
     .align = A::Right},
    {.name = "edtSeed",
     .kind = K::Edit,
     .rect = {48, 257, 161, 24},
     .parent = "pnlPreview",
     .hint = SeedHint,
     .tabIndex = 29},
    {.name = "btnNewSeed",
     .kind = K::Button,
     .rect = {216, 257, 77, 25},
     .parent = "pnlPreview",
     .caption = NewSeedCaption,
     .hint = NewSeedHint,
     .tabIndex = 30},
    {.name = "memoChanges", .kind = K::Memo, .rect = {300, 257, 201, 76}, .parent = "pnlPreview", .tabIndex = 31},
}};

// The control with its option's words: the caption of a check box or of the
// label before a slider or a list, the tool tip of the control that holds the
// value, a list's items.
ControlLayout withOptionWords(ControlLayout control)
{
    // Rows tied to no option, such as edtInput or btnExit, have their words in the table already
    // and pass through unchanged.
    if (!control.option)
        return control;
    const run::OptionDescription& option = run::describeOption(*control.option);
    if (control.role == R::Caption)
        control.caption = option.caption;
    // An option may be spread over several rows, and each takes just its share. For O::Density,
    // lblDensity gets the caption, scrDensity the tool tip and items, and lblDenseval, a readout,
    // nothing. O::MountWater has a single row, so chkMountWater takes caption and tool tip
    // together.
    if (control.role == R::Value) {
        // A check box draws its own caption. A slider or list leaves its caption alone here,
        // because the label with the Caption role shows it.
        if (option.kind == run::OptionKind::Check)
            control.caption = option.caption;
        control.hint = option.toolTip;
        control.items = option.items;
    }
    return control;
}

// The one list behind all the functions below. It is built on the first call, which C++ makes safe
// even if two threads arrive together, and is never altered afterwards, so a pointer to a row
// stays valid until the program's statics are destroyed.
const std::vector<ControlLayout>& rows()
{
    static const std::vector<ControlLayout> all = [] {
        std::vector<ControlLayout> list;
        for (const ControlLayout& control : Layout)
            list.push_back(withOptionWords(control));
        // The preview's rows name no option, so they are copied as they stand. They follow the
        // design's 44 rows, giving 51 in all, and in both tables a panel comes before the controls
        // placed on it.
        for (const ControlLayout& control : PreviewLayout)
            list.push_back(control);
        return list;
    }();
    return all;
}

} // namespace

// The span views the kept list rather than a copy, so callers may hold on to it and to the
// addresses of its rows.
std::span<const ControlLayout> windowLayout() { return rows(); }

// Compares names exactly, case included, and gives the first match, so names must be unique. A
// name that no row has gives null; the two parent walks below rely on that to stop at a control
// that lies directly on the window.
const ControlLayout* findControl(std::string_view name)
{
    for (const ControlLayout& control : rows())
        if (control.name == name)
            return &control;
    return nullptr;
}

// Climbs from the control through its parents, starting with the control itself, so pnlPreview
// counts as inside. edtSeed is reached through its parent; chkPreview is not inside although it
// belongs to the preview, since it sits among the design's controls and must stay visible to bring
// the panel back. Parents must not form a circle, or the walk would not end.
bool inPreviewPanel(const ControlLayout& control)
{
    for (const ControlLayout* at = &control; at; at = findControl(at->parent))
        if (at->name == "pnlPreview")
            return true;
    return false;
}

// Tells by kind alone whether a control can hold the keyboard focus; whether it is shown or
// enabled at the moment plays no part.
bool takesFocus(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Panel:
    case ControlKind::Picture:
    // A browse button is for the mouse only: after a click the window gives the focus back to the
    // control that had it.
    case ControlKind::BrowseButton: return false;
    case ControlKind::List:
    case ControlKind::Memo:
    case ControlKind::Edit:
    case ControlKind::Check:
    case ControlKind::Slider:
    case ControlKind::Button: return true;
    }
    // Reached only by a value that is no listed kind. With no default label above, a compiler can
    // warn when a new kind is left out of the switch.
    return false;
}

// Turns a rectangle relative to its parent into one relative to the window's client area, still in
// the design's unscaled units. Each ancestor adds its left and top, while width and height stay as
// they are: memoDesc at (1, 1) on pnlInfo at (68, 32) comes out at (69, 33), still 423 by 115.
ControlRect windowRect(const ControlLayout& control)
{
    ControlRect rect = control.rect;
    for (const ControlLayout* parent = findControl(control.parent); parent; parent = findControl(parent->parent)) {
        rect.left += parent->rect.left;
        rect.top += parent->rect.top;
    }
    return rect;
}

// The controls Tab visits, in order, for all tasks at once: those of tasks not currently shown are
// included, so hidden ones must be passed over elsewhere. The order differs from the table's,
// where comboTask is the second row but has index 26, so it comes after btnExit at 25, while
// edtInput at 0 comes first.
std::vector<const ControlLayout*> tabOrder()
{
    std::vector<const ControlLayout*> order;
    for (const ControlLayout& control : rows())
        if (control.tabIndex != NotInTabOrder)
            order.push_back(&control);
    // Only the pointers are sorted; the rows keep their places. Should two rows share an index,
    // the stable sort leaves them in table order, the design's before the preview's.
    std::stable_sort(order.begin(), order.end(),
                     [](const ControlLayout* a, const ControlLayout* b) { return a->tabIndex < b->tabIndex; });
    return order;
}

} // namespace rutmire::window
