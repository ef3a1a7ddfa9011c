// Qt's message boxes and file dialogs, shown over the window they were made
// for. A carriage return in a message starts a new line.
#pragma once

#include "window/dialogs.h"

#include <functional>
#include <memory>
#include <string>

#include <QFileDialog>

class QMessageBox;
class QWidget;

namespace rutmire::window {

class WidgetDialogs final : public Dialogs {
public:
    // The boxes stand over `parent` (which may be null) and are modal to it.
    explicit WidgetDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    void showWarning(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    void showInformation(const std::string& text) override;
    std::optional<std::string> chooseInputMap(const std::string& fileName) override;
    std::optional<std::string> chooseOutputMap(const std::string& fileName) override;

private:
    QWidget* m_parent;
};

// The boxes and dialogs WidgetDialogs shows, made but not yet shown, so that
// a picture can be taken of them and a test can read their titles as the
// platform shows them. Each title is the window's own text, nothing added.
std::unique_ptr<QMessageBox> makeWarningBox(QWidget* parent, const std::string& text);
std::unique_ptr<QMessageBox> makeConfirmBox(QWidget* parent, const std::string& text);
// The Done box's picture in the README is taken of this one.
std::unique_ptr<QMessageBox> makeInformationBox(QWidget* parent, const std::string& text);

// The open dialog for the input map; its mode takes only an existing file in
// an existing folder.
std::unique_ptr<QFileDialog> makeInputMapDialog(QWidget* parent, const std::string& fileName);

// The save dialog for the output map. A name whose folder does not exist is
// not taken: `refuse` is told why (without it a warning box over the dialog
// says so) and the dialog stays open.
class OutputMapDialog final : public QFileDialog {
    Q_OBJECT

public:
    using Refusal = std::function<void(const std::string& message)>;
    OutputMapDialog(QWidget* parent, const std::string& fileName, Refusal refuse = {});

    void accept() override;

private:
    Refusal m_refuse;
};

} // namespace rutmire::window
