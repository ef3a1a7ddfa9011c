/*
 * Makes the Qt widget for one row of the layout table and picks the font its captions are shown
 * in. createWidget sets only what follows from the row's kind, caption, items and option; the
 * window adds name, geometry, tool tip and signal connections afterwards, so values set here reach
 * none of its handlers. A widget made with a parent is deleted by that parent. The window sets
 * designFont on itself before it creates the controls, which inherit it.
 */
#include "widgets.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "run/task_options.h"

namespace rutmire::window {

namespace {

constexpr int FontPixelHeight = 13;
constexpr int SmallestFontPixelHeight = 9;

// The controls were laid out for Arial at 13 pixels, in which this run of
// captions measures 1158 pixels (as in Arial's metric twins). Where only a
// wider face is found, the largest size that keeps the run within Arial's
// measure (give or take 2%) is taken, so that the captions still fit.
constexpr const char* CaptionRun = "Output Grouping Wind from: Raise water Hazardous Impassable Add trees Remove "
                                   "trees Change density Make neighbours \"invisible rough\" Remove mud Add smoke "
                                   "Extra smoke Remove smoke Strict";
// Multiplying first keeps the two per cent in integer arithmetic: 118116 / 100 gives 1181 pixels,
// while 102 / 100 alone would be 1.
constexpr int ArialCaptionRunWidth = 1158 * 102 / 100;

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

Qt::Alignment alignment(TextAlign align)
{
    switch (align) {
    case TextAlign::Left: return Qt::AlignLeft;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Centre: return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

} // namespace

QFont designFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Helvetica")});
    // Tries 13 pixels down to 9 and stops at the first size that fits; if none does, the font
    // keeps 9, the last size set.
    for (int pixels = FontPixelHeight; pixels >= SmallestFontPixelHeight; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(QString::fromUtf8(CaptionRun)) <= ArialCaptionRunWidth)
            break;
    }
    return font;
}

QWidget* createWidget(const ControlLayout& control, QWidget* parent)
{
    switch (control.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        label->setText(text(control.caption));
        label->setAlignment(alignment(control.align) | Qt::AlignTop);
        label->setWordWrap(control.wordWrap);
        return label;
    }
    case ControlKind::List: {
        auto* list = new QComboBox(parent);
        for (const std::string_view item : control.items)
            list->addItem(text(item));
        // A combo box selects its first item by itself when one is added to an empty list; -1
        // brings back no selection.
        list->setCurrentIndex(-1);
        return list;
    }
    case ControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        return panel;
    }
    case ControlKind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setReadOnly(true);
        memo->setFrameShape(QFrame::NoFrame);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return memo;
    }
    case ControlKind::Edit: return new QLineEdit(parent);
    case ControlKind::BrowseButton: {
        auto* button = new QToolButton(parent);
        button->setText(text(control.caption));
        button->setAutoRaise(true);
        // A click leaves the focus in the edit field, so browsing does not raise the focus-out
        // event that the window reports as leaving the field.
        button->setFocusPolicy(Qt::NoFocus);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        return button;
    }
    case ControlKind::Check: {
        auto* box = new QCheckBox(parent);
        box->setText(text(control.caption));
        return box;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(parent);
        slider->setOrientation(Qt::Horizontal);
        // A slider without an option gets the range 0 to 0 and cannot move.
        const int minimum = control.option ? run::optionMinimum(*control.option) : 0;
        const int maximum = control.option ? run::optionMaximum(*control.option) : 0;
        slider->setRange(minimum, maximum);
        slider->setSingleStep(1);
        // A tenth of the range: 0 to 50 pages by 5, while 0 to 5 would give 0 and is raised to 1.
        slider->setPageStep(std::max(1, (maximum - minimum) / 10));
        return slider;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(parent);
        button->setText(text(control.caption));
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return picture;
    }
    }
    // Reached only by a kind outside the cases above; the caller uses the result without a null
    // check, so it still gets a widget.
    return new QWidget(parent);
}

} // namespace rutmire::window
