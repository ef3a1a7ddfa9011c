// The option table against the window as it stands: every row names a
// control the window has, of the row's kind, with the row's caption, range,
// tool tip and list items, and each task shows exactly the controls of the
// options the table gives it. A window built from the table must look the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "run/task_options.h"
#include "support/temp_folder.h"
#include "window/dialogs.h"
#include "window/tfrm_main.h"

namespace rutmire::window {
namespace {

namespace fs = std::filesystem;
using run::OptionDescription;
using run::OptionKind;

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Looking at the window's controls opens no box or dialog.
class NoDialogs final : public Dialogs {
public:
    void showWarning(const std::string& text) override { unexpected(text); }
    // The failure is recorded first and No is returned after it, so the code that asked can run on
    // to its end instead of waiting for a person.
    bool askYesNo(const std::string& text) override
    {
        unexpected(text);
        return false;
    }
    void showInformation(const std::string& text) override { unexpected(text); }
    // An empty optional stands for a cancelled dialog, so no name reaches the window from a dialog
    // that should not have opened.
    std::optional<std::string> chooseInputMap(const std::string& name) override
    {
        unexpected(name);
        return std::nullopt;
    }
    std::optional<std::string> chooseOutputMap(const std::string& name) override
    {
        unexpected(name);
        return std::nullopt;
    }

private:
    // ADD_FAILURE marks the test as failed but does not leave the function, which is why the
    // overrides above can still return an answer.
    static void unexpected(const std::string& text) { ADD_FAILURE() << "a dialog opened: " << text; }
};

class OptionTableWindowTest : public ::testing::Test {
protected:
    // The window is built on a fresh temporary folder: the home folder is made, while the settings
    // file and the wine prefix are only named. Any note handed to the settings callback fails the
    // test.
    void SetUp() override
    {
        fs::create_directories(m_root / "home");
        WindowStart start;
        start.settings = {m_root / "rutmire.cfg", m_root / "rutmire.cfg"};
        start.settingsNotes = [](const std::string& note) { ADD_FAILURE() << note; };
        start.install.windowsDrives = false;
        start.install.home = (m_root / "home").string();
        start.install.winePrefix = (m_root / "wine").string();
        m_window = std::make_unique<TfrmMain>(start, m_dialogs);
    }
    // The window holds on to things the fixture owns, so it is destroyed here while the dialogs
    // and the temporary folder are still alive.
    void TearDown() override { m_window.reset(); }

    // Looks through all descendants for one with both this object name and this type, so a control
    // of the wrong class counts as missing. Null is returned after the failure is recorded;
    // callers test the pointer and go on with the next check.
    template <class Control>
    Control* find(std::string_view name) const
    {
        auto* control = m_window->findChild<Control*>(qt(name));
        if (!control)
            ADD_FAILURE() << "no " << Control::staticMetaObject.className() << " " << name;
        return control;
    }

    rutmire::testing::TempFolder m_temp{"rutmire-option-table"};
    // Members are initialised in the order they stand, so the folder has to come before the path
    // taken from it.
    fs::path m_root = m_temp.path();
    NoDialogs m_dialogs;
    std::unique_ptr<TfrmMain> m_window;
};

TEST_F(OptionTableWindowTest, EveryRowDescribesTheWindowsControl)
{
    for (const OptionDescription& d : run::taskOptionTable()) {
        SCOPED_TRACE(std::string(d.control));
        switch (d.kind) {
        case OptionKind::Check:
            if (const auto* box = find<QCheckBox>(d.control)) {
                EXPECT_EQ(box->text().toStdString(), d.caption);
                EXPECT_EQ(box->toolTip().toStdString(), d.toolTip);
            }
            break;
        case OptionKind::Slider:
            if (const auto* slider = find<QSlider>(d.control)) {
                EXPECT_EQ(slider->minimum(), d.minimum);
                EXPECT_EQ(slider->maximum(), d.maximum);
                EXPECT_EQ(slider->toolTip().toStdString(), d.toolTip);
            }
            if (const auto* label = find<QLabel>(d.captionLabel)) {
                EXPECT_EQ(label->text().toStdString(), d.caption);
            }
            // Only the presence and the type of the value label are checked, and find() reports
            // both itself, so its result is dropped.
            find<QLabel>(d.valueLabel);
            break;
        case OptionKind::List:
            if (const auto* list = find<QComboBox>(d.control)) {
                // The loop below indexes the table's items by the list's positions, so a different
                // count has to end the test here, before an index runs past the end.
                ASSERT_EQ(list->count(), static_cast<int>(d.items.size()));
                for (int i = 0; i < list->count(); ++i)
                    EXPECT_EQ(list->itemText(i).toStdString(), d.items[static_cast<size_t>(i)]);
                // Positions count from zero: a list of four items needs a maximum of 3 in its row.
                EXPECT_EQ(list->count() - 1, d.maximum);
                EXPECT_EQ(list->toolTip().toStdString(), d.toolTip);
            }
            if (const auto* label = find<QLabel>(d.captionLabel)) {
                EXPECT_EQ(label->text().toStdString(), d.caption);
            }
            break;
        }
    }
}

TEST_F(OptionTableWindowTest, EachTaskShowsTheControlsOfTheOptionsTheTableGivesIt)
{
    auto* taskList = find<QComboBox>("comboTask");
    ASSERT_NE(taskList, nullptr);
    for (const tasks::TaskKind kind : tasks::AllTaskKinds) {
        SCOPED_TRACE(std::string(tasks::taskName(kind)));
        const int position = tasks::taskPosition(kind);
        ASSERT_EQ(taskList->itemText(position).toStdString(), tasks::taskName(kind));
        // Setting the index from code does not make Qt emit activated, which stands for a user's
        // choice, so the signal is emitted by hand after the index is in place.
        taskList->setCurrentIndex(position);
        emit taskList->activated(position);
        for (const OptionDescription& d : run::taskOptionTable()) {
            const bool shown = run::taskHasOption(kind, d.option);
            // A row can leave a label name empty, and such a name is skipped; the labels that are
            // named must appear and disappear together with their control.
            for (const std::string_view name : {d.control, d.captionLabel, d.valueLabel}) {
                if (name.empty())
                    continue;
                if (const auto* widget = find<QWidget>(name)) {
                    // SetUp never shows the window, so isVisible would be false throughout.
                    // isVisibleTo tells whether the control would be seen if the window were.
                    EXPECT_EQ(widget->isVisibleTo(m_window.get()), shown) << name;
                }
            }
        }
    }
}

} // namespace
} // namespace rutmire::window
