// The main window as Qt widgets. TfrmMain builds its controls from the
// layout table, hands every event to the MainPresenter it holds, and after
// each action shows the presenter's state in its widgets. What the window
// does is the presenter's; what is left here is how Qt shows it: the font,
// the wait cursor, where the focus goes, Enter and the close button.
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

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;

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

public slots:
    void FormCreate();
    void comboTaskClick();
    void scrProcessChange();
    void scrDensityChange();
    void scrLumpinessChange();
    void btnInputClick();
    void btnOutputClick();
    void edtInputExit();
    void memoDescEnter();
    void btnProcessClick();
    void btnAboutClick();
    void btnExitClick();
    void chkPreviewClick();
    void btnNewSeedClick();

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
    };

    // `dialogs` null: the window's own WidgetDialogs.
    TfrmMain(WindowStart start, Dialogs* dialogs, QWidget* parent);

    void createControls();
    void bindMembers();
    void setTabOrder();
    void connectControls();
    // Shows the presenter's state in the widgets. The widgets' own signals
    // are not passed on meanwhile: they would only echo the presenter.
    void refresh();
    // A change the designer made in a widget: to the presenter, then shown.
    void passOn(const std::function<void()>& change);
    void showValue(const ControlLayout& control, QWidget* widget);
    void showText(QLineEdit* field, const std::string& text, void (MainPresenter::*take)(std::string));
    // Draws the presenter's newest preview into the picture, once per preview.
    void showPreview();
    QWidget* widget(std::string_view name) const;
    template <class Widget>
    Widget* bound(std::string_view name) const;

    std::unique_ptr<Dialogs> m_ownDialogs;
    MainPresenter m_presenter;
    std::vector<BoundControl> m_controls;
    bool m_reflecting = false;
    int m_shownTaskSwitches = 0;
    // Whether the busy state of a run is shown, and the widget that had the
    // focus when it began, to have it back afterwards.
    bool m_shownBusy = false;
    QPointer<QWidget> m_focusBeforeRun;
    uint64_t m_shownPreviewGeneration = 0;
    QImage m_previewImage;

    QLabel* Label4 = nullptr;
    QComboBox* comboTask = nullptr;
    QLabel* Label5 = nullptr;
    QFrame* pnlInfo = nullptr;
    QPlainTextEdit* memoDesc = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtInput = nullptr;
    QToolButton* btnInput = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtOutput = nullptr;
    QToolButton* btnOutput = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edtTitle = nullptr;
    QCheckBox* chkMountWater = nullptr;
    QCheckBox* chkHazardous = nullptr;
    QCheckBox* chkImpassable = nullptr;
    QCheckBox* chkTreeAdd = nullptr;
    QCheckBox* chkTreeRemove = nullptr;
    QCheckBox* chkTreeDensity = nullptr;
    QLabel* lblTreePrefer = nullptr;
    QComboBox* comboPrefer = nullptr;
    QCheckBox* chkMudroadMud = nullptr;
    QCheckBox* chkMudroadTrail = nullptr;
    QCheckBox* chkMudroadRough = nullptr;
    QCheckBox* chkMudAdd = nullptr;
    QCheckBox* chkMudRemove = nullptr;
    QCheckBox* chkSmokeAdd = nullptr;
    QCheckBox* chkSmokeExtra = nullptr;
    QCheckBox* chkSmokeRemove = nullptr;
    QLabel* lblWind = nullptr;
    QComboBox* comboWind = nullptr;
    QLabel* lblDensity = nullptr;
    QLabel* lblDenseval = nullptr;
    QSlider* scrDensity = nullptr;
    QLabel* lblChance = nullptr;
    QLabel* lblProcess = nullptr;
    QSlider* scrProcess = nullptr;
    QLabel* lblLumpiness = nullptr;
    QLabel* lblLumpval = nullptr;
    QSlider* scrLumpiness = nullptr;
    QCheckBox* chkDespeckle = nullptr;
    QPushButton* btnAbout = nullptr;
    QPushButton* btnProcess = nullptr;
    QPushButton* btnExit = nullptr;

    QCheckBox* chkPreview = nullptr;
    QFrame* pnlPreview = nullptr;
    QLabel* imgPreview = nullptr;
    QLabel* lblSeed = nullptr;
    QLineEdit* edtSeed = nullptr;
    QPushButton* btnNewSeed = nullptr;
    QPlainTextEdit* memoChanges = nullptr;
};

} // namespace rutmire::window
