// Every message box and file dialog of the window goes through Dialogs, so
// that tests can answer them without a person (and without timers racing the
// boxes). WidgetDialogs is the real one, with Qt's message boxes and file
// dialogs.
#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace rutmire::window {

inline constexpr const char* InputDialogTitle = "Select an input map";
inline constexpr const char* OutputDialogTitle = "Specify an output map";
inline constexpr const char* DataFileFilter = "SP:WaW data files (*.dat)";

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A warning box with an OK button.
    virtual void showWarning(QWidget* parent, const QString& text) = 0;
    // A confirmation box with Yes and No buttons; true only for Yes (closing
    // the box without an answer is No).
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    // An information box with an OK button.
    virtual void showInformation(QWidget* parent, const QString& text) = 0;

    // The open dialog for the input map: starts at `fileName`; the chosen
    // file and its folder must exist. Empty on Cancel.
    virtual std::optional<QString> chooseInputMap(QWidget* parent, const QString& fileName) = 0;
    // The save dialog for the output map: starts at `fileName`; the folder
    // must exist. Empty on Cancel.
    virtual std::optional<QString> chooseOutputMap(QWidget* parent, const QString& fileName) = 0;
};

// Qt's message boxes and file dialogs. A carriage return in a message starts
// a new line.
class WidgetDialogs final : public Dialogs {
public:
    void showWarning(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    void showInformation(QWidget* parent, const QString& text) override;
    std::optional<QString> chooseInputMap(QWidget* parent, const QString& fileName) override;
    std::optional<QString> chooseOutputMap(QWidget* parent, const QString& fileName) override;
};

} // namespace rutmire::window
