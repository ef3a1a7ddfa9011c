#include "widget_dialogs.h"

#include <memory>

#include <QMessageBox>
#include <QString>

#include "window/output_folder.h"
#include "window/window_texts.h"

namespace rutmire::window {

namespace {

// The messages separate their paragraphs with carriage returns, which a
// label does not break on.
QString shownText(const std::string& message)
{
    QString text = QString::fromStdString(message);
    // The pair goes first: the other way round, "a\r\nb" would become "a\n\nb", with an empty line
    // nobody wrote.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The box is owned by the returned pointer yet is also a child of `parent`, so it must be dropped
// before the parent is destroyed, or it would be deleted twice.
std::unique_ptr<QMessageBox> makeBox(QWidget* parent, QMessageBox::Icon icon, const char* title,
                                     const std::string& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    auto box = std::make_unique<QMessageBox>(icon, QString::fromUtf8(title), shownText(text), buttons, parent);
    // Without this Qt guesses the format, and a message holding something like a tag could be
    // shown as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(defaultButton);
    // Escape and the close button count as No where there is one, so dismissing a question never
    // agrees to it.
    box->setEscapeButton(buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok);
    return box;
}

// Runs the dialog modally; cancelling, or an empty selection, gives nullopt.
std::optional<std::string> chosen(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString name = dialog.selectedFiles().first();
    if (name.isEmpty())
        return std::nullopt;
    return name.toStdString();
}

} // namespace

std::unique_ptr<QMessageBox> makeWarningBox(QWidget* parent, const std::string& text)
{
    return makeBox(parent, QMessageBox::Warning, WarningBoxTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

std::unique_ptr<QMessageBox> makeConfirmBox(QWidget* parent, const std::string& text)
{
    return makeBox(parent, QMessageBox::Question, ConfirmBoxTitle, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes);
}

std::unique_ptr<QMessageBox> makeInformationBox(QWidget* parent, const std::string& text)
{
    return makeBox(parent, QMessageBox::Information, InformationBoxTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

std::unique_ptr<QFileDialog> makeInputMapDialog(QWidget* parent, const std::string& fileName)
{
    // Qt's open mode only accepts an existing file in an existing folder; it
    // has no read-only box to hide.
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromUtf8(InputDialogTitle),
                                                QString::fromStdString(fileName), QString::fromUtf8(DataFileFilter));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

OutputMapDialog::OutputMapDialog(QWidget* parent, const std::string& fileName, Refusal refuse)
    : QFileDialog(parent, QString::fromUtf8(OutputDialogTitle), QString::fromStdString(fileName),
                  QString::fromUtf8(DataFileFilter))
    , m_refuse(std::move(refuse))
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The run itself asks before replacing an existing map, so the dialog
    // does not ask as well.
    setOption(QFileDialog::DontConfirmOverwrite);
    // A map saved as "muddy" is "muddy.dat", as the game lists it; a name
    // with an extension of its own keeps it.
    setDefaultSuffix(QStringLiteral("dat"));
}

// Returning without the base call is what keeps the dialog open. An empty selection is left to
// QFileDialog to judge.
void OutputMapDialog::accept()
{
    const QStringList names = selectedFiles();
    if (!names.isEmpty()) {
        if (const std::optional<std::string> refusal = missingFolderRefusal(names.first().toStdString())) {
            if (m_refuse)
                m_refuse(*refusal);
            else
                makeWarningBox(this, *refusal)->exec();
            return;
        }
    }
    QFileDialog::accept();
}

void WidgetDialogs::showWarning(const std::string& text) { makeWarningBox(m_parent, text)->exec(); }

bool WidgetDialogs::askYesNo(const std::string& text)
{
    // Enter gives Yes, the default button; Escape gives No and so false.
    return makeConfirmBox(m_parent, text)->exec() == QMessageBox::Yes;
}

void WidgetDialogs::showInformation(const std::string& text) { makeInformationBox(m_parent, text)->exec(); }

std::optional<std::string> WidgetDialogs::chooseInputMap(const std::string& fileName)
{
    // The temporary dialog lives until the end of this full expression, so it outlasts the call
    // that runs it.
    return chosen(*makeInputMapDialog(m_parent, fileName));
}

std::optional<std::string> WidgetDialogs::chooseOutputMap(const std::string& fileName)
{
    std::string start = fileName;
    // Ends only with a cancel or a name that is not refused; each refusal makes a fresh dialog
    // starting at the refused name.
    for (;;) {
        OutputMapDialog dialog(m_parent, start);
        const std::optional<std::string> name = chosen(dialog);
        if (!name)
            return std::nullopt;
        // A system's own dialog does not go through accept(): its choice is
        // held to the same rule here, and the dialog opens again at it.
        const std::optional<std::string> refusal = missingFolderRefusal(*name);
        if (!refusal)
            return name;
        showWarning(*refusal);
        start = *name;
    }
}

} // namespace rutmire::window
