// The main window as Qt widgets. TfrmMain builds one widget per row of the
// layout table, turns each widget's signals into the presenter's events,
// and after each one applies every control's state as the presenter
// publishes it. What the window does is the presenter's; what is left here
// is how Qt shows it: the font, the wait cursor, where the focus goes, Enter
// and the close button.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "window/main_presenter.h"

namespace rutmire::window {

class Dialogs;

class TfrmMain : public QWidget {
    Q_OBJECT

public:
    // Builds the controls and runs the start-up (FormCreate). `dialogs` must
    // outlive the window.
    TfrmMain(WindowStart start, Dialogs& dialogs, QWidget* parent = nullptr);
    // The same with Qt's message boxes and file dialogs, shown over the window.
    explicit TfrmMain(WindowStart start, QWidget* parent = nullptr);
    ~TfrmMain() override;

    const MainPresenter& presenter() const { return m_presenter; }
    // The selected task; empty in the no-task state.
    std::optional<tasks::TaskKind> selectedTask() const { return m_presenter.selectedTask(); }
    // True while a run goes on.
    bool isRunning() const { return m_presenter.isRunning(); }
    // The settings file, or nullptr once Exit has released it.
    const SettingsFile* settings() const { return m_presenter.settings(); }
    // The preview's picture as shown: the map part of the plan drawn by the
    // pictures' layer; null before the first preview.
    const QImage& previewImage() const { return m_previewImage; }
    // The application title the last task switch set (the window's icon text).
    QString applicationTitle() const { return QString::fromStdString(m_presenter.applicationTitle().value_or("")); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // A map file dropped on the window is taken as the input.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BoundControl {
        const ControlLayout* layout;
        QWidget* widget;
        int shownRenewal = 0;
    };

    // `dialogs` null: the window's own WidgetDialogs.
    TfrmMain(WindowStart start, Dialogs* dialogs, QWidget* parent);

    void createControls();
    // Hands the widget's signals to the presenter as its events.
    void connectControl(const BoundControl& control);
    // An event to the presenter, then its state shown. A widget's value or
    // text set while the state is shown (an `echo`) is not passed on: it
    // would only echo the presenter.
    void route(const std::function<void()>& event, bool echo = false);
    // Shows the presenter's state in the widgets.
    void refresh();
    void apply(BoundControl& control, const ControlState& state);
    // Draws the presenter's newest preview into the picture, once per preview.
    void showPreview();
    const BoundControl* bound(const QObject* widget) const;
    QWidget* widget(std::string_view name) const;

    std::unique_ptr<Dialogs> m_ownDialogs;
    MainPresenter m_presenter;
    std::vector<BoundControl> m_controls;
    bool m_reflecting = false;
    // Whether the busy state of a run is shown, and the widget that had the
    // focus when it began, to have it back afterwards.
    bool m_shownBusy = false;
    QPointer<QWidget> m_focusBeforeRun;
    uint64_t m_shownPreviewGeneration = 0;
    QImage m_previewImage;
};

} // namespace rutmire::window
