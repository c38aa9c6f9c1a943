#include "mainbio.h"
#include "ui_mainbio.h"

#include "errorbox.h"
#include "filedrop.h"
#include "fileopening.h"
#include "longtaskguard.h"
#include "mdiwindows.h"
#include "statusbar.h"
#include "viewchld.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>

#include <algorithm>

namespace {

// Form files store fonts by point size only; both windows use this one.
QFont storedFont(QFont font)
{
    font.setPixelSize(11);
    return font;
}

QIcon colorSwatch(const QColor &color)
{
    QPixmap swatch(16, 16);
    swatch.fill(color);
    return QIcon(swatch);
}

const QKeyCombination closeViewKey(Qt::CTRL, Qt::Key_F4);

// How long the status bar says why typed or pasted text was refused.
constexpr int refusalShownMs = 5000;

} // namespace

TfrmMain::TfrmMain(QWidget *parent, const OpeningOptions &options)
    : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>()), loadOptions(options.load),
      openDialog(new TOpenDialog(this)), fontDialog(new QFontDialog(this))
{
    ui->setupUi(this);
    // The progress stands left of the status texts' permanent parts, which
    // thus keep their places while it shows. The guard is made before the
    // drop target, whose filter thus sees drops first.
    tasks = new LongTaskGuard(new TaskProgressBar(ui->StatusBar1, options.progress), this);
    statusTexts = new StatusBarTexts(ui->StatusBar1);
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, [this] { statusTexts->showView(ActiveView()); });
    setFont(storedFont(font()));
    setWindowIcon(QIcon(QStringLiteral(":/bioedit.svg")));
    ui->mdiArea->setBackground(palette().brush(QPalette::Dark));
    nameSeparators();
    setUpFontDialog();
    connectCommands();
    addWindowKeys();
    new TFileDrop(this, [this](const QStringList &files) { OpenFiles(files); });
    connect(ui->mnuWindows, &QMenu::aboutToShow, this, &TfrmMain::rebuildWindowList);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!tasks->running())
            manager.allowsInteraction();
        FormCloseQuery();
    });
    qApp->installEventFilter(this);
    centreOnScreen();
}

// Nothing of this window may run once its parts are gone: the client area
// tells of its windows' deactivation while the widgets are taken down.
TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    ui->mdiArea->disconnect(this);
}

void TfrmMain::nameSeparators()
{
    int number = 0;
    for (QAction *action : ui->mnuFile->actions())
        if (action->isSeparator())
            action->setObjectName(QStringLiteral("N%1").arg(++number));
}

// The font dialog offers no colour: a button beside its own picks one, which
// counts only when the dialog is confirmed.
void TfrmMain::setUpFontDialog()
{
    fontDialog->setObjectName(QStringLiteral("FontDialog1"));
    fontDialog->setOption(QFontDialog::DontUseNativeDialog);
    chosenFont = storedFont(QFont(QStringLiteral("MS Sans Serif")));
    chosenColor = palette().color(QPalette::WindowText);
    auto *buttons = fontDialog->findChild<QDialogButtonBox *>();
    colorButton = buttons->addButton(QStringLiteral("&Color..."), QDialogButtonBox::ActionRole);
    colorButton->setObjectName(QStringLiteral("colorButton"));
    connect(colorButton, &QPushButton::clicked, fontDialog, [this] {
        const QColor color = QColorDialog::getColor(pendingColor, fontDialog, QStringLiteral("Color"),
                                                    QColorDialog::DontUseNativeDialog);
        if (color.isValid())
            offerColor(color);
    });
}

void TfrmMain::offerColor(const QColor &color)
{
    pendingColor = color;
    colorButton->setIcon(colorSwatch(color));
}

// A command that comes while a file loads or saves is refused: it could
// close or change what the task works on, or start another.
void TfrmMain::runCommand(Handler handler)
{
    if (!tasks->running())
        RunReportingErrors(this, [&] { (this->*handler)(); });
}

void TfrmMain::connectCommands()
{
    const std::pair<QAction *, Handler> commands[] = {
        {ui->mnuLoad, &TfrmMain::LoadBio},
        {ui->mnuSave, &TfrmMain::mnuSaveClick},
        {ui->mnuSaveAll, &TfrmMain::mnuSaveAllClick},
        {ui->mnuClose, &TfrmMain::mnuCloseClick},
        {ui->mnuFont, &TfrmMain::ChangeFont},
        {ui->mnuAbout, &TfrmMain::mnuAboutClick},
        {ui->Exit1, &TfrmMain::CloseForm},
        {ui->mnuSelectAll, &TfrmMain::mnuSelectAllClick},
        {ui->mnuCut, &TfrmMain::CutText},
        {ui->mnuCopy, &TfrmMain::CopyText},
        {ui->mnuPaste, &TfrmMain::PasteText},
        {ui->Cascade1, &TfrmMain::Cascade1Click},
        {ui->TileHorizontally1, &TfrmMain::TileHorizontally1Click},
        {ui->Previous1, &TfrmMain::Previous1Click},
        {ui->Next1, &TfrmMain::Next1Click},
        {ui->ArrangeIcons1, &TfrmMain::ArrangeIcons1Click},
    };
    for (const auto &[action, handler] : commands) {
        connect(action, &QAction::triggered, this, [this, handler = handler] { runCommand(handler); });
    }
}

// The window system's MDI keys for the next and the previous window, beside
// the toolkit's Ctrl+Tab.
void TfrmMain::addWindowKeys()
{
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), this, this, &TfrmMain::Previous1Click);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), this, this, &TfrmMain::Next1Click);
}

void TfrmMain::centreOnScreen()
{
    const QRect available = screen()->availableGeometry();
    move(available.center() - rect().center());
}

QList<QMdiSubWindow *> TfrmMain::mostRecentlyActiveFirst() const
{
    QList<QMdiSubWindow *> windows = OpenSubWindows(ui->mdiArea, QMdiArea::ActivationHistoryOrder);
    std::reverse(windows.begin(), windows.end());
    return windows;
}

TfrmViewForm *TfrmMain::ActiveView() const
{
    QMdiSubWindow *window = ui->mdiArea->currentSubWindow();
    return window && !window->isHidden() ? qobject_cast<TfrmViewForm *>(window->widget()) : nullptr;
}

// Commands on the active view window do nothing while there is none.
void TfrmMain::onActiveView(void (TfrmViewForm::*operation)())
{
    if (TfrmViewForm *view = ActiveView())
        (view->*operation)();
}

void TfrmMain::UpdateChildren()
{
    const bool anyView = !OpenSubWindows(ui->mdiArea).isEmpty();
    for (QAction *action : {ui->mnuSave, ui->mnuSaveAll, ui->mnuClose, ui->mnuEdit->menuAction(),
                            ui->mnuWindows->menuAction(), ui->mnuFont})
        action->setEnabled(anyView);
}

TfrmViewForm *TfrmMain::addViewWindow()
{
    auto *view = new TfrmViewForm;
    connect(view, &TfrmViewForm::inputRefused, ui->StatusBar1,
            [bar = ui->StatusBar1](const QString &message) { bar->showMessage(message, refusalShownMs); });
    QMdiSubWindow *window = ui->mdiArea->addSubWindow(view);
    PlaceNewWindow(ui->mdiArea, window);
    NameIconAfterFile(window);
    tasks->follow(view);
    window->show();
    return view;
}

// Files that come while another loads or saves, dropped or from the command
// line, open once it is done.
void TfrmMain::OpenFiles(const QStringList &paths)
{
    if (tasks->deferWhileRunning([this, paths] { OpenFiles(paths); }))
        return;
    for (const QString &path : paths) {
        const FileOpening opening(this, path);
        TfrmViewForm *view = addViewWindow();
        RunReportingErrors(this, [&] { opening.LoadInto(view, loadOptions); });
    }
    UpdateChildren();
}

void TfrmMain::LoadBio()
{
    if (openDialog->Execute())
        OpenFiles({openDialog->FileName()});
    else
        UpdateChildren();
}

void TfrmMain::mnuSaveClick()
{
    if (TfrmViewForm *view = ActiveView())
        view->SaveFile();
    UpdateChildren();
}

// A window whose file could not be loaded has nothing to save.
void TfrmMain::mnuSaveAllClick()
{
    for (QMdiSubWindow *window : mostRecentlyActiveFirst())
        if (auto *view = qobject_cast<TfrmViewForm *>(window->widget()); view && view->IsLoaded())
            view->SaveFile();
}

void TfrmMain::mnuCloseClick()
{
    if (ActiveView())
        ui->mdiArea->currentSubWindow()->close();
    UpdateChildren();
}

void TfrmMain::CloseForm()
{
    close();
}

void TfrmMain::ChangeFont()
{
    TfrmViewForm *view = ActiveView();
    if (!view)
        return;
    fontDialog->setCurrentFont(chosenFont);
    offerColor(chosenColor);
    if (fontDialog->exec() != QDialog::Accepted)
        return;
    chosenFont = fontDialog->currentFont();
    chosenColor = pendingColor;
    view->setFont(chosenFont);
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, chosenColor);
    view->setPalette(palette);
}

void TfrmMain::mnuSelectAllClick()
{
    onActiveView(&TfrmViewForm::SelectAll);
}

void TfrmMain::CutText()
{
    onActiveView(&TfrmViewForm::Cut);
}

void TfrmMain::CopyText()
{
    onActiveView(&TfrmViewForm::Copy);
}

void TfrmMain::PasteText()
{
    onActiveView(&TfrmViewForm::Paste);
}

void TfrmMain::mnuAboutClick()
{
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(),
                    QStringLiteral("Valdrenn Biography Editor\r\n\r\n"
                                   "written by the Valdrenn Bio Editor authors\r\n"
                                   "bioedit@example.org"),
                    QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

void TfrmMain::Cascade1Click()
{
    ui->mdiArea->cascadeSubWindows();
}

void TfrmMain::TileHorizontally1Click()
{
    TileHorizontally(ui->mdiArea);
}

void TfrmMain::Previous1Click()
{
    ui->mdiArea->activateNextSubWindow();
}

void TfrmMain::Next1Click()
{
    ui->mdiArea->activatePreviousSubWindow();
}

void TfrmMain::ArrangeIcons1Click()
{
    ArrangeIcons(ui->mdiArea);
}

// Asks every view window that is open now to close, the most recently active
// first; tells whether all of them did. A query that comes while a file
// loads or saves, as the session's does, asks once that is done.
bool TfrmMain::FormCloseQuery()
{
    if (tasks->deferWhileRunning([this] { FormCloseQuery(); }))
        return false;
    const QList<QMdiSubWindow *> windows = mostRecentlyActiveFirst();
    const QList<QPointer<QMdiSubWindow>> guarded(windows.begin(), windows.end());
    for (const QPointer<QMdiSubWindow> &window : guarded)
        if (window && !window->close())
            return false;
    return true;
}

void TfrmMain::rebuildWindowList()
{
    for (QAction *action : std::as_const(windowListActions)) {
        ui->mnuWindows->removeAction(action);
        delete action;
    }
    windowListActions.clear();
    const QList<QMdiSubWindow *> windows = OpenSubWindows(ui->mdiArea);
    if (windows.isEmpty())
        return;
    windowListActions.append(ui->mnuWindows->addSeparator());
    // Listed by the view's caption, its path, also while an icon shows less.
    for (QMdiSubWindow *window : windows) {
        const QString caption = window->widget()->windowTitle();
        QAction *action = ui->mnuWindows->addAction(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setCheckable(true);
        action->setChecked(window == ui->mdiArea->currentSubWindow());
        connect(action, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
            if (window)
                ui->mdiArea->setActiveSubWindow(window);
        });
        windowListActions.append(action);
    }
}

// The commands are set before the window is first seen, not only once it is
// activated, which the window manager may do later or not at all.
bool TfrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        UpdateChildren();
    return QMainWindow::event(event);
}

// Ctrl+F4 closes the active view window, as the window system's own MDI
// shortcut; only with none active does it reach Exit.
bool TfrmMain::isCloseViewShortcut(QEvent *event) const
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    return static_cast<QKeyEvent *>(event)->keyCombination() == closeViewKey && isActiveWindow() &&
           ui->mdiArea->activeSubWindow();
}

// A view window is hidden as soon as it has agreed to close, however it was
// asked: by Close, its close box, its system menu or a shortcut.
bool TfrmMain::isViewWindowHidden(QObject *watched, QEvent *event) const
{
    return event->type() == QEvent::Hide && qobject_cast<QMdiSubWindow *>(watched) &&
           static_cast<QWidget *>(watched)->parentWidget() == ui->mdiArea->viewport();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewWindowHidden(watched, event)) {
        UpdateChildren();
        statusTexts->showView(ActiveView());
    }
    if (!isCloseViewShortcut(event))
        return QMainWindow::eventFilter(watched, event);
    event->accept();
    if (event->type() == QEvent::KeyPress)
        runCommand(&TfrmMain::mnuCloseClick);
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    event->setAccepted(FormCloseQuery());
}
