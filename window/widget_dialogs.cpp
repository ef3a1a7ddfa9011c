#include "widget_dialogs.h"

#include <memory>

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include "window/window_texts.h"

namespace rutmire::window {

namespace {

// The messages separate their paragraphs with carriage returns, which a
// label does not break on.
QString shownText(const std::string& message)
{
    QString text = QString::fromStdString(message);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::unique_ptr<QMessageBox> makeBox(QWidget* parent, QMessageBox::Icon icon, const char* title,
                                     const std::string& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton)
{
    auto box = std::make_unique<QMessageBox>(icon, QString::fromUtf8(title), shownText(text), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(defaultButton);
    box->setEscapeButton(buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok);
    return box;
}

QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const char* title,
                                    const std::string& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    return static_cast<QMessageBox::StandardButton>(makeBox(parent, icon, title, text, buttons, defaultButton)->exec());
}

std::optional<std::string> chosen(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    return name.toStdString();
}

} // namespace

std::unique_ptr<QMessageBox> makeInformationBox(QWidget* parent, const std::string& text)
{
    return makeBox(parent, QMessageBox::Information, InformationBoxTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetDialogs::showWarning(const std::string& text)
{
    showBox(m_parent, QMessageBox::Warning, WarningBoxTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetDialogs::askYesNo(const std::string& text)
{
    return showBox(m_parent, QMessageBox::Question, ConfirmBoxTitle, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) == QMessageBox::Yes;
}

void WidgetDialogs::showInformation(const std::string& text) { makeInformationBox(m_parent, text)->exec(); }

std::optional<std::string> WidgetDialogs::chooseInputMap(const std::string& fileName)
{
    // QFileDialog's open mode only accepts an existing file in an existing
    // folder; it has no read-only box to hide.
    return chosen(QFileDialog::getOpenFileName(m_parent, QString::fromUtf8(InputDialogTitle),
                                               QString::fromStdString(fileName), QString::fromUtf8(DataFileFilter)));
}

std::optional<std::string> WidgetDialogs::chooseOutputMap(const std::string& fileName)
{
    // The run itself asks before replacing an existing map, so the dialog
    // does not ask as well.
    return chosen(QFileDialog::getSaveFileName(m_parent, QString::fromUtf8(OutputDialogTitle),
                                               QString::fromStdString(fileName), QString::fromUtf8(DataFileFilter),
                                               nullptr, QFileDialog::DontConfirmOverwrite));
}

} // namespace rutmire::window
