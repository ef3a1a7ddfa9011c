// The preview panel of the Qt window under the offscreen platform: the
// picture drawn by the pictures' layer from the newest preview, made in the
// background, the summary under it, the seed and New seed, the toggle that
// shrinks the window to the design's size, and a map file dropped on the
// window. What the preview is, is tested through the presenter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QUrl>

#include "window_start_fixture.h"
#include "changes/map_comparison.h"
#include "render/hex_geometry.h"
#include "render/picture.h"
#include "run/settings_file.h"
#include "window/tfrm_main.h"
#include "window/window_texts.h"

namespace rutmire::window {
namespace {

using namespace testing;

// Gives the image the window should show for a plan: the plan's hexes alone, with the second part
// of the plan left empty, cropped to the map's extent. The test compares it pixel by pixel with
// the window's own picture.
QImage drawnMap(const render::PicturePlan& plan)
{
    const render::Picture picture = render::drawPlan({plan.hexes, {}}, 2);
    // The extent is taken for the same 2 the plan is drawn with, and the two must change together.
    // Rounding up keeps a last pixel that is only partly covered, and the minimum keeps the crop
    // inside the picture.
    const render::Point extent = render::mapExtent(2);
    const int width = std::min(picture.width(), static_cast<int>(std::ceil(extent.x)));
    const int height = std::min(picture.height(), static_cast<int>(std::ceil(extent.y)));
    const std::vector<uint32_t> pixels = picture.rgb32Pixels(width, height);
    // This QImage only borrows the pixel buffer, which dies with the function, so copy() is needed
    // to return an image that owns its data. A row is width * 4 bytes, four for each pixel without
    // padding.
    return QImage(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_RGB32).copy();
}

class PreviewWindowTest : public WindowStartTest {
protected:
    void TearDown() override
    {
        // The window works with the fixture's dialogs and files, so it goes before the base class
        // takes its part down.
        m_window.reset();
        WindowStartTest::TearDown();
    }

    // Here the new window is built before the old one is released, so a test that opens a second
    // window resets m_window first.
    TfrmMain& open()
    {
        m_window = std::make_unique<TfrmMain>(start(), m_dialogs);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    // Returns null after recording the failure. The callers use the result unchecked, so a wrong
    // name also stops the test program.
    template <class Control>
    Control* find(const char* name) const
    {
        auto* control = m_window->findChild<Control*>(QString::fromUtf8(name));
        if (!control)
            ADD_FAILURE() << "no control " << name;
        return control;
    }

    // Waits until the window shows the preview of what it now holds.
    bool previewShown() const
    {
        // The wait keeps the event loop running, which lets the preview's result arrive, and gives
        // false after ten seconds.
        return QTest::qWaitFor([&] { return m_window->presenter().previewCurrent(); }, 10000);
    }

    void selectTask(int position) const
    {
        // Setting the index from code does not send activated, which Qt keeps for a choice by the
        // user, so it is sent by hand.
        auto* list = find<QComboBox>("comboTask");
        list->setCurrentIndex(position);
        emit list->activated(position);
    }

    std::unique_ptr<TfrmMain> m_window;
};

TEST_F(PreviewWindowTest, APictureOfTheNewestPreviewIsShownAndProcessWritesWhatItShows)
{
    const fs::path input = m_root / "pzmap001.dat";
    const fs::path output = m_root / "pzmap999.dat";
    writeGeneratedMap(input);
    // The settings must be written before open(), since the window takes its names and task from
    // them at its start.
    writeSettings("[General]\r\nInput filename=" + input.string() + "\r\nOutput filename=" + output.string() +
                  "\r\nLast Task=2\r\n");
    TfrmMain& window = open();
    ASSERT_TRUE(previewShown());
    const QImage first = window.previewImage();
    ASSERT_FALSE(first.isNull());
    // The label's pixmap may come back in another pixel format, and images in different formats do
    // not compare equal, hence the conversion.
    EXPECT_EQ(find<QLabel>("imgPreview")->pixmap().toImage().convertToFormat(QImage::Format_RGB32), first);
    const QString firstSummary = find<QPlainTextEdit>("memoChanges")->toPlainText();
    EXPECT_TRUE(firstSummary.contains("hexes changed")) << firstSummary.toStdString();

    // Another Chance: another preview, made in the background.
    const uint64_t asked = window.presenter().previewRequests();
    find<QSlider>("scrProcess")->setValue(20);
    // The count must have risen already when setValue returns. Otherwise the wait below could end
    // at once on the old preview.
    EXPECT_GT(window.presenter().previewRequests(), asked);
    ASSERT_TRUE(previewShown());
    EXPECT_NE(window.previewImage(), first);
    EXPECT_NE(find<QPlainTextEdit>("memoChanges")->toPlainText(), firstSummary);

    // Process writes the map shown.
    find<QPushButton>("btnProcess")->click();
    ASSERT_EQ(m_dialogs.shown.size(), 1u);
    // Both maps are read back from disk, compared, planned and drawn anew, so equal images mean
    // that the file holds what the preview promised.
    const changes::MapLayers before = changes::ReadMapLayers(input);
    const changes::MapLayers after = changes::ReadMapLayers(output);
    const QImage written = drawnMap(render::planComparison(after, changes::compareMaps(before, after), ""));
    EXPECT_EQ(window.previewImage(), written);
}

TEST_F(PreviewWindowTest, TheSeedFieldAndNewSeedButtonReachThePresenter)
{
    TfrmMain& window = open();
    auto* seed = find<QLineEdit>("edtSeed");
    EXPECT_EQ(seed->text().toStdString(), window.presenter().seedText());
    const QString before = seed->text();
    find<QPushButton>("btnNewSeed")->click();
    EXPECT_NE(seed->text(), before);
    EXPECT_EQ(seed->text().toStdString(), std::to_string(*window.presenter().seed()));

    seed->setText("42");
    EXPECT_EQ(window.presenter().seed(), 42u);
    seed->setText("forty-two");
    find<QPushButton>("btnProcess")->click();
    // The whole list is compared, so it also shows that no run followed the warning.
    EXPECT_EQ(m_dialogs.shown, (std::vector<ShownBox>{{BoxKind::Warning, std::string(InvalidSeedMessage)}}));
    EXPECT_EQ(QApplication::focusWidget(), seed);
    EXPECT_EQ(find<QPlainTextEdit>("memoChanges")->toPlainText().toStdString(), InvalidSeedMessage);
}

TEST_F(PreviewWindowTest, TheToggleShrinksTheWindowToTheDesignAndIsRemembered)
{
    TfrmMain& window = open();
    auto* toggle = find<QCheckBox>("chkPreview");
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(window.size(), QSize(PreviewClientWidth, ClientHeight));
    toggle->setFocus();
    // A key press goes the way a user's does and sends the box's clicked signal, which setChecked
    // would not.
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(window.size(), QSize(ClientWidth, ClientHeight));
    EXPECT_FALSE(find<QFrame>("pnlPreview")->isVisible());
    // Every control of the design stays where it was.
    for (const ControlLayout& control : windowLayout()) {
        // Children have geometry relative to their parent and the panel is hidden, so only the
        // controls standing directly on the window are compared.
        if (inPreviewPanel(control) || !control.parent.empty())
            continue;
        const QWidget* widget = find<QWidget>(std::string(control.name).c_str());
        EXPECT_EQ(widget->geometry(),
                  QRect(control.rect.left, control.rect.top, control.rect.width, control.rect.height))
            << control.name;
    }
    // The fallback is true, so a setting that was never stored fails the check; only a stored
    // false passes.
    EXPECT_FALSE(run::SettingsFile(m_settingsPath).readBool("General", "Show preview", true));

    m_window.reset();
    TfrmMain& again = open();
    EXPECT_FALSE(find<QCheckBox>("chkPreview")->isChecked());
    EXPECT_EQ(again.size(), QSize(ClientWidth, ClientHeight));
}

TEST_F(PreviewWindowTest, AMapFileDroppedOnTheWindowIsTheInput)
{
    const fs::path map = m_root / "dropped.dat";
    writeGeneratedMap(map);
    writeTitleFile(map, "Dropped");
    // The folder has a map's extension, so its name alone does not give it away.
    fs::create_directories(m_root / "folder.dat");
    TfrmMain& window = open();

    struct Case {
        const char* what;
        QList<QUrl> urls;
        bool taken;
    };
    // The taken row must stay last. The input field keeps the dropped name, and a refused row
    // after it would find the map's name there and fail.
    const Case cases[] = {
        {"a folder", {QUrl::fromLocalFile(QString::fromStdString((m_root / "folder.dat").string()))}, false},
        {"two files",
         {QUrl::fromLocalFile(QString::fromStdString(map.string())),
          QUrl::fromLocalFile(QString::fromStdString(map.string()))},
         false},
        {"not a local file", {QUrl(QStringLiteral("https://example.org/a.dat"))}, false},
        {"one map file", {QUrl::fromLocalFile(QString::fromStdString(map.string()))}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setUrls(c.urls);
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        // The drop is sent even after a refused enter, so the drop itself has to leave the input
        // alone as well.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        EXPECT_EQ(find<QLineEdit>("edtInput")->text().toStdString() == map.string(), c.taken);
    }
    EXPECT_EQ(find<QLineEdit>("edtTitle")->text(), "Dropped");
    EXPECT_EQ(window.presenter().inputName(), map.string());
}

} // namespace
} // namespace rutmire::window
