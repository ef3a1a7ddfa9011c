// The caption and the boxes' titles as X11 shows them. Qt's xcb platform adds
// the application's display name to every title that does not end with it,
// which the offscreen platform does not; so these are read from the server,
// after task switches, where the old task's name used to follow each title.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include "window_start_fixture.h"
#include "xcb_platform.h"
#include "run/run.h"
#include "window/tfrm_main.h"
#include "window/widget_dialogs.h"
#include "window/window_texts.h"

namespace rutmire::window {
namespace {

using namespace testing;

class XcbTitles : public WindowStartTest {
protected:
    void SetUp() override
    {
        if (!noServerReason().empty())
            GTEST_SKIP() << "no X server for the xcb platform: " << noServerReason();
        WindowStartTest::SetUp();
        ASSERT_TRUE(m_x.connected());
    }

    // The window's property once it reads `expected`, or as it stands after
    // two seconds: the platform sets it as the window's title changes.
    std::optional<std::string> propertyOf(QWidget& widget, const char* name, const std::string& expected)
    {
        const auto window = static_cast<uint32_t>(widget.winId());
        std::optional<std::string> value;
        (void)QTest::qWaitFor(
            [&] {
                value = m_x.utf8Property(window, name);
                return value == expected;
            },
            2000);
        return value;
    }

    XcbProperties m_x;
};

TEST_F(XcbTitles, CaptionAndApplicationTitleAfterEachTaskSwitchAreTheWindowsOwnTexts)
{
    TfrmMain window(start(), m_dialogs);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* tasksList = window.findChild<QComboBox*>(QStringLiteral("comboTask"));
    ASSERT_NE(tasksList, nullptr);
    // Daubster, then Flintscar, as designers switch; the no-task state; back.
    for (const int position : {2, 3, -1, 3}) {
        const std::string name = position < 0 ? "" : std::string(tasks::TaskNames[position]);
        SCOPED_TRACE(name.empty() ? "no task" : name);
        tasksList->setCurrentIndex(position);
        emit tasksList->activated(position);
        const std::string caption = TaskCaptionPrefix + name;
        EXPECT_EQ(window.windowTitle().toStdString(), caption);
        EXPECT_EQ(propertyOf(window, "_NET_WM_NAME", caption), caption);
        if (!name.empty()) {
            EXPECT_EQ(propertyOf(window, "_NET_WM_ICON_NAME", name), name);
        }
    }
}

TEST_F(XcbTitles, EveryBoxAndDialogTitleIsTheWindowsTextAloneAfterATaskSwitch)
{
    TfrmMain window(start(), m_dialogs);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* tasksList = window.findChild<QComboBox*>(QStringLiteral("comboTask"));
    for (const int position : {2, 3}) {
        tasksList->setCurrentIndex(position);
        emit tasksList->activated(position);
    }

    struct Case {
        std::string title;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {InformationBoxTitle, [&] { return makeInformationBox(&window, std::string(AboutText)); }},
        {WarningBoxTitle, [&] { return makeWarningBox(&window, run::SameFileMessage); }},
        {ConfirmBoxTitle, [&] { return makeConfirmBox(&window, ReplaceQuestion); }},
        {InputDialogTitle, [&] { return makeInputMapDialog(&window, (m_root / "in.dat").string()); }},
        {OutputDialogTitle, [&] { return std::make_unique<OutputMapDialog>(&window, (m_root / "out.dat").string()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::unique_ptr<QWidget> box = c.make();
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        EXPECT_EQ(propertyOf(*box, "_NET_WM_NAME", c.title), c.title);
        box->close();
    }
}

} // namespace
} // namespace rutmire::window
