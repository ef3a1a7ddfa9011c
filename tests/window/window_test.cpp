// The Qt window under the offscreen platform: that its widgets stand where
// the layout table puts them, show the presenter's state after every action,
// and hand clicks, keys, typing and focus changes on to it; boxes are
// answered through the scripted dialogs. What the window does is tested
// through the presenter alone (tests/presenter); maps come from our own
// generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include "window_start_fixture.h"
#include "run/run.h"
#include "run/settings_file.h"
#include "window/tfrm_main.h"
#include "window/window_layout.h"
#include "window/window_texts.h"

namespace rutmire::window {

using namespace rutmire::run;
namespace {

using namespace testing;

// A string_view need not end in a zero, so the length is passed along. The bytes are read as
// UTF-8.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Holds one window at a time over the start, dialogs and temporary files of WindowStartTest. Tests
// usually write settings first, call open(), act through the widgets and then compare them with
// the presenter.
class WindowTest : public WindowStartTest {
protected:
    void TearDown() override
    {
        // The window uses the fixture's dialogs and files, so it must be gone before the base
        // class tears down.
        m_window.reset();
        WindowStartTest::TearDown();
    }

    // Opens a window, optionally with command line arguments, and returns once it is exposed and
    // active. The reference is good until the next open() or the end of the test.
    TfrmMain& open(std::vector<std::string> arguments = {})
    {
        // The old window is destroyed before start() runs for the new one, so the two never share
        // the settings file.
        m_window.reset();
        m_window = std::make_unique<TfrmMain>(start(std::move(arguments)), m_dialogs);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks depend on this.
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_window;
    }

    // Looks a widget up by its object name, which is the name in the layout table. Asking for
    // QWidget finds a control of whatever kind; a narrower type also checks the kind. Null comes
    // back after a recorded failure.
    template <class Control>
    Control* find(std::string_view name) const
    {
        auto* control = m_window->findChild<Control*>(qtext(name));
        if (!control)
            ADD_FAILURE() << "no control " << name;
        return control;
    }

    // Chooses a task as a user would: setCurrentIndex does not send activated, so it is sent by
    // hand. Position -1 clears the selection.
    void selectTask(int position) const
    {
        auto* list = find<QComboBox>("comboTask");
        list->setCurrentIndex(position);
        emit list->activated(position);
    }

    // Setting the text does not move the focus, so the input's title is not read here; that
    // happens when the field loses the focus or after browsing.
    void setNames(const fs::path& input, const fs::path& output) const
    {
        find<QLineEdit>("edtInput")->setText(QString::fromStdString(input.string()));
        find<QLineEdit>("edtOutput")->setText(QString::fromStdString(output.string()));
    }

    // The run happens inside the click, so its boxes and files can be checked as soon as this
    // returns. A disabled button ignores click().
    void clickProcess() const { find<QPushButton>("btnProcess")->click(); }

    // Every widget as the presenter's state for its row has it, and the window as its state.
    void expectWidgetsShowThePresenter() const
    {
        const MainPresenter& presenter = m_window->presenter();
        const WindowState window = presenter.windowState();
        EXPECT_EQ(m_window->windowTitle().toStdString(), window.caption);
        // The application title is optional in the state; when it is absent the window's titles
        // are not compared.
        if (window.applicationTitle) {
            EXPECT_EQ(m_window->windowIconText().toStdString(), *window.applicationTitle);
            EXPECT_EQ(m_window->applicationTitle().toStdString(), *window.applicationTitle);
        }
        EXPECT_EQ(m_window->width(), window.clientWidth);
        for (const ControlLayout& control : windowLayout()) {
            SCOPED_TRACE(std::string(control.name));
            QWidget* widget = find<QWidget>(control.name);
            // A fatal check leaves only this helper and not the test that called it, so the test's
            // later checks still run.
            ASSERT_NE(widget, nullptr);
            const ControlState state = presenter.controlState(control);
            // isVisibleTo asks whether the control would show if the window did, so the answer
            // does not hang on the window itself being visible.
            EXPECT_EQ(widget->isVisibleTo(m_window.get()), state.shown);
            EXPECT_EQ(widget->isEnabled(), state.enabled);
            // One number serves three kinds of control: ticked or not for a check box, the
            // position for a slider, and the row for a list, where -1 means no selection.
            if (auto* box = qobject_cast<QCheckBox*>(widget)) {
                EXPECT_EQ(box->isChecked(), state.value != 0);
            } else if (auto* slider = qobject_cast<QSlider*>(widget)) {
                EXPECT_EQ(slider->value(), state.value);
            } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
                EXPECT_EQ(list->currentIndex(), state.value);
            }
            if (state.hint) {
                EXPECT_EQ(widget->toolTip().toStdString(), *state.hint);
            }
            // Pictures are QLabels too, so the layout's kind is asked as well. A label whose state
            // has no text must show its caption from the table.
            if (auto* label = qobject_cast<QLabel*>(widget); label && control.kind == ControlKind::Label) {
                EXPECT_EQ(label->text().toStdString(), state.text.value_or(std::string(control.caption)));
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
                // For memos and edit fields the state must carry a text; value() throws if it does
                // not, which fails the test.
                EXPECT_EQ(memo->toPlainText().toStdString(), state.text.value());
            } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
                EXPECT_EQ(field->text().toStdString(), state.text.value());
                // A limit of zero or less in the state means that the field's own limit is not
                // compared.
                if (state.maxLength > 0) {
                    EXPECT_EQ(field->maxLength(), state.maxLength);
                }
            }
        }
        // The states themselves are held to the presenter's fields in its own tests; a few here all the same.
        EXPECT_EQ(find<QComboBox>("comboTask")->currentIndex(), presenter.taskPosition());
        EXPECT_EQ(find<QLineEdit>("edtTitle")->maxLength(), presenter.titleMaxLength());
        EXPECT_EQ(find<QPushButton>("btnProcess")->toolTip().toStdString(), presenter.processHint());
        EXPECT_EQ(find<QPlainTextEdit>("memoDesc")->toPlainText().toStdString(), presenter.description());
    }

    std::unique_ptr<TfrmMain> m_window;
};

TEST_F(WindowTest, StartsShowingThePresentersStartUp)
{
    TfrmMain& window = open();
    EXPECT_EQ(window.objectName(), "frmMain");
    // The start-up has run: the names are filled in and Axlebreaker is selected.
    EXPECT_EQ(find<QLineEdit>("edtInput")->text().toStdString(), (m_root / "home/pzmap001.dat").string());
    EXPECT_EQ(window.selectedTask(), tasks::TaskKind::Axlebreaker);
    EXPECT_EQ(window.windowTitle(), "Vantrel's SP:WAW Fieldkit Axlebreaker");
    EXPECT_EQ(window.windowIconText(), "Axlebreaker");
    // The application title is not Qt's display name, which the platform
    // would add to every title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(find<QLabel>("lblProcess")->text(), "50%");
    expectWidgetsShowThePresenter();
    EXPECT_NE(window.settings(), nullptr);
    EXPECT_FALSE(window.isRunning());
    // Opening alone must not create a settings file.
    EXPECT_FALSE(fs::exists(m_settingsPath));
    EXPECT_TRUE(m_dialogs.shown.empty());
}

TEST_F(WindowTest, WidgetsStandWhereTheLayoutPutsThem)
{
    TfrmMain& window = open();
    // The design's size, grown by the preview's panel while it is shown.
    ASSERT_TRUE(window.presenter().previewShown());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), QSize(PreviewClientWidth, ClientHeight));
    EXPECT_EQ(window.maximumSize(), QSize(PreviewClientWidth, ClientHeight));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    for (const ControlLayout& control : windowLayout()) {
        SCOPED_TRACE(std::string(control.name));
        QWidget* widget = find<QWidget>(control.name);
        ASSERT_NE(widget, nullptr);
        // Unscaled: the window has the design's fixed size.
        EXPECT_EQ(widget->geometry(),
                  QRect(control.rect.left, control.rect.top, control.rect.width, control.rect.height));
        // A row without a parent stands directly on the window. The geometry above is relative to
        // this parent, so both must agree with the table.
        const QString parent = control.parent.empty() ? QStringLiteral("frmMain") : qtext(control.parent);
        EXPECT_EQ(widget->parentWidget()->objectName(), parent);
        // The hint of Process follows the presenter's processHint() and not the table, so
        // expectWidgetsShowThePresenter checks it instead.
        if (control.name != "btnProcess") {
            EXPECT_EQ(widget->toolTip(), qtext(control.hint));
        }
        // Filled by the kinds that show a text. For the others it stays empty, so a caption given
        // to such a row in the table fails at the end of the loop.
        QString caption;
        switch (control.kind) {
        case ControlKind::Label: {
            auto* label = qobject_cast<QLabel*>(widget);
            ASSERT_NE(label, nullptr);
            caption = label->text();
            const Qt::Alignment horizontal = control.align == TextAlign::Right    ? Qt::AlignRight
                                             : control.align == TextAlign::Centre ? Qt::AlignHCenter
                                                                                  : Qt::AlignLeft;
            EXPECT_EQ(label->alignment(), horizontal | Qt::AlignTop);
            EXPECT_EQ(label->wordWrap(), control.wordWrap);
            break;
        }
        case ControlKind::List: {
            auto* list = qobject_cast<QComboBox*>(widget);
            ASSERT_NE(list, nullptr);
            // Fatal, because the loop below indexes the table's items by the list's own count.
            ASSERT_EQ(list->count(), static_cast<int>(control.items.size()));
            for (int i = 0; i < list->count(); ++i)
                EXPECT_EQ(list->itemText(i), qtext(control.items[i]));
            break;
        }
        case ControlKind::Panel: EXPECT_NE(qobject_cast<QFrame*>(widget), nullptr); break;
        case ControlKind::Picture: EXPECT_NE(qobject_cast<QLabel*>(widget), nullptr); break;
        case ControlKind::Memo: {
            auto* memo = qobject_cast<QPlainTextEdit*>(widget);
            ASSERT_NE(memo, nullptr);
            EXPECT_TRUE(memo->isReadOnly());
            break;
        }
        case ControlKind::Edit: {
            auto* edit = qobject_cast<QLineEdit*>(widget);
            ASSERT_NE(edit, nullptr);
            caption = edit->text();
            break;
        }
        case ControlKind::BrowseButton: {
            auto* button = qobject_cast<QToolButton*>(widget);
            ASSERT_NE(button, nullptr);
            caption = button->text();
            // Taking the focus would make the input field lose it, and that alone reads the title
            // again, before a file was chosen.
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
            EXPECT_TRUE(button->font().bold());
            break;
        }
        case ControlKind::Check: {
            auto* box = qobject_cast<QCheckBox*>(widget);
            ASSERT_NE(box, nullptr);
            caption = box->text();
            break;
        }
        case ControlKind::Slider: {
            auto* slider = qobject_cast<QSlider*>(widget);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->orientation(), Qt::Horizontal);
            // A slider's range comes from its option, so each slider row in the table must name
            // one.
            EXPECT_EQ(slider->minimum(), optionMinimum(*control.option));
            EXPECT_EQ(slider->maximum(), optionMaximum(*control.option));
            break;
        }
        case ControlKind::Button: {
            auto* button = qobject_cast<QPushButton*>(widget);
            ASSERT_NE(button, nullptr);
            caption = button->text();
            // Process must be the only default button, as that is the one Enter presses in a
            // field.
            EXPECT_EQ(button->isDefault(), control.name == "btnProcess");
            break;
        }
        }
        if (!control.caption.empty()) {
            EXPECT_EQ(caption, qtext(control.caption));
        }
    }

    EXPECT_EQ(find<QLineEdit>("edtTitle")->maxLength(), 32);
    EXPECT_EQ(find<QPushButton>("btnAbout")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_EQ(find<QPushButton>("btnProcess")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
    EXPECT_EQ(find<QPushButton>("btnExit")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));

    // The focus chain, over every control that is in the tab order.
    std::vector<std::string> expected;
    for (const ControlLayout* control : tabOrder())
        expected.emplace_back(control->name);
    std::vector<std::string> chain;
    QWidget* start = find<QWidget>(expected.front());
    QWidget* widget = start;
    // Qt's focus chain is a ring, so the walk ends when it is back at the first control. The size
    // limit ends it when too many names turn up: with three expected names it stops after a
    // fourth, and the comparison then fails.
    do {
        // The ring also holds widgets that have no row in the table or are out of the tab order.
        // They are passed over, so only the order of the others counts.
        const ControlLayout* control = findControl(widget->objectName().toStdString());
        if (control && control->tabIndex != NotInTabOrder)
            chain.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    } while (widget != start && chain.size() <= expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(WindowTest, TaskSwitchThroughTheListIsShownWhole)
{
    TfrmMain& window = open();
    auto* memo = find<QPlainTextEdit>("memoDesc");
    // All seven positions, then 6 again for choosing the task already selected, -1 for no task,
    // and 0 for the way back from there.
    for (const int position : {0, 1, 2, 3, 4, 5, 6, 6, -1, 0}) {
        SCOPED_TRACE(position);
        // The caret somewhere else, as the designer may leave it.
        QTextCursor away = memo->textCursor();
        away.movePosition(QTextCursor::End);
        // textCursor() gives a copy, so moving it has no effect on the box until it is set again.
        memo->setTextCursor(away);
        selectTask(position);
        EXPECT_EQ(window.selectedTask(), tasks::taskFromPosition(position));
        expectWidgetsShowThePresenter();
        // Each switch puts the caret back at the start, also to the same task.
        const QTextCursor caret = memo->textCursor();
        EXPECT_EQ(caret.position(), 0);
        EXPECT_FALSE(caret.hasSelection());
    }

    // Entering the description box passes the focus on to Process.
    memo->setFocus();
    // This needs an enabled Process button. Without a task the button is disabled and the focus
    // stays in the box, as the next test shows.
    EXPECT_EQ(QApplication::focusWidget(), find<QPushButton>("btnProcess"));
}

TEST_F(WindowTest, InTheNoTaskStateEnterStartsNothing)
{
    writeSettings("[General]\r\nLast Task=7\r\n");
    TfrmMain& window = open();
    // The stored 7 lies past 6, the last task position, so the window starts with nothing selected
    // instead of falling back to the first task.
    EXPECT_EQ(find<QComboBox>("comboTask")->currentIndex(), -1);
    EXPECT_FALSE(find<QPushButton>("btnProcess")->isEnabled());
    EXPECT_EQ(window.windowIconText(), "");
    expectWidgetsShowThePresenter();

    // The focus stays in the description box; Enter starts nothing.
    auto* memo = find<QPlainTextEdit>("memoDesc");
    memo->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), memo);
    // Process is the default button but is disabled here, so Enter must lead to neither a run nor
    // a box.
    QTest::keyClick(find<QLineEdit>("edtTitle"), Qt::Key_Return);
    EXPECT_TRUE(m_dialogs.shown.empty());

    // The state without a task is no dead end: choosing from the list makes Process available
    // again.
    selectTask(5);
    EXPECT_EQ(window.selectedTask(), tasks::TaskKind::Morassifier);
    EXPECT_TRUE(find<QPushButton>("btnProcess")->isEnabled());
}

TEST_F(WindowTest, ChangesInTheWidgetsReachThePresenter)
{
    TfrmMain& window = open();
    const MainPresenter& presenter = window.presenter();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> expect;
    };
    // The rows run in order on one window and build on each other. Strict is ticked, Grouping 1
    // disables its box, and Grouping 2 enables it with the value still 1, so the third row is
    // meaningless without the second.
    const Case cases[] = {
        {"Chance slider", [&] { find<QSlider>("scrProcess")->setValue(37); },
         [&] {
             EXPECT_EQ(presenter.optionValue(TaskOption::Chance), 37);
             EXPECT_EQ(find<QLabel>("lblProcess")->text(), "37%");
         }},
        {"Grouping 1 disables Strict and keeps it",
         [&] {
             // Ticked before Grouping goes to 1, so that the check afterwards can tell a kept tick
             // from one that was never there.
             find<QCheckBox>("chkDespeckle")->setChecked(true);
             find<QSlider>("scrLumpiness")->setValue(1);
         },
         [&] {
             EXPECT_EQ(presenter.optionValue(TaskOption::Grouping), 1);
             EXPECT_EQ(find<QLabel>("lblLumpval")->text(), "1");
             EXPECT_FALSE(find<QCheckBox>("chkDespeckle")->isEnabled());
             EXPECT_TRUE(find<QCheckBox>("chkDespeckle")->isChecked());
         }},
        {"Grouping 2 enables it again", [&] { find<QSlider>("scrLumpiness")->setValue(2); },
         [&] {
             EXPECT_TRUE(find<QCheckBox>("chkDespeckle")->isEnabled());
             EXPECT_EQ(presenter.optionValue(TaskOption::Strict), 1);
         }},
        {"check box", [&] { find<QCheckBox>("chkMudroadRough")->setChecked(false); },
         [&] { EXPECT_EQ(presenter.optionValue(TaskOption::MudroadRough), 0); }},
        {"list and Density slider",
         [&] {
             selectTask(4);
             find<QComboBox>("comboWind")->setCurrentIndex(3);
             find<QSlider>("scrDensity")->setValue(60);
         },
         [&] {
             EXPECT_EQ(presenter.optionValue(TaskOption::Wind), 3);
             EXPECT_EQ(find<QLabel>("lblDenseval")->text(), "60%");
         }},
        {"name fields", [&] { setNames(m_root / "a.dat", m_root / "b.dat"); },
         [&] {
             EXPECT_EQ(presenter.inputName(), (m_root / "a.dat").string());
             EXPECT_EQ(presenter.outputName(), (m_root / "b.dat").string());
         }},
        {"title set in the field", [&] { find<QLineEdit>("edtTitle")->setText("Set"); },
         [&] {
             EXPECT_EQ(presenter.title(), "Set");
             EXPECT_EQ(presenter.titleMaxLength(), 32);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        c.expect();
        // The whole window is compared after each row, so a change that upsets some other widget
        // is noticed too.
        expectWidgetsShowThePresenter();
    }
}

TEST_F(WindowTest, AFieldHoldsWhatThePresenterHolds)
{
    // A stored name that is not UTF-8 reaches the field with a replacement
    // character; the run takes the name as the field shows it.
    writeSettings("[General]\r\nInput filename=/maps/in\xFF.dat\r\n");
    TfrmMain& window = open();
    const QString shown = find<QLineEdit>("edtInput")->text();
    // The byte FF never occurs in UTF-8, so decoding has to replace it.
    EXPECT_TRUE(shown.contains(QChar::ReplacementCharacter)) << shown.toStdString();
    // Back in UTF-8 the replacement character is the three bytes EF BF BD, so the presenter's name
    // differs from the stored one and matches the field.
    EXPECT_EQ(window.presenter().inputName(), shown.toStdString());
}

TEST_F(WindowTest, SameFileIsRefusedAndTheFocusMovesToTheOutput)
{
    const fs::path map = m_root / "map.dat";
    writeSmallMap(map);
    // Kept to show that the refusal comes before anything is written to the file, which is both
    // input and output here.
    const std::string before = readBytes(map);
    open();
    setNames(map, map);
    // Enter in a field presses the default button.
    find<QLineEdit>("edtTitle")->setFocus();
    QTest::keyClick(find<QLineEdit>("edtTitle"), Qt::Key_Return);

    EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{{BoxKind::Warning, SameFileMessage}}));
    // The focus was in the title field, so the refusal must have moved it to the name that has to
    // change.
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>("edtOutput"));
    EXPECT_EQ(readBytes(map), before);
    // A null override cursor means that no wait cursor is left behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, ARunTakesWhatTheWidgetsHoldAndAsksThroughTheDialogs)
{
    const fs::path input = m_root / "pzmap001.dat";
    const fs::path output = m_root / "pzmap999.dat";
    writeGeneratedMap(input);
    // The output already exists, which is what makes the run ask before it replaces the file.
    writeBytes(output, "an older map");
    open();
    setNames(input, output);
    selectTask(2);
    find<QCheckBox>("chkMudRemove")->setChecked(true);
    find<QLineEdit>("edtTitle")->setText("Muddy fields");

    // One answer, No. A second question would find the script empty and fail the test.
    m_dialogs.yesNo = {false};
    clickProcess();
    const ShownBox question{BoxKind::Confirmation, ReplaceQuestion};
    // The list holds the question and nothing after it, so the refused run ended there without a
    // further box.
    EXPECT_EQ(m_dialogs.shown, std::vector<ShownBox>{question});
    EXPECT_EQ(readBytes(output), "an older map");

    // The run disables the check box that has the focus, and gives the
    // focus back to it when it ends.
    auto* remove = find<QCheckBox>("chkMudRemove");
    remove->setFocus();
    // The dialogs keep recording, so the first question must be cleared or it would be counted
    // again below.
    m_dialogs.shown.clear();
    m_dialogs.yesNo = {true};
    clickProcess();
    EXPECT_EQ(doneCut(m_dialogs.shown), (std::vector<ShownBox>{question, Done}));
    EXPECT_EQ(QApplication::focusWidget(), remove);
    const std::string title = readBytes(m_root / "pzmap999.cmt");
    // The title file has 200 bytes although the title has only 12 characters. Fatal, as the substr
    // below needs the bytes.
    ASSERT_EQ(title.size(), 200u);
    // The length 13 takes in the zero after the 12 characters; without it the string would end
    // before that zero.
    EXPECT_EQ(title.substr(0, 13), std::string("Muddy fields\0", 13));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(find<QPushButton>("btnProcess")->isEnabled());
    const SettingsFile settings(m_settingsPath);
    // The fallbacks here, -1 and false, differ from the expected values, so a setting that was not
    // written cannot pass.
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 2);
    EXPECT_TRUE(settings.readBool("Daubster", "Remove", false));

    // The next window starts where this one was left.
    m_window->close();
    TfrmMain& again = open();
    EXPECT_EQ(again.selectedTask(), tasks::TaskKind::Daubster);
    EXPECT_TRUE(find<QCheckBox>("chkMudRemove")->isChecked());
    EXPECT_EQ(find<QLineEdit>("edtOutput")->text().toStdString(), output.string());
    expectWidgetsShowThePresenter();
}

TEST_F(WindowTest, AfterAFailedRunTheWindowIsLiveAgain)
{
    open();
    setNames(m_root / "missing.dat", m_root / "out.dat");
    clickProcess();
    // Fatal, because the next line reads the first box.
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Warning);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(find<QPushButton>("btnProcess")->isEnabled());
    expectWidgetsShowThePresenter();
}

TEST_F(WindowTest, RunIgnoresProcessTaskChangesAndExitUntilItEnds)
{
    const fs::path input = m_root / "in.dat";
    writeSmallMap(input);
    TfrmMain& window = open();
    setNames(input, m_root / "out.dat");
    auto* chance = find<QSlider>("scrProcess");
    auto* process = find<QPushButton>("btnProcess");
    auto* tasksList = find<QComboBox>("comboTask");
    process->setFocus();

    // Delivered while the run lets the window process its messages.
    bool deliveredDuringRun = false;
    // The queued code only records what it sees, and the checks follow after the run. Code that
    // was never delivered leaves the flags false and fails them.
    bool processDisabled = false;
    bool waitCursor = false;
    bool visibleAfterExit = false;
    QMetaObject::invokeMethod(
        &window,
        [&] {
            // Without this the other observations could come from before or after the run and
            // prove nothing.
            deliveredDuringRun = window.isRunning();
            processDisabled = !process->isEnabled();
            waitCursor =
                QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            expectWidgetsShowThePresenter();
            emit process->clicked(); // as a click the disabled button would not take
            // Set and activated as selectTask does it, but in the middle of the run, where the
            // window must put the list back.
            tasksList->setCurrentIndex(1);
            emit tasksList->activated(1);
            chance->setValue(0);
            // Exit during a run is put off and not lost: the window is still visible on the next
            // line and closes once the run has ended.
            find<QPushButton>("btnExit")->click();
            visibleAfterExit = window.isVisible();
        },
        Qt::QueuedConnection);
    // The queued code above has not run yet. The click starts the run, and the run's own handling
    // of messages delivers it.
    clickProcess();

    EXPECT_TRUE(deliveredDuringRun);
    EXPECT_TRUE(processDisabled);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(visibleAfterExit);
    // One run, of the task and options it started with; then the window closed.
    EXPECT_EQ(doneCut(m_dialogs.shown), std::vector<ShownBox>{Done});
    EXPECT_EQ(window.selectedTask(), tasks::TaskKind::Axlebreaker);
    // The queued code moved the list to 1, so 0 means that the window set it back to the running
    // task.
    EXPECT_EQ(tasksList->currentIndex(), 0);
    EXPECT_FALSE(window.isVisible());
    // A closed window has given up its settings, while an open one has them.
    EXPECT_EQ(window.settings(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const SettingsFile settings(m_settingsPath);
    // Saved are the task 0 and Chance 50 from the start, not the 1 and 0 set while the run was
    // going on.
    EXPECT_EQ(settings.readInteger("General", "Last Task", -1), 0);
    EXPECT_EQ(settings.readInteger("Axlebreaker", "Chance", -1), 50);
}

TEST_F(WindowTest, TitleFieldTakesAtMost32TypedCharactersButShowsALongerReadTitle)
{
    const QString forty(40, QLatin1Char('t'));
    const fs::path map = m_root / "long.dat";
    writeTitleFile(map, forty.toStdString());
    writeSettings("[General]\r\nInput filename=" + map.string() + "\r\n");
    TfrmMain& window = open();
    auto* title = find<QLineEdit>("edtTitle");
    // A title read from a file is shown whole, past the limit of 32 for typing. QLineEdit cuts a
    // set text at its maximum length, so that length has to make room for the longer title.
    EXPECT_EQ(title->text(), forty);

    title->setFocus();
    // Moves the cursor to the end without selecting, so Backspace takes exactly the last
    // character.
    title->end(false);
    QTest::keyClick(title, Qt::Key_X);
    EXPECT_EQ(title->text(), forty);
    QTest::keyClick(title, Qt::Key_Backspace);
    EXPECT_EQ(title->text().size(), 39);
    QTest::keyClick(title, Qt::Key_X);
    // At 39 characters the title is still over 32, so the room made by Backspace may not be filled
    // again.
    EXPECT_EQ(title->text().size(), 39);

    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    QTest::keyClicks(title, QString(40, QLatin1Char('n')));
    // From an empty field the usual limit holds: of 40 typed characters the first 32 stay and the
    // last 8 are dropped.
    EXPECT_EQ(title->text(), QString(32, QLatin1Char('n')));
    EXPECT_EQ(window.presenter().title(), std::string(32, 'n'));
}

TEST_F(WindowTest, TitleIsReadAfterBrowsingAndWhenTheInputFieldLosesTheFocus)
{
    const fs::path alpha = m_root / "alpha.dat";
    const fs::path bravo = m_root / "bravo.dat";
    const fs::path charlie = m_root / "charlie.dat";
    writeTitleFile(alpha, "Alpha");
    writeTitleFile(bravo, "Bravo");
    writeTitleFile(charlie, "Charlie");
    writeSettings("[General]\r\nInput filename=" + alpha.string() + "\r\n");
    open();
    auto* input = find<QLineEdit>("edtInput");
    auto* output = find<QLineEdit>("edtOutput");
    auto* title = find<QLineEdit>("edtTitle");
    EXPECT_EQ(title->text(), "Alpha");

    // Leaving the field reads the title, whether or not the name changed.
    input->setFocus();
    input->setText(QString::fromStdString(bravo.string()));
    // Changing the name alone does not read the title; moving the focus to the output field on the
    // next line does.
    EXPECT_EQ(title->text(), "Alpha");
    output->setFocus();
    EXPECT_EQ(title->text(), "Bravo");
    // A typed title is the trace here: leaving the input field with the same name as before still
    // replaces it with the one from the file.
    title->setText("Typed");
    input->setFocus();
    output->setFocus();
    EXPECT_EQ(title->text(), "Bravo");

    // Cancelling either dialog changes nothing; each starts at its field's name.
    const QString outputBefore = output->text();
    // One Cancel for each dialog; a dialog opened twice would find its script empty and fail the
    // test.
    m_dialogs.inputChoices = {std::nullopt};
    m_dialogs.outputChoices = {std::nullopt};
    find<QToolButton>("btnInput")->click();
    find<QToolButton>("btnOutput")->click();
    EXPECT_EQ(m_dialogs.dialogStarts, (std::vector<std::string>{bravo.string(), outputBefore.toStdString()}));
    EXPECT_EQ(input->text().toStdString(), bravo.string());
    EXPECT_EQ(output->text(), outputBefore);

    // Choosing an input reads its title; choosing an output does not.
    m_dialogs.inputChoices = {alpha.string()};
    find<QToolButton>("btnInput")->click();
    EXPECT_EQ(input->text().toStdString(), alpha.string());
    EXPECT_EQ(title->text(), "Alpha");
    // This map has a title of its own, "Charlie", so reading the title after choosing an output
    // would be seen in the field.
    m_dialogs.outputChoices = {charlie.string()};
    find<QToolButton>("btnOutput")->click();
    EXPECT_EQ(output->text().toStdString(), charlie.string());
    EXPECT_EQ(title->text(), "Alpha");
    EXPECT_TRUE(m_dialogs.shown.empty());
}

TEST_F(WindowTest, AcceleratorsPressTheirButtons)
{
    const fs::path map = m_root / "map.dat";
    writeSmallMap(map);
    TfrmMain& window = open();
    // With the same file for both names Process ends at its warning, so no run is under way when
    // the next accelerator is pressed.
    setNames(map, map);
    // An accelerator presses its button the way a click looks: after a short
    // animation.
    auto shownAfter = [&](Qt::Key key, size_t count) {
        // Sent to the native window and not to a button, so the key has to find its button as a
        // shortcut. The count is the total of boxes so far: 1 after About, 2 after Process.
        QTest::keyClick(window.windowHandle(), key, Qt::AltModifier);
        return QTest::qWaitFor([&] { return m_dialogs.shown.size() >= count; }, 2000);
    };

    ASSERT_TRUE(shownAfter(Qt::Key_A, 1));
    EXPECT_EQ(m_dialogs.shown[0].kind, BoxKind::Information);
    EXPECT_NE(m_dialogs.shown[0].text.find("freely distributed"), std::string::npos) << m_dialogs.shown[0].text;
    EXPECT_NE(m_dialogs.shown[0].text.find("MIT licence"), std::string::npos) << m_dialogs.shown[0].text;

    ASSERT_TRUE(shownAfter(Qt::Key_P, 2));
    EXPECT_EQ(m_dialogs.shown[1], (ShownBox{BoxKind::Warning, SameFileMessage}));

    QTest::keyClick(window.windowHandle(), Qt::Key_X, Qt::AltModifier);
    // Exit shows no box to count, so the wait is for the window to disappear, which also comes
    // only after the button's animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
    EXPECT_EQ(window.settings(), nullptr);
    EXPECT_EQ(m_dialogs.shown.size(), 2u);
}

} // namespace
} // namespace rutmire::window
