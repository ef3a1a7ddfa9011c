#include "tfrm_main.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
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
#include <QToolButton>
#include <QUrl>

#include "render/picture.h"
#include "window/widget_dialogs.h"

namespace rutmire::window {

namespace {

constexpr int FontPixelHeight = 13;
constexpr int SmallestFontPixelHeight = 9;

// The controls were laid out for Arial at 13 pixels, in which this run of
// captions measures 1158 pixels (as in Arial's metric twins). Where only a
// wider face is found, the largest size that keeps the run within Arial's
// measure (give or take 2%) is taken, so that the captions still fit.
constexpr const char* CaptionRun = "Output Grouping Wind from: Raise water Hazardous Impassable Add trees Remove "
                                   "trees Change density Make neighbours \"invisible rough\" Remove mud Add smoke "
                                   "Extra smoke Remove smoke Strict";
constexpr int ArialCaptionRunWidth = 1158 * 102 / 100;

QFont designFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Helvetica")});
    for (int pixels = FontPixelHeight; pixels >= SmallestFontPixelHeight; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(QString::fromUtf8(CaptionRun)) <= ArialCaptionRunWidth)
            break;
    }
    return font;
}

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

Qt::Alignment alignment(TextAlign align)
{
    switch (align) {
    case TextAlign::Left: return Qt::AlignLeft;
    case TextAlign::Right: return Qt::AlignRight;
    case TextAlign::Centre: return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

// The preview's map is drawn at two pixels a column, which fills its picture.
constexpr int PreviewScale = 2;

// The one local file a drag holds, or an empty string.
QString droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    const QString name = data->urls().first().toLocalFile();
    return QFileInfo(name).isFile() ? name : QString();
}

QWidget* createWidget(const ControlLayout& control, QWidget* parent)
{
    switch (control.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        label->setText(text(control.caption));
        label->setAlignment(alignment(control.align) | Qt::AlignTop);
        label->setWordWrap(control.wordWrap);
        return label;
    }
    case ControlKind::List: {
        auto* list = new QComboBox(parent);
        for (const std::string_view item : control.items)
            list->addItem(text(item));
        list->setCurrentIndex(-1);
        return list;
    }
    case ControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
        return panel;
    }
    case ControlKind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setReadOnly(true);
        memo->setFrameShape(QFrame::NoFrame);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return memo;
    }
    case ControlKind::Edit: return new QLineEdit(parent);
    case ControlKind::BrowseButton: {
        auto* button = new QToolButton(parent);
        button->setText(text(control.caption));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        return button;
    }
    case ControlKind::Check: {
        auto* box = new QCheckBox(parent);
        box->setText(text(control.caption));
        return box;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(parent);
        slider->setOrientation(Qt::Horizontal);
        const int minimum = control.option ? run::optionMinimum(*control.option) : 0;
        const int maximum = control.option ? run::optionMaximum(*control.option) : 0;
        slider->setRange(minimum, maximum);
        slider->setSingleStep(1);
        slider->setPageStep(std::max(1, (maximum - minimum) / 10));
        return slider;
    }
    case ControlKind::Button: {
        auto* button = new QPushButton(parent);
        button->setText(text(control.caption));
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return picture;
    }
    }
    return new QWidget(parent);
}

} // namespace

TfrmMain::TfrmMain(WindowStart start, Dialogs& dialogs, QWidget* parent) : TfrmMain(std::move(start), &dialogs, parent)
{
}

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
                                         this,
                                         [this] {
                                             if (m_presenter.takePreview())
                                                 refresh();
                                             // Taking it may have run Process.
                                             if (m_presenter.closePending())
                                                 close();
                                         },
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
    bindMembers();
    setTabOrder();
    connectControls();
    refresh();
    FormCreate();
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
}

QWidget* TfrmMain::widget(std::string_view name) const
{
    for (const BoundControl& control : m_controls)
        if (control.layout->name == name)
            return control.widget;
    return nullptr;
}

template <class Widget>
Widget* TfrmMain::bound(std::string_view name) const
{
    auto* found = qobject_cast<Widget*>(widget(name));
    Q_ASSERT(found);
    return found;
}

void TfrmMain::bindMembers()
{
    Label4 = bound<QLabel>("Label4");
    comboTask = bound<QComboBox>("comboTask");
    Label5 = bound<QLabel>("Label5");
    pnlInfo = bound<QFrame>("pnlInfo");
    memoDesc = bound<QPlainTextEdit>("memoDesc");
    Label1 = bound<QLabel>("Label1");
    edtInput = bound<QLineEdit>("edtInput");
    btnInput = bound<QToolButton>("btnInput");
    Label2 = bound<QLabel>("Label2");
    edtOutput = bound<QLineEdit>("edtOutput");
    btnOutput = bound<QToolButton>("btnOutput");
    Label3 = bound<QLabel>("Label3");
    edtTitle = bound<QLineEdit>("edtTitle");
    chkMountWater = bound<QCheckBox>("chkMountWater");
    chkHazardous = bound<QCheckBox>("chkHazardous");
    chkImpassable = bound<QCheckBox>("chkImpassable");
    chkTreeAdd = bound<QCheckBox>("chkTreeAdd");
    chkTreeRemove = bound<QCheckBox>("chkTreeRemove");
    chkTreeDensity = bound<QCheckBox>("chkTreeDensity");
    lblTreePrefer = bound<QLabel>("lblTreePrefer");
    comboPrefer = bound<QComboBox>("comboPrefer");
    chkMudroadMud = bound<QCheckBox>("chkMudroadMud");
    chkMudroadTrail = bound<QCheckBox>("chkMudroadTrail");
    chkMudroadRough = bound<QCheckBox>("chkMudroadRough");
    chkMudAdd = bound<QCheckBox>("chkMudAdd");
    chkMudRemove = bound<QCheckBox>("chkMudRemove");
    chkSmokeAdd = bound<QCheckBox>("chkSmokeAdd");
    chkSmokeExtra = bound<QCheckBox>("chkSmokeExtra");
    chkSmokeRemove = bound<QCheckBox>("chkSmokeRemove");
    lblWind = bound<QLabel>("lblWind");
    comboWind = bound<QComboBox>("comboWind");
    lblDensity = bound<QLabel>("lblDensity");
    lblDenseval = bound<QLabel>("lblDenseval");
    scrDensity = bound<QSlider>("scrDensity");
    lblChance = bound<QLabel>("lblChance");
    lblProcess = bound<QLabel>("lblProcess");
    scrProcess = bound<QSlider>("scrProcess");
    lblLumpiness = bound<QLabel>("lblLumpiness");
    lblLumpval = bound<QLabel>("lblLumpval");
    scrLumpiness = bound<QSlider>("scrLumpiness");
    chkDespeckle = bound<QCheckBox>("chkDespeckle");
    btnAbout = bound<QPushButton>("btnAbout");
    btnProcess = bound<QPushButton>("btnProcess");
    btnExit = bound<QPushButton>("btnExit");
    chkPreview = bound<QCheckBox>("chkPreview");
    pnlPreview = bound<QFrame>("pnlPreview");
    imgPreview = bound<QLabel>("imgPreview");
    lblSeed = bound<QLabel>("lblSeed");
    edtSeed = bound<QLineEdit>("edtSeed");
    btnNewSeed = bound<QPushButton>("btnNewSeed");
    memoChanges = bound<QPlainTextEdit>("memoChanges");
    memoChanges->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    btnProcess->setDefault(true);
    memoDesc->installEventFilter(this);
    edtInput->installEventFilter(this);
}

void TfrmMain::setTabOrder()
{
    const std::vector<const ControlLayout*> order = tabOrder();
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(widget(order[i]->name), widget(order[i + 1]->name));
}

void TfrmMain::connectControls()
{
    connect(comboTask, &QComboBox::activated, this, &TfrmMain::comboTaskClick);
    connect(scrProcess, &QSlider::valueChanged, this, &TfrmMain::scrProcessChange);
    connect(scrDensity, &QSlider::valueChanged, this, &TfrmMain::scrDensityChange);
    connect(scrLumpiness, &QSlider::valueChanged, this, &TfrmMain::scrLumpinessChange);
    connect(btnInput, &QToolButton::clicked, this, &TfrmMain::btnInputClick);
    connect(btnOutput, &QToolButton::clicked, this, &TfrmMain::btnOutputClick);
    connect(btnProcess, &QPushButton::clicked, this, &TfrmMain::btnProcessClick);
    connect(btnAbout, &QPushButton::clicked, this, &TfrmMain::btnAboutClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmMain::btnExitClick);
    connect(chkPreview, &QCheckBox::toggled, this, &TfrmMain::chkPreviewClick);
    connect(btnNewSeed, &QPushButton::clicked, this, &TfrmMain::btnNewSeedClick);
    connect(edtSeed, &QLineEdit::textChanged, this,
            [this](const QString& seed) { passOn([&] { m_presenter.setSeedText(seed.toStdString()); }); });

    // What the designer types or ticks goes to the presenter as it happens.
    connect(edtInput, &QLineEdit::textChanged, this, [this](const QString& name) {
        passOn([&] { m_presenter.setInputName(name.toStdString()); });
    });
    connect(edtOutput, &QLineEdit::textChanged, this, [this](const QString& name) {
        passOn([&] { m_presenter.setOutputName(name.toStdString()); });
    });
    connect(edtTitle, &QLineEdit::textChanged, this,
            [this](const QString& title) { passOn([&] { m_presenter.setTitle(title.toStdString()); }); });
    connect(edtTitle, &QLineEdit::textEdited, this,
            [this](const QString& title) { passOn([&] { m_presenter.titleEdited(title.toStdString()); }); });
    for (const BoundControl& control : m_controls) {
        if (control.layout->role != OptionRole::Value)
            continue;
        const TaskOption option = *control.layout->option;
        if (auto* box = qobject_cast<QCheckBox*>(control.widget))
            connect(box, &QCheckBox::toggled, this, [this, option](bool checked) {
                passOn([&] { m_presenter.setOption(option, checked ? 1 : 0); });
            });
        else if (auto* list = qobject_cast<QComboBox*>(control.widget))
            connect(list, &QComboBox::currentIndexChanged, this, [this, option](int position) {
                passOn([&] { m_presenter.setOption(option, position); });
            });
    }
}

void TfrmMain::passOn(const std::function<void()>& change)
{
    if (m_reflecting)
        return;
    change();
    refresh();
}

// ---- Showing the presenter's state ----------------------------------------------------

void TfrmMain::refresh()
{
    const QScopedValueRollback<bool> reflecting(m_reflecting, true);

    const QString caption = QString::fromStdString(m_presenter.caption());
    if (windowTitle() != caption)
        setWindowTitle(caption);
    // The application title is what a task bar shows for the program: the
    // window's icon text. Qt's display name stays unset, so that nothing is
    // added to the caption or to the boxes' titles.
    if (m_presenter.applicationTitle() && windowIconText() != applicationTitle())
        setWindowIconText(applicationTitle());

    // While a run goes on: the wait cursor for the whole application, and
    // the controls whose values the run took disabled, so that the window
    // stays live without touching the run.
    if (m_presenter.isBusy() && !m_shownBusy) {
        m_shownBusy = true;
        m_focusBeforeRun = focusWidget();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }

    if (comboTask->currentIndex() != m_presenter.taskPosition())
        comboTask->setCurrentIndex(m_presenter.taskPosition());

    // A task switch hides every option control before it shows the task's.
    const bool switched = m_shownTaskSwitches != m_presenter.taskSwitches();
    if (switched)
        for (const BoundControl& control : m_controls)
            if (control.layout->option)
                control.widget->hide();

    for (const BoundControl& control : m_controls) {
        control.widget->setVisible(m_presenter.controlShown(*control.layout));
        control.widget->setEnabled(m_presenter.controlEnabled(*control.layout));
        if (control.layout->role == OptionRole::Value)
            showValue(*control.layout, control.widget);
        else if (control.layout->role == OptionRole::Readout)
            static_cast<QLabel*>(control.widget)->setText(QString::fromStdString(
                m_presenter.readout(*control.layout->option)));
    }

    showText(edtInput, m_presenter.inputName(), &MainPresenter::setInputName);
    showText(edtOutput, m_presenter.outputName(), &MainPresenter::setOutputName);
    edtTitle->setMaxLength(m_presenter.titleMaxLength());
    showText(edtTitle, m_presenter.title(), &MainPresenter::setTitle);

    btnProcess->setToolTip(QString::fromStdString(m_presenter.processHint()));

    // The preview: the panel with the window grown to hold it, the seed,
    // the picture and what it shows changing.
    const int width = m_presenter.previewShown() ? PreviewClientWidth : ClientWidth;
    if (this->width() != width || minimumWidth() != width)
        setFixedSize(width, ClientHeight);
    chkPreview->setChecked(m_presenter.previewShown());
    showText(edtSeed, m_presenter.seedText(), &MainPresenter::setSeedText);
    showPreview();
    const QString changes = QString::fromStdString(m_presenter.previewText());
    if (memoChanges->toPlainText() != changes)
        memoChanges->setPlainText(changes);
    if (switched) {
        m_shownTaskSwitches = m_presenter.taskSwitches();
        memoDesc->setPlainText(QString::fromStdString(m_presenter.description()));
        QTextCursor caret = memoDesc->textCursor();
        caret.movePosition(QTextCursor::Start);
        memoDesc->setTextCursor(caret);
        memoDesc->ensureCursorVisible();
    }

    if (!m_presenter.isBusy() && m_shownBusy) {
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

void TfrmMain::showPreview()
{
    const Preview* preview = m_presenter.preview();
    if (!preview || preview->generation == m_shownPreviewGeneration)
        return;
    m_shownPreviewGeneration = preview->generation;
    if (preview->failure) {
        m_previewImage = QImage();
        imgPreview->clear();
        return;
    }
    // The map alone, drawn on the preview runner's thread: the summary under
    // the picture says what the legend would.
    if (!preview->picture) {
        m_previewImage = QImage();
        imgPreview->clear();
        return;
    }
    const render::Rgb32Image& drawn = *preview->picture;
    m_previewImage = QImage(reinterpret_cast<const uchar*>(drawn.pixels.data()), drawn.width, drawn.height,
                            static_cast<qsizetype>(drawn.width) * 4, QImage::Format_RGB32)
                         .copy();
    imgPreview->setPixmap(QPixmap::fromImage(m_previewImage));
}

void TfrmMain::showValue(const ControlLayout& control, QWidget* widget)
{
    const int value = m_presenter.optionValue(*control.option);
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        box->setChecked(value != 0);
    else if (auto* slider = qobject_cast<QSlider*>(widget))
        slider->setValue(value);
    else if (auto* list = qobject_cast<QComboBox*>(widget))
        list->setCurrentIndex(value);
}

// The field holds what the run takes, as the designer sees it: where the
// field cannot hold a text as it is (a name that is not UTF-8, say), the
// presenter takes the field's version of it.
void TfrmMain::showText(QLineEdit* field, const std::string& text, void (MainPresenter::*take)(std::string))
{
    const QString shown = QString::fromStdString(text);
    if (field->text() == shown)
        return;
    field->setText(shown);
    if (std::string held = field->text().toStdString(); held != text)
        (m_presenter.*take)(std::move(held));
}

// ---- What the controls do: the presenter's, then shown ------------------------------------

void TfrmMain::FormCreate()
{
    m_presenter.FormCreate();
    refresh();
}

void TfrmMain::comboTaskClick()
{
    m_presenter.comboTaskClick(comboTask->currentIndex());
    refresh();
}

void TfrmMain::scrProcessChange()
{
    passOn([this] { m_presenter.scrProcessChange(scrProcess->value()); });
}

void TfrmMain::scrDensityChange()
{
    passOn([this] { m_presenter.scrDensityChange(scrDensity->value()); });
}

void TfrmMain::scrLumpinessChange()
{
    passOn([this] { m_presenter.scrLumpinessChange(scrLumpiness->value()); });
}

void TfrmMain::btnInputClick()
{
    m_presenter.btnInputClick();
    refresh();
}

void TfrmMain::btnOutputClick()
{
    m_presenter.btnOutputClick();
    refresh();
}

void TfrmMain::edtInputExit()
{
    m_presenter.edtInputExit();
    refresh();
}

void TfrmMain::memoDescEnter()
{
    m_presenter.memoDescEnter();
    refresh();
}

void TfrmMain::btnProcessClick()
{
    m_presenter.btnProcessClick();
    refresh();
    if (m_presenter.closePending())
        close();
}

void TfrmMain::btnAboutClick()
{
    m_presenter.btnAboutClick();
    refresh();
}

void TfrmMain::btnExitClick() { close(); }

void TfrmMain::chkPreviewClick()
{
    passOn([this] { m_presenter.chkPreviewClick(chkPreview->isChecked()); });
}

void TfrmMain::btnNewSeedClick()
{
    m_presenter.btnNewSeedClick();
    refresh();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_presenter.isRunning() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const QString name = droppedFile(event->mimeData());
    if (name.isEmpty())
        return;
    event->acceptProposedAction();
    m_presenter.inputDropped(name.toStdString());
    refresh();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_presenter.queryClose())
        event->accept();
    else
        event->ignore();
}

// Enter presses the focused push button, and otherwise the default button
// (Process), as in a dialog.
void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QWidget* focused = focusWidget();
        const std::string name = focused ? focused->objectName().toStdString() : std::string();
        if (const std::optional<std::string_view> target = m_presenter.enterTarget(name))
            if (auto* button = qobject_cast<QPushButton*>(widget(*target)))
                button->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memoDesc && event->type() == QEvent::FocusIn) {
        memoDescEnter();
    } else if (watched == edtInput && event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the window is leaving the field;
        // another window or a popup taking the focus is not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edtInputExit();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rutmire::window
