#include "tfrm_main.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSlider>
#include <QTextCursor>
#include <QUrl>

#include "render/picture.h"
#include "window/widget_dialogs.h"
#include "window/widgets.h"

namespace rutmire::window {

namespace {

// A string_view need not end in a zero byte, so its length goes along with the pointer.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The preview's map is drawn at two pixels a column, which fills its picture.
constexpr int PreviewScale = 2;

// The one local file a drag holds, or an empty string.
QString droppedFile(const QMimeData* data)
{
    // The count is tested before first() is used, which needs a non-empty list.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    const QString name = data->urls().first().toLocalFile();
    // A folder is a local URL as well, and so is a name that no longer exists; isFile() turns both
    // away.
    return QFileInfo(name).isFile() ? name : QString();
}

} // namespace

TfrmMain::TfrmMain(WindowStart start, Dialogs& dialogs, QWidget* parent) : TfrmMain(std::move(start), &dialogs, parent)
{}

// Without dialogs from the caller the window makes WidgetDialogs of its own, with itself as their
// parent.
TfrmMain::TfrmMain(WindowStart start, QWidget* parent) : TfrmMain(std::move(start), nullptr, parent) {}

TfrmMain::TfrmMain(WindowStart start, Dialogs* dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_ownDialogs(dialogs ? nullptr : std::make_unique<WidgetDialogs>(this))
    , m_presenter(std::move(start), dialogs ? *dialogs : *m_ownDialogs,
                  PresenterHooks{[] { QCoreApplication::processEvents(); }, [this] { refresh(); },
                                 // On the preview runner's thread: to the window's.
                                 [this] {
                                     QMetaObject::invokeMethod(
                                         this, [this] { route([this] { m_presenter.takePreview(); }); },
                                         Qt::QueuedConnection);
                                 },
                                 // Also there: the map drawn by the pictures' layer.
                                 [](Preview& preview) {
                                     preview.picture = render::drawMapImage(preview.plan.hexes, PreviewScale);
                                 }})
{
    setObjectName(QStringLiteral("frmMain"));
    setFixedSize(ClientWidth, ClientHeight);
    setAcceptDrops(true);
    setFont(designFont());
    createControls();
    refresh();
    route([this] { m_presenter.FormCreate(); });
    // Centred at the size the start-up gave it, with or without the preview.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// No preview may reach a window that is going.
TfrmMain::~TfrmMain() { m_presenter.stopPreviews(); }

// ---- The widgets --------------------------------------------------------------------

void TfrmMain::createControls()
{
    for (const ControlLayout& control : windowLayout()) {
        QWidget* parent = control.parent.empty() ? this : widget(control.parent);
        QWidget* created = createWidget(control, parent);
        created->setObjectName(text(control.name));
        created->setGeometry(control.rect.left, control.rect.top, control.rect.width, control.rect.height);
        if (!control.hint.empty())
            created->setToolTip(text(control.hint));
        m_controls.push_back({&control, created});
    }
    const std::vector<const ControlLayout*> order = tabOrder();
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(widget(order[i]->name), widget(order[i + 1]->name));
    for (const BoundControl& control : m_controls)
        connectControl(control);
    if (auto* process = qobject_cast<QPushButton*>(widget("btnProcess")))
        process->setDefault(true);
    if (auto* changes = qobject_cast<QPlainTextEdit*>(widget("memoChanges")))
        changes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Looks through the rows in the order of creation and gives null for an unknown name; refresh()
// and keyPressEvent() rely on that null.
QWidget* TfrmMain::widget(std::string_view name) const
{
    for (const BoundControl& control : m_controls)
        if (control.layout->name == name)
            return control.widget;
    return nullptr;
}

const TfrmMain::BoundControl* TfrmMain::bound(const QObject* widget) const
{
    const auto found = std::find_if(m_controls.begin(), m_controls.end(),
                                    [widget](const BoundControl& control) { return control.widget == widget; });
    return found != m_controls.end() ? &*found : nullptr;
}

// The task list reports each choice, the task shown chosen again too (which
// loads its settings again); an option's list reports its value as it
// changes. A memo tells when it takes the focus, a field when it loses it.
void TfrmMain::connectControl(const BoundControl& control)
{
    const ControlLayout& c = *control.layout;
    QWidget* w = control.widget;
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !qobject_cast<QCheckBox*>(w))
        connect(button, &QAbstractButton::clicked, this, [this, &c] { route([&] { m_presenter.pressed(c); }); });
    const auto value = [this, &c](int v) { route([&] { m_presenter.valueChanged(c, v); }, true); };
    if (auto* box = qobject_cast<QCheckBox*>(w))
        connect(box, &QCheckBox::toggled, this, [value](bool checked) { value(checked ? 1 : 0); });
    else if (auto* slider = qobject_cast<QSlider*>(w))
        connect(slider, &QSlider::valueChanged, this, value);
    else if (auto* list = qobject_cast<QComboBox*>(w); list && c.option)
        connect(list, &QComboBox::currentIndexChanged, this, value);
    else if (list)
        connect(list, &QComboBox::activated, this,
                [this, &c](int v) { route([&] { m_presenter.valueChanged(c, v); }); });
    const auto typed = [this, &c](bool byDesigner) {
        return [this, &c, byDesigner](const QString& t) {
            route([&] { m_presenter.textChanged(c, t.toStdString(), byDesigner); }, true);
        };
    };
    if (auto* field = qobject_cast<QLineEdit*>(w)) {
        connect(field, &QLineEdit::textChanged, this, typed(false));
        connect(field, &QLineEdit::textEdited, this, typed(true));
    }
    if (c.kind == ControlKind::Memo || c.kind == ControlKind::Edit)
        w->installEventFilter(this);
}

void TfrmMain::route(const std::function<void()>& event, bool echo)
{
    if (echo && m_reflecting)
        return;
    event();
    refresh();
    if (m_presenter.closeRequested())
        close();
}

// ---- Showing the presenter's state ----------------------------------------------------

void TfrmMain::refresh()
{
    const QScopedValueRollback<bool> reflecting(m_reflecting, true);
    const WindowState window = m_presenter.windowState();

    const QString caption = QString::fromStdString(window.caption);
    if (windowTitle() != caption)
        setWindowTitle(caption);
    // The application title is what a task bar shows for the program: the
    // window's icon text. Qt's display name stays unset, so that nothing is
    // added to the caption or to the boxes' titles.
    if (window.applicationTitle && windowIconText() != applicationTitle())
        setWindowIconText(applicationTitle());

    // While a run goes on: the wait cursor for the whole application; the
    // states disable the controls whose values the run took.
    if (window.busy && !m_shownBusy) {
        m_shownBusy = true;
        m_focusBeforeRun = focusWidget();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }

    std::vector<ControlState> states;
    for (const BoundControl& control : m_controls)
        states.push_back(m_presenter.controlState(*control.layout));
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (states[i].renewal != m_controls[i].shownRenewal && m_controls[i].layout->kind != ControlKind::Memo)
            m_controls[i].widget->hide();
    for (size_t i = 0; i < m_controls.size(); ++i)
        apply(m_controls[i], states[i]);

    if (this->width() != window.clientWidth || minimumWidth() != window.clientWidth)
        setFixedSize(window.clientWidth, ClientHeight);
    showPreview();

    if (!window.busy && m_shownBusy) {
        m_shownBusy = false;
        if (m_focusBeforeRun && m_focusBeforeRun->isEnabled() && m_focusBeforeRun->isVisible())
            m_focusBeforeRun->setFocus();
        m_focusBeforeRun.clear();
        QGuiApplication::restoreOverrideCursor();
    }

    if (const std::optional<std::string_view> focus = m_presenter.takeFocusRequest())
        if (QWidget* target = widget(*focus))
            target->setFocus(Qt::OtherFocusReason);
}

void TfrmMain::apply(BoundControl& control, const ControlState& state)
{
    QWidget* w = control.widget;
    w->setVisible(state.shown);
    w->setEnabled(state.enabled);
    if (auto* box = qobject_cast<QCheckBox*>(w))
        box->setChecked(state.value != 0);
    else if (auto* slider = qobject_cast<QSlider*>(w))
        slider->setValue(state.value);
    else if (auto* list = qobject_cast<QComboBox*>(w); list && list->currentIndex() != state.value)
        list->setCurrentIndex(state.value);
    if (state.hint)
        w->setToolTip(QString::fromStdString(*state.hint));
    const bool renewed = std::exchange(control.shownRenewal, state.renewal) != state.renewal;
    if (!state.text)
        return;
    const QString shown = QString::fromStdString(*state.text);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(shown);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        if (renewed || memo->toPlainText() != shown)
            memo->setPlainText(shown);
        if (renewed) {
            QTextCursor caret = memo->textCursor();
            caret.movePosition(QTextCursor::Start);
            memo->setTextCursor(caret);
            memo->ensureCursorVisible();
        }
    } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
        if (state.maxLength > 0)
            field->setMaxLength(state.maxLength);
        // The field holds what the run takes, as the designer sees it: where
        // the field cannot hold a text as it is (a name that is not UTF-8,
        // say), the presenter takes the field's version of it.
        if (field->text() == shown)
            return;
        field->setText(shown);
        if (std::string held = field->text().toStdString(); held != *state.text)
            m_presenter.textChanged(*control.layout, std::move(held), false);
    }
}

void TfrmMain::showPreview()
{
    const Preview* preview = m_presenter.preview();
    if (!preview || std::exchange(m_shownPreviewGeneration, preview->generation) == preview->generation)
        return;
    auto* picture = qobject_cast<QLabel*>(widget("imgPreview"));
    // The map alone, drawn on the preview runner's thread: the summary under
    // the picture says what the legend would. None for a failed preview.
    if (preview->failure || !preview->picture) {
        m_previewImage = QImage();
        picture->clear();
        return;
    }
    const render::Rgb32Image& drawn = *preview->picture;
    m_previewImage = QImage(reinterpret_cast<const uchar*>(drawn.pixels.data()), drawn.width, drawn.height,
                            static_cast<qsizetype>(drawn.width) * 4, QImage::Format_RGB32)
                         .copy();
    picture->setPixmap(QPixmap::fromImage(m_previewImage));
}

// ---- Window events ---------------------------------------------------------------------

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends no drop to a widget that did not accept the drag, so refusing here keeps files out
    // during a run.
    if (!m_presenter.isRunning() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const QString name = droppedFile(event->mimeData());
    if (name.isEmpty())
        return;
    event->acceptProposedAction();
    route([&] { m_presenter.inputDropped(name.toStdString()); });
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open.
    if (m_presenter.queryClose())
        event->accept();
    else
        event->ignore();
}

// Enter presses the focused push button, and otherwise the default button
// (Process), as in a dialog.
void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the number pad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QWidget* focused = focusWidget();
        // Without a focused widget the presenter is asked with an empty name.
        const std::string name = focused ? focused->objectName().toStdString() : std::string();
        // The presenter picks the button by name. A click() on a disabled button does nothing, so
        // Enter cannot start what the mouse could not.
        if (const std::optional<std::string_view> target = m_presenter.enterTarget(name))
            if (auto* button = qobject_cast<QPushButton*>(widget(*target)))
                button->click();
        // Accepted even when no button was pressed, so that Enter goes no further.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    const BoundControl* control = bound(watched);
    if (control && control->layout->kind == ControlKind::Memo && event->type() == QEvent::FocusIn) {
        route([&] { m_presenter.focusChanged(*control->layout, true); });
    } else if (control && control->layout->kind == ControlKind::Edit && event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the window is leaving the field;
        // another window or a popup taking the focus is not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            route([&] { m_presenter.focusChanged(*control->layout, false); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rutmire::window
