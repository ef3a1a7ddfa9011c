// The main window's controls in one table, as the design places them: each
// control's objectName, kind, place and size in its parent, caption, hint,
// place in the tab order and the task option it belongs to. The Qt window
// builds its widgets from this table and the presenter decides from it which
// of them a task shows, so neither keeps a list of its own. No Qt here.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "run/task_options.h"

namespace rutmire::window {

// The window's client area at 96 pixels per inch. The window has this fixed
// size and places its controls unscaled.
inline constexpr int ClientWidth = 498;
inline constexpr int ClientHeight = 337;
// The preview panel (pnlPreview) stands to the right of the design's client
// area, as high as it; with the panel shown the window is this much wider.
inline constexpr int PreviewPanelWidth = 506;
inline constexpr int PreviewClientWidth = ClientWidth + PreviewPanelWidth;

enum class ControlKind {
    Label,        // a caption, or the readout of a slider's value
    List,         // a drop-down list
    Panel,        // a sunken frame that holds other controls
    Memo,         // read-only text with a vertical scroll bar
    Edit,         // a one-line text field
    BrowseButton, // the flat "..." button beside a name field
    Check,        // a check box
    Slider,       // a horizontal slider
    Button,       // a push button
    Picture,      // an image the window draws (the preview's map)
};

// What a control does for the task option it belongs to; all of an option's
// controls are shown and hidden together.
enum class OptionRole {
    None,    // not an option's control
    Caption, // a label naming the option
    Readout, // the label that shows a slider's value
    Value,   // the check box, slider or list that holds the value
};

enum class TextAlign { Left, Right, Centre };

struct ControlRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr int right() const { return left + width; }  // the first column past it
    constexpr int bottom() const { return top + height; } // the first row past it
    bool operator==(const ControlRect&) const = default;
};

inline constexpr int NotInTabOrder = -1;

struct ControlLayout {
    std::string_view name; // the objectName
    ControlKind kind = ControlKind::Label;
    ControlRect rect;              // in the parent's client area
    std::string_view parent = {};  // a Panel's name; empty for the window itself
    std::string_view caption = {}; // empty for a control that shows no caption
    std::string_view hint = {};    // the tooltip; the presenter gives Process its own
    int tabIndex = NotInTabOrder;  // 0 first
    std::optional<run::TaskOption> option = {};
    OptionRole role = OptionRole::None;
    TextAlign align = TextAlign::Left;            // labels only
    bool wordWrap = false;                        // labels only
    std::span<const std::string_view> items = {}; // lists only
};

// Every control, parents before the controls they hold, in the order the
// window creates them (later controls stack above earlier ones): the
// design's, then the preview's.
std::span<const ControlLayout> windowLayout();

// True for the preview panel and the controls it holds.
bool inPreviewPanel(const ControlLayout& control);

// The control of that objectName, or nullptr.
const ControlLayout* findControl(std::string_view name);

// Whether a control of this kind takes the focus, by Tab or by clicking.
// Labels and panels never do, nor the browse buttons, which the mouse alone uses.
bool takesFocus(ControlKind kind);

// The control's rectangle in the window's client area.
ControlRect windowRect(const ControlLayout& control);

// The controls that are in the tab order, in that order.
std::vector<const ControlLayout*> tabOrder();

} // namespace rutmire::window
