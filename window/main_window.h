// The main window: the task list and its description, the input, output and
// title fields, each task's option controls and the Process button that
// starts a run. The window owns everything that lives for the whole program:
// the workspace of the runs and the settings file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "run/install_folders.h"
#include "run/task_settings.h"
#include "tasks/task_kind.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;

namespace rutmire::run {
class SettingsFile;
struct Workspace;
} // namespace rutmire::run

namespace rutmire::window {

class Dialogs;
// The run's terms, as the window speaks them.
using run::InstallEnvironment;
using run::SettingsFile;
using run::SettingsNotes;
using run::SettingsPlace;
using run::TaskOption;
using run::Workspace;

// What the window needs to know about its start.
struct WindowStart {
    // The settings file, usually chooseSettingsFile(runningExecutable(...), userConfigFolder()).
    SettingsPlace settings;
    // Where the notes on a settings file that cannot be used go.
    SettingsNotes settingsNotes;
    // The command-line arguments after the program's name (UTF-8): the
    // folders of the input and of the output map.
    std::vector<std::string> arguments;
    // Where the game's install folders are looked for.
    InstallEnvironment install = InstallEnvironment::current();
};

// The window's design caption; the task switch replaces it before the window
// is first shown.
inline constexpr const char* DesignCaption = "Vantrel's SP:WAW Rutmire";
// The caption while a task is selected: this, then the task's name.
inline constexpr const char* TaskCaptionPrefix = "Vantrel's SP:WAW Fieldkit ";
inline constexpr const char* DoneMessage = "Done!";

class TfrmMain : public QWidget {
    Q_OBJECT

public:
    // Builds the controls and runs the start-up (FormCreate). `dialogs` must
    // outlive the window.
    TfrmMain(WindowStart start, Dialogs& dialogs, QWidget* parent = nullptr);
    // The same with Qt's message boxes and file dialogs, shown over the window.
    explicit TfrmMain(WindowStart start, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The selected task; empty in the no-task state.
    std::optional<tasks::TaskKind> selectedTask() const { return m_task; }
    // True while a run goes on.
    bool isRunning() const { return m_running; }
    // The settings file, or nullptr once Exit has released it.
    const SettingsFile* settings() const { return m_settings.get(); }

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

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class RunBusy;

    // `dialogs` null: the window's own WidgetDialogs.
    TfrmMain(WindowStart start, Dialogs* dialogs, QWidget* parent);

    void createControls();
    void setTabOrder();
    void readTitleFile();
    void placeTitle(const QString& title);
    void titleEdited(const QString& text);

    // The option controls as the task kinds see them.
    tasks::TaskOptions optionsFromControls() const;
    void showOptions(tasks::TaskKind kind, const tasks::TaskOptions& options);
    QList<QWidget*> optionWidgets(TaskOption option) const;
    void refreshSliderLabels(tasks::TaskKind kind);
    void fillDescription(const QStringList& lines);

    WindowStart m_start;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs& m_dialogs;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<SettingsFile> m_settings;
    std::optional<tasks::TaskKind> m_task;
    bool m_running = false;
    int m_runTaskPosition = -1;
    bool m_closeWhenIdle = false;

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
};

} // namespace rutmire::window
