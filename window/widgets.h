// The Qt widget for each kind of control of the layout table, and the
// design's font. No behaviour: TfrmMain binds what these make.
#pragma once

#include <QFont>
#include <QWidget>

#include "window/window_layout.h"

namespace rutmire::window {

// The design's face at the largest size, from 13 pixels down, at which the
// captions fit where the layout places them.
QFont designFont();

// The widget for `control` in `parent`: its kind, caption, alignment, a
// list's items and a slider's range; not yet placed or named.
QWidget* createWidget(const ControlLayout& control, QWidget* parent);

} // namespace rutmire::window
