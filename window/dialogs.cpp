#include "dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace rutmire::window {

namespace {

// The messages separate their paragraphs with carriage returns, which a
// label does not break on.
QString shownText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, shownText(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> chosen(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace

void WidgetDialogs::showWarning(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetDialogs::askYesNo(QWidget* parent, const QString& text)
{
    return showBox(parent, QMessageBox::Question, QStringLiteral("Confirm"), text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void WidgetDialogs::showInformation(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok,
            QMessageBox::Ok);
}

std::optional<QString> WidgetDialogs::chooseInputMap(QWidget* parent, const QString& fileName)
{
    // QFileDialog's open mode only accepts an existing file in an existing
    // folder; it has no read-only box to hide.
    return chosen(QFileDialog::getOpenFileName(parent, QString::fromLatin1(InputDialogTitle), fileName,
                                               QString::fromLatin1(DataFileFilter)));
}

std::optional<QString> WidgetDialogs::chooseOutputMap(QWidget* parent, const QString& fileName)
{
    // The run itself asks before replacing an existing map, so the dialog
    // does not ask as well.
    return chosen(QFileDialog::getSaveFileName(parent, QString::fromLatin1(OutputDialogTitle), fileName,
                                               QString::fromLatin1(DataFileFilter), nullptr,
                                               QFileDialog::DontConfirmOverwrite));
}

} // namespace rutmire::window
