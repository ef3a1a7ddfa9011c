// The main window. Choosing a task rearranges it: only that task's option
// controls are shown, their values come from the task's section of the
// settings file, and the description box, the caption, the application title
// and the Process button's hint follow. Process hands the names, the title and
// a snapshot of the options to the run; while the run goes on the window
// stays live (the run lets it process its messages once per section) but
// cannot start a second run, change what the run uses, or close.
#include "main_window.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <iostream>
#include <string_view>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTextCursor>
#include <QToolButton>

#include "window/widget_dialogs.h"
#include "run/run.h"
#include "run/settings_file.h"
#include "run/workspace.h"
#include "mapfile/title_file.h"

#ifndef RUTMIRE_VERSION
// The fallback must stay a string literal, because AboutText joins it to its neighbours by literal
// concatenation. A build that defines the macro itself has to define it with the quotes.
#define RUTMIRE_VERSION "0.1.0"
#endif

namespace rutmire::window {

using namespace rutmire::run;

using tasks::TaskKind;

namespace {

// The window's client area at 96 pixels per inch.
constexpr int ClientWidth = 498;
// The window is fixed to this size, and createControls places everything by absolute pixels inside
// it. The lowest row, the buttons at 308 with a height of 25, ends at 333, so a control added
// below them needs a larger value here.
constexpr int ClientHeight = 337;
constexpr int FontPixelHeight = 13;
// The last size designFont tries. It is used even when the captions are still too wide at it, so
// the search ends with a usable font.
constexpr int SmallestFontPixelHeight = 9;

// The controls were laid out for Arial at 13 pixels, in which this run of
// captions measures 1158 pixels (as in Arial's metric twins). Where only a
// wider face is found, the largest size that keeps the run within Arial's
// measure (give or take 2%) is taken, so that the captions still fit.
constexpr const char* CaptionRun = "Output Grouping Wind from: Raise water Hazardous Impassable Add trees Remove "
                                   "trees Change density Make neighbours \"invisible rough\" Remove mud Add smoke "
                                   "Extra smoke Remove smoke Strict";
// Integer arithmetic gives 1181 pixels here, the limit designFont compares the measured captions
// with.
constexpr int ArialCaptionRunWidth = 1158 * 102 / 100;

// The lines are separated by '\r', as in the other texts handed to the dialogs. A view over a
// literal needs no storage of its own, and btnAboutClick copies it into a string when the box is
// shown.
constexpr std::string_view AboutText = "Rutmire " RUTMIRE_VERSION
                                       "\r\rThis program may be freely distributed.\r\r"
                                       "Built by the Rutmire developers in 2026.\r"
                                       "Contact: rutmire@example.org";

// Shown in the description box when the task switch finds no task for the selection. The box
// breaks lines at '\n', so comboTaskClick replaces each '\r' before it fills the box.
constexpr std::string_view NoTaskText =
    "An internal error has occurred when changing tasks.\r\r"
    "Please notify rutmire@example.org if this happens more than once.";

// ---- Description box texts, one list line per entry ("" is an empty line) --

constexpr const char* StrictLine = "Check \"Strict\" to employ strict grouping, preventing random solitary hexes.";
// This line and its neighbours are shared by several tasks' descriptions, so a change in the
// wording shows in each of them.
constexpr const char* ChanceLine =
    "Adjust \"Chance\" slider to specify how frequently to make changes (0% = never, 100% = always)";
constexpr const char* DustLine = "Note that dust is still produced when a vehicle collapses the walls. Also, any "
                                 "trees in the hex will not be displayed.";
constexpr const char* HazardousLine = "Check \"Hazardous\" to enable vehicles to be immobilised.";

// Each entry becomes one paragraph, which the box wraps to its own width. Adjacent literals form
// one entry and only a comma ends it, so a dropped comma would silently join two paragraphs. The
// array's length is deduced, and lines() accepts whatever length results.
constexpr std::array AxlebreakerText{
    "This will remove the \"secondary road\" attribute and optionally add the \"mud\" and/or \"trail\" attributes.",
    "Another option can add the \"rough\" attribute to neighbouring clear hexes. All of this is done without "
    "changing the images.",
    "This allows you to have roads that are difficult to traverse. They will appear on the map, but will actually "
    "be clear terrain or mud. The rough edges and trail can help prevent the AI from taking shortcuts.",
    "",
    "Check \"Add mud\" to add mud attributes.",
    "Check \"Add trial\" to add trail attributes.",
    "Check \"Make neighbours invisible rough\" to add rough attributes to neighbouring hexes.",
    StrictLine,
    ChanceLine,
    "Adjust \"Grouping\" slider to specify random bad road placement (1 = many small patches, 4 = few large "
    "patches).",
};

constexpr std::array MorassifierText{
    "This will make swamps and marshes much more treacherous for vehicles.",
    "Bocage and walls are added to slow and immobilise vehicles. The underlying swamp or marsh image is duplicated "
    "at tree height, to disguise any collapsed walls.",
    DustLine,
    "",
    ChanceLine,
};

constexpr std::array FlintscarText{
    "This will make rough terrain more difficult and treacherous for vehicles. Optionally, rough hexes may be made "
    "impassable.",
    "Also optionally, walls can be added to immobilise vehicles. In this case, the underlying rough image is "
    "duplicated at tree height, to disguise any collapsed walls.",
    DustLine,
    "Note also that the hazardous changes will not be applied to rough terrain with other features (streams, "
    "buildings, roads, etc...)",
    "",
    HazardousLine,
    "Check \"Impassable\" to make rough impassable.",
    ChanceLine,
};

constexpr std::array CragheaverText{
    "This will raise an entire map by 30 metres.",
    "By repeatedly raising a map and carving away unwanted hills, you can use this to build mountainous maps.",
    "",
    "Check \"Raise water\" to allow water on high elevations.",
};

constexpr std::array SylvanwrightText{
    "This will change the appearance of trees, their density, and their ability to stop or immobilise vehicles. "
    "Trees can also be added or removed.",
    "When make hazardous or impassable trees, or changing the density of trees, the grouping options are not used.",
    "When the preferred tree type is \"Coniferous\" or \"Deciduous\", all summer and winter tree images will be "
    "randomly changed. The Chance slider specifies what percentage are to be of the chosen type. Jungle/desert "
    "trees are not changed.",
    "When changing the density of trees, it would probably be best to use values between about 10 (light woods) "
    "and 50 (heavy woods).",
    "",
    "Check \"Add trees\" to add trees to clear/mixed terrain.",
    "Check \"Remove trees\" to remove trees.",
    "Check \"Change density\" to enable changes to the density of trees.",
    HazardousLine,
    "Check \"Impassable\" to make trees impassable.",
    StrictLine,
    ChanceLine,
    "Adjust \"Grouping\" slider to specify random tree selection (1 = many small patches, 4 = few large patches).",
    "Adjust \"Prefer\" selection to change tree images to a particular type.",
};

constexpr std::array HazemakerText{
    "This will add or remove smoke, which can be handy for simulating a foggy battlefield.",
    "The option for extra smoke will only apply when smoke is being added.",
    "It is perfectly valid to \"Add\", \"Extra\" and \"Remove\" at the same time, but note that the grouping used "
    "for removing smoke, will be less than specified.",
    "Changing the wind direction will only affect scenarios, not maps.",
    "",
    "Check \"Add smoke\" to add smoke.",
    "Check \"Extra smoke\" to use more smoke when adding, for a more varied result.",
    "Check \"Remove smoke\" to remove smoke.",
    StrictLine,
    ChanceLine,
    "Adjust \"Density\" slider to specify how effective the changes are (0% = light, 100% = heavy)",
    "Adjust \"Grouping\" slider to specify smoke placement (1 = many small clouds, 4 = few large clouds).",
    "Adjust \"Wind from\" selection to specify how smoke drifts.",
};

constexpr std::array DaubsterText{
    "This will add or remove mud, without changing the terrain graphics. Using this can produce brown, clear "
    "terrain, as well as green, muddy terrain.",
    "",
    "Check \"Add mud\" to add patches of invisible mud.",
    "Check \"Remove mud\" to remove mud attributes.",
    StrictLine,
    ChanceLine,
    "Adjust \"Grouping\" slider to specify mud placement (1 = many small patches, 4 = few large patches).",
};

// N is deduced from the array, so descriptions of different lengths share this one conversion and
// yield the same type for TaskPresentation::description.
template <size_t N>
QStringList lines(const std::array<const char*, N>& text)
{
    QStringList list;
    for (const char* line : text)
        list << QString::fromUtf8(line);
    return list;
}

// What the task switch does for each task, in the order the switch compares
// the names: the Process button's hint, the slider labels refreshed after the
// options are loaded (in that order), and the description.
struct TaskPresentation {
    // The key by which both comboTaskClick and refreshSliderLabels find an entry. The table is
    // searched for it and not indexed by it, so the entries need not follow the enum's order.
    TaskKind kind;
    const char* processHint;
    std::array<TaskOption, 3> sliderRefresh;
    // How many of the three slots above are in use. The unused ones hold a value-initialised
    // TaskOption, which looks like a real option, so loops must stop at this count and not at the
    // array's size.
    int sliderRefreshCount;
    // A plain function pointer, which the captureless lambdas in the table convert to. The
    // QStringList is therefore built at each task switch, and none is held between switches.
    QStringList (*description)();
};
// The size is fixed by TaskKindCount. An entry too many does not compile, but one too few does: it
// would be value-initialised with a null description function, so a new task kind needs its entry
// here.
const std::array<TaskPresentation, tasks::TaskKindCount> TaskPresentations{{
    {TaskKind::Axlebreaker, "Convert secondary roads to Axlebreaker",
     {TaskOption::Chance, TaskOption::Grouping}, 2, [] { return lines(AxlebreakerText); }},
    {TaskKind::Morassifier, "Enhance swamp and marsh", {TaskOption::Chance}, 1, [] { return lines(MorassifierText); }},
    {TaskKind::Flintscar, "Enhance rough terrain", {TaskOption::Chance}, 1, [] { return lines(FlintscarText); }},
    {TaskKind::Cragheaver, "Raise entire map", {}, 0, [] { return lines(CragheaverText); }},
    {TaskKind::Sylvanwright, "Adjust tree types",
     {TaskOption::Density, TaskOption::Grouping, TaskOption::Chance}, 3, [] { return lines(SylvanwrightText); }},
    {TaskKind::Hazemaker, "Adjust smoke levels",
     {TaskOption::Density, TaskOption::Chance, TaskOption::Grouping}, 3, [] { return lines(HazemakerText); }},
    {TaskKind::Daubster, "Adjust mud", {TaskOption::Chance, TaskOption::Grouping}, 2,
     [] { return lines(DaubsterText); }},
}};

// The window hides, snapshots and disables the option controls by walking this list. An option
// left out would stay on screen after a task switch, keep its default in the run's options and
// remain editable during a run. A new option needs an entry here and a case in optionWidgets.
constexpr std::array AllOptions{
    TaskOption::MudroadMud, TaskOption::MudroadTrail, TaskOption::MudroadRough, TaskOption::Strict,
    TaskOption::Chance,     TaskOption::Grouping,     TaskOption::Density,      TaskOption::Hazardous,
    TaskOption::Impassable, TaskOption::MountWater,   TaskOption::TreeAdd,      TaskOption::TreeRemove,
    TaskOption::TreeDensity, TaskOption::Prefer,      TaskOption::Wind,         TaskOption::SmokeAdd,
    TaskOption::SmokeExtra, TaskOption::SmokeRemove,  TaskOption::MudAdd,       TaskOption::MudRemove,
};

// The parent given to the constructor owns the widget and deletes it, so the pointers kept from
// here are only for access and must not be deleted. The coordinates are relative to that parent.
template <class Widget>
Widget* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* placeLabel(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height,
                   Qt::Alignment horizontal)
{
    auto* label = place<QLabel>(parent, name, left, top, width, height);
    label->setText(QString::fromUtf8(caption));
    label->setAlignment(horizontal | Qt::AlignTop);
    return label;
}

// The initial state matters beyond the first display: optionsFromControls reads it at the first
// task switch and hands it to the loading of the options.
QCheckBox* placeCheck(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                      int height, bool checked)
{
    auto* box = place<QCheckBox>(parent, name, left, top, width, height);
    box->setText(QString::fromUtf8(caption));
    box->setChecked(checked);
    return box;
}

// The range has to be set before the position, because a QSlider starts with the range 0 to 99 and
// would clamp a position of 100 to 99. The page step is a tenth of the range but at least 1: 10
// for 0 to 100, and 1 for 1 to 4, where the division gives 0.
QSlider* placeSlider(QWidget* parent, const char* name, int left, int top, int width, int height, int minimum,
                     int maximum, int position, const char* hint)
{
    auto* slider = place<QSlider>(parent, name, left, top, width, height);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(std::max(1, (maximum - minimum) / 10));
    slider->setValue(position);
    slider->setToolTip(QString::fromUtf8(hint));
    return slider;
}

// Adding items to an empty combo box selects the first one, so the selection is cleared
// afterwards. The list then reads -1 until a task's value is put into it.
QComboBox* placeList(QWidget* parent, const char* name, int left, int top, int width, int height,
                     const QStringList& items)
{
    auto* list = place<QComboBox>(parent, name, left, top, width, height);
    list->addItems(items);
    list->setCurrentIndex(-1);
    return list;
}

QToolButton* placeBrowseButton(QWidget* parent, const char* name, int left, int top, const char* hint)
{
    auto* button = place<QToolButton>(parent, name, left, top, 25, 25);
    button->setText(QStringLiteral("..."));
    button->setAutoRaise(true);
    // Without focus of its own, the button leaves the focus in the input field when it is clicked,
    // so the click does not count as leaving the field and the title file is not read before the
    // dialog opens.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QString::fromUtf8(hint));
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    return button;
}

QPushButton* placeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                         const char* hint)
{
    auto* button = place<QPushButton>(parent, name, left, top, 69, 25);
    button->setText(QString::fromUtf8(caption));
    button->setAutoDefault(false);
    // A null hint leaves the button without a tool tip. The Process button starts that way because
    // each task switch sets its hint.
    if (hint)
        button->setToolTip(QString::fromUtf8(hint));
    return button;
}

// Tries the sizes from 13 down to 9 and stops at the first whose captions fit in 1181 pixels. A
// face that measures 1250 at 13 pixels is too wide, while at 12 it comes to about 1154 and is
// taken. If none fits, the font leaves the loop at 9.
QFont designFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Helvetica")});
    for (int pixels = FontPixelHeight; pixels >= SmallestFontPixelHeight; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(QString::fromUtf8(CaptionRun)) <= ArialCaptionRunWidth)
            break;
    }
    return font;
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Going through UTF-16 lets the path type do the conversion for the platform. A narrow string
// would be read in the platform's own narrow encoding, which on Windows need not be UTF-8, and
// names with other letters could then miss their file.
std::filesystem::path pathOf(const QString& name) { return std::filesystem::path(name.toStdU16String()); }

// The replace prompt. When the output's title file would be replaced too (or
// alone), it names every file it will replace.
QString replaceQuestion(const std::vector<std::string>& names)
{
    QString text = QString::fromUtf8(ReplaceQuestion);
    // A single name that TitleFileName would change is the map itself, and the plain question is
    // enough for it. A single name that it leaves as it is must be a title file, so that one goes
    // on to be listed.
    if (names.size() == 1 && mapfile::TitleFileName(names[0]) != names[0])
        return text;
    text += QStringLiteral("\r\rThese files will be replaced:");
    for (const std::string& name : names)
        text += QLatin1Char('\r') + fromUtf8(name);
    return text;
}

// "Done!", and below it what the designer should know of the run: a title
// file not written, sections passed through.
QString doneText(const RunResult& result)
{
    // A blank line separates the message from the first note, and each later note only starts a
    // new line. Two notes give "message, blank line, note, note", and without notes the message
    // stands alone.
    QString text = QString::fromUtf8(DoneMessage);
    for (size_t i = 0; i < result.notes.size(); ++i)
        text += (i == 0 ? QStringLiteral("\r\r") : QStringLiteral("\r")) + fromUtf8(result.notes[i]);
    return text;
}

} // namespace

// While a run goes on: the wait cursor for the whole application, and the
// controls whose values the run took (and the Process button) disabled, so
// the window stays live without touching the run. Both are undone on every
// way out.
class TfrmMain::RunBusy {
public:
    // The focused widget is noted in the initialiser, before anything is disabled, because
    // disabling it makes Qt move the focus elsewhere.
    explicit RunBusy(TfrmMain& window) : m_focus(window.focusWidget())
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The About and Exit buttons are left out on purpose of this list, so they still answer
        // during a run. Exit then goes through closeEvent, which puts the closing off until the
        // run has ended.
        QList<QWidget*> controls{window.comboTask, window.edtInput,  window.btnInput, window.edtOutput,
                                 window.btnOutput, window.edtTitle,  window.btnProcess};
        for (const TaskOption option : AllOptions)
            for (QWidget* widget : window.optionWidgets(option))
                if (!qobject_cast<QLabel*>(widget))
                    controls << widget;
        // Each widget's own state is recorded before it is disabled. Strict may already be
        // disabled because Grouping is 1, and enabling everything afterwards would lose that.
        for (QWidget* widget : controls) {
            m_enabled.push_back({widget, widget->isEnabled()});
            widget->setEnabled(false);
        }
    }
    // The controls are enabled before the focus goes back, since a disabled widget cannot take it.
    // btnProcessClick destroys this object before it shows a box, so that the box appears with a
    // normal cursor and a working window behind it.
    ~RunBusy()
    {
        for (const auto& [widget, enabled] : m_enabled)
            widget->setEnabled(enabled);
        if (m_focus && m_focus->isEnabled() && m_focus->isVisible())
            m_focus->setFocus();
        // Override cursors form a stack, so this has to match the single push in the constructor
        // exactly.
        QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor and the enabled states a second time, so copying is ruled
    // out.
    RunBusy(const RunBusy&) = delete;
    RunBusy& operator=(const RunBusy&) = delete;

private:
    // A QPointer turns null if the widget is destroyed during the run, and the destructor tests
    // for that before it uses it.
    QPointer<QWidget> m_focus;
    std::vector<std::pair<QWidget*, bool>> m_enabled;
};

// The caller keeps ownership of the dialogs, which must outlive the window because only a
// reference is kept.
TfrmMain::TfrmMain(WindowStart start, Dialogs& dialogs, QWidget* parent) : TfrmMain(std::move(start), &dialogs, parent)
{
}

// The null pointer tells the common constructor to create dialogs of the window's own.
TfrmMain::TfrmMain(WindowStart start, QWidget* parent) : TfrmMain(std::move(start), nullptr, parent) {}

// The reference m_dialogs binds either to the caller's object or to the one in m_ownDialogs.
// Members are initialised in the order of their declaration, so m_ownDialogs has to be declared
// before m_dialogs for the second case to work.
TfrmMain::TfrmMain(WindowStart start, Dialogs* dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_start(std::move(start)), m_ownDialogs(dialogs ? nullptr : std::make_unique<WidgetDialogs>(this)),
      m_dialogs(dialogs ? *dialogs : *m_ownDialogs), m_workspace(std::make_unique<Workspace>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromUtf8(DesignCaption));
    setFixedSize(ClientWidth, ClientHeight);
    // Set before the controls are created, which inherit it from the window. The steps that follow
    // depend on their order too: setTabOrder uses the pointers createControls fills in, and
    // FormCreate writes into those controls.
    setFont(designFont());
    createControls();
    setTabOrder();
    // The window is centred on the part of the screen that panels and task bars leave free.
    // Without a primary screen its position is left to the platform.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

// Defaulted in this file, where Workspace and the dialogs are complete types, as a unique_ptr
// needs when it deletes what it owns.
TfrmMain::~TfrmMain() = default;

// Controls of different tasks share the same places: "Raise water", "Hazardous", "Add smoke" and
// both "Add mud" boxes all stand at 68, 244. The layout works because a task switch shows only one
// task's controls, so two options of the same task must not be given overlapping places.
void TfrmMain::createControls()
{
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centred = Qt::AlignHCenter;

    Label4 = placeLabel(this, "Label4", "Task", 24, 8, 38, 16, right);
    comboTask = placeList(this, "comboTask", 68, 4, 429, 24, {});
    for (const std::string_view name : tasks::TaskNames)
        comboTask->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    // placeList cleared the selection of a list that was still empty, and the names added since
    // have selected the first one. It is cleared again so that FormCreate alone decides on the
    // task.
    comboTask->setCurrentIndex(-1);

    Label5 = placeLabel(this, "Label5", "Info", 24, 36, 38, 16, right);
    pnlInfo = place<QFrame>(this, "pnlInfo", 68, 32, 425, 117);
    pnlInfo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlInfo->setLineWidth(1);
    // The box is a child of the panel, so its coordinates count from the panel's corner. One pixel
    // is left on each side for the sunken frame: 423 by 115 inside 425 by 117.
    memoDesc = place<QPlainTextEdit>(pnlInfo, "memoDesc", 1, 1, 423, 115);
    memoDesc->setReadOnly(true);
    memoDesc->setFrameShape(QFrame::NoFrame);
    // With the scroll bar permanently there, the width for wrapping is the same for short and long
    // descriptions.
    memoDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoDesc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoDesc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The window has to see this box's focus events, which go to the box itself. eventFilter
    // passes the focus on from here, and does the reading of the title when the input field is
    // left.
    memoDesc->installEventFilter(this);

    Label1 = placeLabel(this, "Label1", "Input", 24, 160, 38, 16, right);
    edtInput = place<QLineEdit>(this, "edtInput", 68, 156, 393, 24);
    edtInput->installEventFilter(this);
    btnInput = placeBrowseButton(this, "btnInput", 468, 156, "Click to browse for the input file");
    Label2 = placeLabel(this, "Label2", "Output", 24, 188, 38, 16, right);
    edtOutput = place<QLineEdit>(this, "edtOutput", 68, 184, 393, 24);
    btnOutput = placeBrowseButton(this, "btnOutput", 468, 184, "Click to browse for the output file");
    Label3 = placeLabel(this, "Label3", "Title", 24, 216, 38, 16, right);
    edtTitle = place<QLineEdit>(this, "edtTitle", 68, 212, 425, 24);
    edtTitle->setMaxLength(mapfile::TitleFieldMaxChars);

    chkMountWater = placeCheck(this, "chkMountWater", "Raise water", 68, 244, 93, 17, true);
    chkHazardous = placeCheck(this, "chkHazardous", "Hazardous", 68, 244, 85, 17, true);
    chkImpassable = placeCheck(this, "chkImpassable", "Impassable", 172, 244, 89, 17, true);
    chkTreeAdd = placeCheck(this, "chkTreeAdd", "Add trees", 284, 244, 77, 17, true);
    chkTreeRemove = placeCheck(this, "chkTreeRemove", "Remove trees", 376, 244, 101, 17, true);
    chkTreeDensity = placeCheck(this, "chkTreeDensity", "Change density", 376, 260, 117, 17, true);
    lblTreePrefer = placeLabel(this, "lblTreePrefer", "Prefer:", 324, 284, 45, 17, right);
    lblTreePrefer->setWordWrap(true);
    comboPrefer = placeList(this, "comboPrefer", 376, 280, 113, 24,
                            {QStringLiteral("Coniferous"), QStringLiteral("Deciduous"), QStringLiteral("Don't care")});
    chkMudroadMud = placeCheck(this, "chkMudroadMud", "Add mud", 68, 244, 97, 17, true);
    chkMudroadTrail = placeCheck(this, "chkMudroadTrail", "Add trail", 196, 244, 97, 17, true);
    chkMudroadRough =
        placeCheck(this, "chkMudroadRough", "Make neighbours \"invisible rough\"", 68, 264, 245, 17, true);
    chkMudAdd = placeCheck(this, "chkMudAdd", "Add mud", 68, 244, 97, 17, true);
    chkMudRemove = placeCheck(this, "chkMudRemove", "Remove mud", 68, 264, 105, 17, true);
    chkSmokeAdd = placeCheck(this, "chkSmokeAdd", "Add smoke", 68, 244, 89, 17, true);
    chkSmokeExtra = placeCheck(this, "chkSmokeExtra", "Extra smoke", 224, 244, 97, 17, true);
    // The one check box that starts unchecked, so that adding and removing smoke are not both on
    // from the outset.
    chkSmokeRemove = placeCheck(this, "chkSmokeRemove", "Remove smoke", 376, 244, 113, 17, false);
    lblWind = placeLabel(this, "lblWind", "Wind from:", 368, 276, 69, 17, right);
    lblWind->setWordWrap(true);
    comboWind = placeList(this, "comboWind", 440, 272, 49, 24,
                          {QStringLiteral("W"), QStringLiteral("NW"), QStringLiteral("NE"), QStringLiteral("E"),
                           QStringLiteral("SE"), QStringLiteral("SW")});

    lblDensity = placeLabel(this, "lblDensity", "Density", 4, 264, 58, 16, right);
    // The readout's text has to agree with the slider's initial position by hand, because the
    // slider is given its value before its signal is connected.
    lblDenseval = placeLabel(this, "lblDenseval", "100%", 68, 264, 37, 17, centred);
    scrDensity = placeSlider(this, "scrDensity", 108, 264, 213, 16, 0, 100, 100,
                             "Adjust the density of changes being made (100% = heavy, 0% = light)");
    lblChance = placeLabel(this, "lblChance", "Chance", 4, 284, 58, 16, right);
    lblProcess = placeLabel(this, "lblProcess", "100%", 68, 284, 37, 17, centred);
    scrProcess = placeSlider(this, "scrProcess", 108, 284, 213, 16, 0, 100, 100,
                             "Adjust the chance of changes being made (100% = always, 0% = never)");
    lblLumpiness = placeLabel(this, "lblLumpiness", "Grouping", 8, 304, 54, 16, right);
    lblLumpval = placeLabel(this, "lblLumpval", "4", 68, 304, 37, 17, centred);
    scrLumpiness = placeSlider(this, "scrLumpiness", 108, 304, 101, 16, 1, 4, 4,
                               "Adjust the distribution of changes being made (1 = smooth, 4 = lumpy)");
    chkDespeckle = placeCheck(this, "chkDespeckle", "Strict", 212, 304, 53, 17, true);
    chkDespeckle->setToolTip(QStringLiteral("Check this to disallow single hex groups"));

    btnAbout = placeButton(this, "btnAbout", "&About", 272, 308, nullptr);
    btnProcess = placeButton(this, "btnProcess", "&Process", 348, 308, nullptr);
    // This marks the button as the default one, but only a QDialog would give the Enter key to it.
    // In this plain QWidget, keyPressEvent does that.
    btnProcess->setDefault(true);
    btnExit = placeButton(this, "btnExit", "E&xit", 424, 308, "Exit");

    // The per-task controls stay hidden until a task shows them.
    for (const TaskOption option : AllOptions)
        for (QWidget* widget : optionWidgets(option))
            if (option != TaskOption::Chance)
                widget->hide();

    // The activated signal comes only from a choice by the user. Setting the index in code
    // therefore does not start a task switch, which lets comboTaskClick put the selection back
    // during a run and obliges FormCreate to call the switch itself. Choosing the same task again
    // does raise it, and loads the options anew.
    connect(comboTask, &QComboBox::activated, this, &TfrmMain::comboTaskClick);
    // The valueChanged signal also comes when the code moves a slider, but not when the value set
    // equals the present one. refreshSliderLabels covers that second case.
    connect(scrProcess, &QSlider::valueChanged, this, &TfrmMain::scrProcessChange);
    connect(scrDensity, &QSlider::valueChanged, this, &TfrmMain::scrDensityChange);
    connect(scrLumpiness, &QSlider::valueChanged, this, &TfrmMain::scrLumpinessChange);
    connect(btnInput, &QToolButton::clicked, this, &TfrmMain::btnInputClick);
    connect(btnOutput, &QToolButton::clicked, this, &TfrmMain::btnOutputClick);
    connect(btnProcess, &QPushButton::clicked, this, &TfrmMain::btnProcessClick);
    connect(btnAbout, &QPushButton::clicked, this, &TfrmMain::btnAboutClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmMain::btnExitClick);
    // The textEdited signal is for the user's typing only. The setText in placeTitle does not
    // raise it, so placeTitle sets the length limit itself.
    connect(edtTitle, &QLineEdit::textEdited, this, &TfrmMain::titleEdited);
}

void TfrmMain::setTabOrder()
{
    // Labels and browse buttons are absent because neither takes the focus. The controls of all
    // tasks are chained together, and Tab passes over the hidden ones, so the order needs no
    // change at a task switch.
    const std::array<QWidget*, 28> order{
        edtInput,      edtOutput,     edtTitle,      chkMountWater,   chkHazardous,    chkImpassable, chkTreeAdd,
        chkTreeRemove, chkTreeDensity, comboPrefer,  chkMudroadMud,   chkMudroadTrail, chkMudroadRough, chkMudAdd,
        chkMudRemove,  chkSmokeAdd,   chkSmokeExtra, chkSmokeRemove,  comboWind,       scrDensity,    scrProcess,
        scrLumpiness,  chkDespeckle,  btnAbout,      btnProcess,      btnExit,         comboTask,     memoDesc,
    };
    // Each call puts one widget directly after another, so the pairs are linked from front to
    // back: 27 calls for 28 widgets. The class name is needed because this method's own name hides
    // Qt's static function.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// The control that holds the value must come last in each list, after its labels.
// optionsFromControls and showOptions rely on this when they take back().
QList<QWidget*> TfrmMain::optionWidgets(TaskOption option) const
{
    switch (option) {
    case TaskOption::MudroadMud: return {chkMudroadMud};
    case TaskOption::MudroadTrail: return {chkMudroadTrail};
    case TaskOption::MudroadRough: return {chkMudroadRough};
    case TaskOption::Strict: return {chkDespeckle};
    case TaskOption::Chance: return {lblChance, lblProcess, scrProcess};
    case TaskOption::Grouping: return {lblLumpiness, lblLumpval, scrLumpiness};
    case TaskOption::Density: return {lblDensity, lblDenseval, scrDensity};
    case TaskOption::Hazardous: return {chkHazardous};
    case TaskOption::Impassable: return {chkImpassable};
    case TaskOption::MountWater: return {chkMountWater};
    case TaskOption::TreeAdd: return {chkTreeAdd};
    case TaskOption::TreeRemove: return {chkTreeRemove};
    case TaskOption::TreeDensity: return {chkTreeDensity};
    case TaskOption::Prefer: return {lblTreePrefer, comboPrefer};
    case TaskOption::Wind: return {lblWind, comboWind};
    case TaskOption::SmokeAdd: return {chkSmokeAdd};
    case TaskOption::SmokeExtra: return {chkSmokeExtra};
    case TaskOption::SmokeRemove: return {chkSmokeRemove};
    case TaskOption::MudAdd: return {chkMudAdd};
    case TaskOption::MudRemove: return {chkMudRemove};
    }
    // Reached only by a value no case names. The callers that take back() need a list that is not
    // empty, so every entry of AllOptions must have a case above.
    return {};
}

// Reads every option, hidden ones included, so the result is complete whatever task is selected.
// It is a copy, which later changes to the controls do not touch. A check box gives 1 or 0, and a
// list gives its position or -1 for no selection.
tasks::TaskOptions TfrmMain::optionsFromControls() const
{
    tasks::TaskOptions options;
    for (const TaskOption option : AllOptions) {
        // The last widget is the one with the value. The casts below then find out which of the
        // three kinds of control it is.
        QWidget* control = optionWidgets(option).back();
        int value = 0;
        if (const auto* box = qobject_cast<QCheckBox*>(control))
            value = box->isChecked() ? 1 : 0;
        else if (const auto* slider = qobject_cast<QSlider*>(control))
            value = slider->value();
        else if (const auto* list = qobject_cast<QComboBox*>(control))
            value = list->currentIndex();
        setOptionValue(options, option, value);
    }
    return options;
}

// Only the options of this task are written, so hidden controls keep what an earlier task left in
// them. Values out of range are tolerated: a slider clamps to its range, and a list shows no
// selection. The Wind list has six entries, so 5 selects "SW" and 6 gives -1.
void TfrmMain::showOptions(TaskKind kind, const tasks::TaskOptions& options)
{
    for (const OptionSetting& setting : taskOptionSettings(kind)) {
        QWidget* control = optionWidgets(setting.option).back();
        const int value = optionValue(options, setting.option);
        if (auto* box = qobject_cast<QCheckBox*>(control))
            box->setChecked(value != 0);
        else if (auto* slider = qobject_cast<QSlider*>(control))
            slider->setValue(value);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
    }
}

// A slider that is set to the value it already has sends no signal, so the handlers are called
// directly after loading. For Grouping this matters beyond the readout, since its handler also
// decides whether Strict is enabled.
void TfrmMain::refreshSliderLabels(TaskKind kind)
{
    for (const TaskPresentation& presentation : TaskPresentations) {
        if (presentation.kind != kind)
            continue;
        for (int i = 0; i < presentation.sliderRefreshCount; ++i) {
            switch (presentation.sliderRefresh[i]) {
            case TaskOption::Chance: scrProcessChange(); break;
            case TaskOption::Density: scrDensityChange(); break;
            case TaskOption::Grouping: scrLumpinessChange(); break;
            default: break;
            }
        }
    }
}

void TfrmMain::fillDescription(const QStringList& text)
{
    memoDesc->setPlainText(text.join(QLatin1Char('\n')));
    // textCursor returns a copy, so moving it has no effect on the box until it is set again. The
    // new description then shows from its first line.
    QTextCursor caret = memoDesc->textCursor();
    caret.movePosition(QTextCursor::Start);
    memoDesc->setTextCursor(caret);
    memoDesc->ensureCursorVisible();
}

// ---- Start-up -----------------------------------------------------------------

void TfrmMain::FormCreate()
{
    // The one seeding of the random source.
    m_workspace->random.reseed(
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));

    // Opened before anything is read from it below, and kept open until the window closes, since
    // each task switch loads from it and each run saves to it.
    m_settings = std::make_unique<SettingsFile>(m_start.settings, m_start.settingsNotes);

    // An empty value counts the same as no entry: in both cases the name comes from the command
    // line's arguments or the install folders.
    std::string input = m_settings->readString(GeneralSection, InputFilenameKey, "");
    if (input.empty())
        input = defaultInputName(m_start.arguments, m_start.install);
    edtInput->setText(fromUtf8(input));

    std::string output = m_settings->readString(GeneralSection, OutputFilenameReadKey, "");
    if (output.empty())
        output = defaultOutputName(m_start.arguments, m_start.install);
    edtOutput->setText(fromUtf8(output));

    // Reads the name out of the input field, so it must follow the setText above.
    readTitleFile();

    // With no entry the first task is selected. A stored number outside the list, such as -1,
    // selects nothing, and the switch below then ends in the no-task state.
    const int lastTask = m_settings->readInteger(GeneralSection, LastTaskKey, 0);
    comboTask->setCurrentIndex(lastTask >= 0 && lastTask < comboTask->count() ? lastTask : -1);
    comboTaskClick();
}

// ---- The task switch ------------------------------------------------------------

void TfrmMain::comboTaskClick()
{
    // The list is disabled once the run proper has begun, but a run also counts as going on during
    // the name check and the replace prompt. This guard covers that stretch as well.
    if (m_running) {
        // The run's task stays selected until the run has ended.
        comboTask->setCurrentIndex(m_runTaskPosition);
        return;
    }
    // With nothing selected the text is empty, the caption is the prefix alone and no entry of the
    // table matches below.
    const QString text = comboTask->currentIndex() >= 0 ? comboTask->currentText() : QString();
    setWindowTitle(QString::fromUtf8(TaskCaptionPrefix) + text);
    QGuiApplication::setApplicationDisplayName(text);

    // Cleared first, so that it stays empty when no entry matches. That emptiness selects the
    // no-task branch below and also makes btnProcessClick return at once.
    m_task.reset();
    for (const TaskOption option : AllOptions)
        for (QWidget* widget : optionWidgets(option))
            widget->hide();
    memoDesc->clear();
    // Undoes the disabling by an earlier switch to no task. The branch at the end disables it
    // again if this one finds no task either.
    btnProcess->setEnabled(true);

    for (const TaskPresentation& presentation : TaskPresentations) {
        if (text != QString::fromUtf8(tasks::taskName(presentation.kind).data(),
                                      static_cast<int>(tasks::taskName(presentation.kind).size())))
            continue;
        // From here the order matters: the controls' present values are read before showOptions
        // overwrites them, and the slider handlers run after it, when the new values are in place.
        m_task = presentation.kind;
        btnProcess->setToolTip(QString::fromUtf8(presentation.processHint));
        for (const TaskOption option : AllOptions)
            if (taskHasOption(presentation.kind, option))
                for (QWidget* widget : optionWidgets(option))
                    widget->show();
        const tasks::TaskOptions shown = optionsFromControls();
        // The settings pointer is empty once the window has closed, and the options then come from
        // the defaults. Either way the controls' values go along as the third argument.
        showOptions(presentation.kind, m_settings ? LoadTaskOptions(*m_settings, presentation.kind, shown)
                                                  : defaultTaskOptions(presentation.kind, shown));
        refreshSliderLabels(presentation.kind);
        fillDescription(presentation.description());
        break;
    }

    if (!m_task) {
        btnProcess->setToolTip(QString());
        // With Process disabled, neither the button nor the Enter key can start a run without a
        // task.
        btnProcess->setEnabled(false);
        QString entry = QString::fromUtf8(NoTaskText.data(), static_cast<int>(NoTaskText.size()));
        // A carriage return starts a new line in the box.
        entry.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        fillDescription({entry});
    }
}

// ---- Sliders ----------------------------------------------------------------------

void TfrmMain::scrProcessChange() { lblProcess->setText(QString::asprintf("%d%%", scrProcess->value())); }

// The doubled percent sign prints a single one, so a position of 50 reads "50%".
void TfrmMain::scrDensityChange() { lblDenseval->setText(QString::asprintf("%d%%", scrDensity->value())); }

void TfrmMain::scrLumpinessChange()
{
    lblLumpval->setText(QString::asprintf("%d", scrLumpiness->value()));
    // Strict means nothing for the scattered masks of Grouping 1; its check
    // state is kept for when Grouping rises again.
    chkDespeckle->setEnabled(scrLumpiness->value() >= 2);
}

// ---- File names and the title -------------------------------------------------------

void TfrmMain::btnInputClick()
{
    // An empty result leaves both the field and the title as they were.
    const std::optional<std::string> chosen = m_dialogs.chooseInputMap(edtInput->text().toStdString());
    if (!chosen)
        return;
    edtInput->setText(QDir::toNativeSeparators(fromUtf8(*chosen)));
    // Setting the text does not move the focus, so edtInputExit would not be called for the new
    // name and the title is read here.
    readTitleFile();
}

void TfrmMain::btnOutputClick()
{
    // The title is not read again here, since it is taken from the input's title file and not from
    // the output's.
    const std::optional<std::string> chosen = m_dialogs.chooseOutputMap(edtOutput->text().toStdString());
    if (!chosen)
        return;
    edtOutput->setText(QDir::toNativeSeparators(fromUtf8(*chosen)));
}

void TfrmMain::edtInputExit()
{
    // When a run begins, RunBusy disables the input field, which may take the focus from it and so
    // lead here. Without the test the title field could be overwritten from the file while the run
    // goes on.
    if (!m_running)
        readTitleFile();
}

void TfrmMain::readTitleFile()
{
    // A missing or unreadable title file leaves the title as it is.
    std::optional<std::string> title;
    std::string note;
    try {
        title = mapfile::ReadTitleFile(pathOf(edtInput->text()), &note);
    } catch (const std::exception&) {
        // Returning before placeTitle is what keeps the present title. An empty result without an
        // exception has the same outcome through the test further down.
        return;
    }
    // Silent in the window, as a missing title file is; said on stderr.
    if (!note.empty())
        std::cerr << "rutmire: " << note << "\n";
    if (title)
        placeTitle(fromUtf8(*title));
}

// The designer may type at most 32 characters, but a longer title read from a
// title file is shown whole. The limit therefore stands at the longer of 32
// and the text's present length: typing cannot lengthen a long title, and
// deleting lowers the limit with the text until it is back at 32.
void TfrmMain::placeTitle(const QString& title)
{
    // The limit goes first, because a QLineEdit cuts text down to its maximum length. A title of
    // 40 characters raises the limit to 40 and is then shown whole, while one of 10 leaves it at
    // 32.
    edtTitle->setMaxLength(std::max<int>(mapfile::TitleFieldMaxChars, static_cast<int>(title.size())));
    edtTitle->setText(title);
}

void TfrmMain::titleEdited(const QString& text)
{
    // The text has already changed when this runs, so the limit is at least its length and nothing
    // is cut. When a title of 40 is shortened to 35 the limit falls to 35, and at 20 it is 32
    // again.
    edtTitle->setMaxLength(std::max<int>(mapfile::TitleFieldMaxChars, static_cast<int>(text.size())));
}

void TfrmMain::memoDescEnter()
{
    // The box passes the focus on to Process, so that Enter starts the run. When the button is
    // disabled, for want of a task or during a run, the focus stays in the box.
    if (btnProcess->isEnabled() && btnProcess->isVisible())
        btnProcess->setFocus(Qt::OtherFocusReason);
}

// ---- The run ------------------------------------------------------------------------

void TfrmMain::btnProcessClick()
{
    // The run handles pending messages as it goes, so another click or Enter could arrive here
    // before it has ended. The flag keeps the workspace to one run at a time.
    if (m_running || !m_task)
        return;

    // Everything the run needs is copied before it starts, and the same copies are saved to the
    // settings afterwards. What is stored is therefore what was run, whatever the fields hold by
    // then.
    RunRequest request;
    request.inputName = edtInput->text().toStdString();
    request.outputName = edtOutput->text().toStdString();
    request.title = edtTitle->text().toStdString();
    request.task = *m_task;
    request.options = optionsFromControls();
    const int taskPosition = comboTask->currentIndex();

    // Set before the run can handle any message, because closeEvent, comboTaskClick and
    // edtInputExit all look at it.
    m_running = true;
    m_runTaskPosition = taskPosition;
    // The busy state starts with the run proper, after the name check and the
    // replace prompt: a refused or cancelled click never shows the wait cursor.
    std::optional<RunBusy> busy;
    RunCallbacks callbacks;
    // The first call creates the busy state and later calls find it there. It is created before
    // the events are handled, so no event of the run proper reaches a control that is still
    // enabled.
    callbacks.processMessages = [&] {
        if (!busy)
            busy.emplace(*this);
        QCoreApplication::processEvents();
    };
    callbacks.confirmReplace = [&](const std::vector<std::string>& names) {
        return m_dialogs.askYesNo(replaceQuestion(names).toStdString());
    };

    RunResult result;
    try {
        result = ProcessRun(*m_workspace, request, callbacks);
    } catch (const std::exception& e) {
        // A standard exception is turned into an ordinary failed result, so that it takes the same
        // way out as the others and the running flag is cleared at the end.
        result.status = RunStatus::Failed;
        result.message = std::string("The run failed: ") + e.what();
    }

    switch (result.status) {
    case RunStatus::Refused:
        // Each case ends the busy state before it shows a box or moves the focus. Resetting it is
        // harmless when the run stopped before it began.
        busy.reset();
        m_dialogs.showWarning(result.message);
        // The field can take the focus only because the reset above has enabled it again.
        edtOutput->setFocus(Qt::OtherFocusReason);
        break;
    case RunStatus::Cancelled:
        // The user has just answered the prompt, so no box follows, and the settings are left
        // alone as after a refusal.
        busy.reset();
        break;
    case RunStatus::Done:
    case RunStatus::Failed: {
        // A failure to save is kept here and reported later, since a box shown at this point would
        // still have the wait cursor over it.
        std::optional<std::string> settingsError;
        if (m_settings) {
            try {
                // The choices are saved after a failed run too, so the names and options that were
                // tried are there at the next start.
                SaveRunSettings(*m_settings, taskPosition, request.inputName, request.outputName, request.task,
                                request.options);
            } catch (const SettingsWriteError& e) {
                settingsError = e.what();
            }
        }
        busy.reset();
        if (result.status == RunStatus::Failed)
            m_dialogs.showWarning(result.message);
        // A failed run whose settings could not be saved shows two warnings in turn. A finished
        // run in the same case shows this warning in place of the done message.
        if (settingsError)
            m_dialogs.showWarning(*settingsError);
        if (result.status == RunStatus::Done && !settingsError)
            m_dialogs.showInformation(doneText(result).toStdString());
        break;
    }
    }

    // Cleared only after the boxes, which handle events of their own while they are open. A close
    // asked for in that time is still put off.
    m_running = false;
    m_runTaskPosition = -1;
    // This has to come after the flag is cleared, or closeEvent would put the close off once more.
    if (m_closeWhenIdle)
        close();
}

// ---- About and Exit -------------------------------------------------------------------

void TfrmMain::btnAboutClick()
{
    m_dialogs.showInformation(std::string(AboutText));
}

// Goes through closeEvent like the window's own close button, so that a run in progress is
// respected in both cases.
void TfrmMain::btnExitClick() { close(); }

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        // The run still uses the settings file and the workspace: close once
        // it has ended.
        m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    // Releases the settings file when the window closes and not when it is destroyed. Code that
    // may run later has to test the pointer, as comboTaskClick and btnProcessClick do.
    m_settings.reset();
    event->accept();
}

// Enter presses the focused push button, and otherwise the default button
// (Process), as in a dialog.
void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // Return is the main key and Enter the one on the number pad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
            button->click();
        else if (btnProcess->isEnabled() && btnProcess->isVisible())
            btnProcess->click();
        // The key counts as used even when no button could be pressed, so it is not passed on to a
        // parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The filter sees an event before the watched widget does. It only reacts and does not hold
// anything back: the base class's result lets the event go on to the box or the field, which still
// needs it to draw its focus.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memoDesc && event->type() == QEvent::FocusIn) {
        memoDescEnter();
    } else if (watched == edtInput && event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the window is leaving the field;
        // another window or a popup taking the focus is not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edtInputExit();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rutmire::window
