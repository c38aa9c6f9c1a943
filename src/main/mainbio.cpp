// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainbio.h"
#include "ui_mainbio.h"

#include "errorbox.h"
#include "filedrop.h"
#include "filelook.h"
#include "fileopening.h"
#include "findbar.h"
#include "firstexposure.h"
#include "fontdialog.h"
#include "gotodialog.h"
#include "longtaskguard.h"
#include "mainmessages.h"
#include "mdikeys.h"
#include "mdiwindows.h"
#include "statusbar.h"
#include "undoredostate.h"
#include "viewchld.h"
#include "windowlist.h"
#include "windowtitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Form files store fonts by point size only; both windows use this one.
QFont storedFont(QFont font)
{
    font.setPixelSize(11);
    return font;
}

// How long the status bar says why typed or pasted text was refused.
constexpr int refusalShownMs = 5000;

} // namespace

TfrmMain::TfrmMain(QWidget *parent, const OpeningOptions &options)
    : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>()), loadOptions(options.load),
      openDialog(new TOpenDialog(this)),
      fontDialog(new TFontDialog(storedFont(QFont(QStringLiteral("MS Sans Serif"))),
                                 QApplication::palette().color(QPalette::WindowText), this))
{
    ui->setupUi(this);
    // The progress stands left of the status texts' permanent parts, which
    // thus keep their places while it shows.
    tasks = new LongTaskGuard(new TaskProgressBar(ui->StatusBar1, options.progress), this);
    statusTexts = new StatusBarTexts(ui->StatusBar1);
    findBar = new FindBar(ui->StatusBar1, tasks, [this] { return activeView(); }, this);
    fileLook = new FileLook(this, tasks, [this] { return activeView(); }, loadOptions);
    addToolBar(Qt::BottomToolBarArea, findBar);
    undoRedo = new UndoRedoState(ui->mnuUndo, ui->mnuRedo, this);
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, &TfrmMain::followViews);
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, fileLook, &FileLook::lookSoon);
    connect(ui->mnuEdit, &QMenu::aboutToShow, undoRedo, &UndoRedoState::refresh);
    ui->mnuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    setFont(storedFont(font()));
    setWindowIcon(QIcon(QStringLiteral(":/bioedit.svg")));
    ui->mdiArea->setBackground(palette().brush(QPalette::Dark));
    nameSeparators();
    connectCommands();
    new MdiKeys(this, ui->mdiArea,
                {[this] { Previous1Click(); }, [this] { Next1Click(); }, [this] { runCommand(&TfrmMain::mnuCloseClick); }});
    fileDrop = new TFileDrop([this](const QStringList &files) { openFiles(files); }, this);
    for (QWidget *target : {static_cast<QWidget *>(this), ui->mdiArea->viewport()})
        fileDrop->takeFrom(target);
    tasks->admit([drop = fileDrop](const QObject *watched, const QEvent *event) { return drop->takes(watched, event); });
    new WindowListMenu(ui->mnuWindows, ui->mdiArea);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!tasks->running())
            manager.allowsInteraction();
        FormCloseQuery();
    });
    centreOnScreen();
}

// Nothing of this window may run once its parts are gone: the client area
// tells of its windows' deactivation while the widgets are taken down, and
// each view window of its deletion, closed ones that wait for it too.
TfrmMain::~TfrmMain()
{
    ui->mdiArea->disconnect(this);
    for (QMdiSubWindow *window : ui->mdiArea->findChildren<QMdiSubWindow *>())
        window->disconnect(this);
}

void TfrmMain::nameSeparators()
{
    int number = 0;
    for (QMenu *menu : {ui->mnuFile, ui->mnuEdit})
        for (QAction *action : menu->actions())
            if (action->isSeparator())
                action->setObjectName(QStringLiteral("N%1").arg(++number));
}

// A command that comes while a file loads or saves is refused: it could
// close or change what the task works on, or start another.
void TfrmMain::runCommand(Handler handler)
{
    if (!tasks->running())
        runReportingErrors(this, [&] { (this->*handler)(); });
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
        {ui->mnuUndo, &TfrmMain::mnuUndoClick},
        {ui->mnuRedo, &TfrmMain::mnuRedoClick},
        {ui->mnuFind, &TfrmMain::mnuFindClick},
        {ui->mnuFindNext, &TfrmMain::mnuFindNextClick},
        {ui->mnuFindPrevious, &TfrmMain::mnuFindPreviousClick},
        {ui->mnuReplace, &TfrmMain::mnuReplaceClick},
        {ui->mnuGoTo, &TfrmMain::mnuGoToClick},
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

void TfrmMain::centreOnScreen()
{
    const QRect available = screen()->availableGeometry();
    move(available.center() - rect().center());
}

QList<QMdiSubWindow *> TfrmMain::mostRecentlyActiveFirst() const
{
    QList<QMdiSubWindow *> windows = ui->mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(windows.begin(), windows.end());
    return windows;
}

// The client area's own list and current window say which view windows
// there are and which is active, whatever their state. A window is never
// told by being hidden: the toolkit hides one for a moment whenever it is
// maximized, minimized or restored, and a window leaves the list as soon as
// it agrees to close, before it is hidden and long before it is deleted.
TfrmViewForm *TfrmMain::activeView() const
{
    QMdiSubWindow *window = ui->mdiArea->currentSubWindow();
    return window ? qobject_cast<TfrmViewForm *>(window->widget()) : nullptr;
}

// Commands on the active view window do nothing while there is none.
void TfrmMain::onActiveView(void (TfrmViewForm::*operation)())
{
    if (TfrmViewForm *view = activeView())
        (view->*operation)();
}

void TfrmMain::UpdateChildren()
{
    const bool anyView = !ui->mdiArea->subWindowList().isEmpty();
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
    placeNewWindow(ui->mdiArea, window);
    showFileInTitle(window);
    tasks->follow(view);
    fileDrop->takeFrom(view);
    connect(window, &QMdiSubWindow::windowStateChanged, this, &TfrmMain::followViews);
    connect(window, &QObject::destroyed, this, &TfrmMain::followViews);
    window->show();
    return view;
}

// The commands and the status bar follow every change of the view windows:
// one opened, closed, activated, or changed in state.
void TfrmMain::followViews()
{
    UpdateChildren();
    statusTexts->showView(activeView());
    undoRedo->showView(activeView());
}

// Files that come while another loads or saves, dropped or from the command
// line, open once it is done.
void TfrmMain::openFiles(const QStringList &paths)
{
    if (tasks->deferWhileRunning([this, paths] { openFiles(paths); }))
        return;
    for (const QString &path : paths) {
        const FileOpening opening(this, path);
        runReportingErrors(this, [&] {
            TfrmViewForm *view = nullptr;
            try {
                view = addViewWindow();
            } catch (const std::bad_alloc &) {
                throw noMemoryToOpen(path);
            }
            opening.loadInto(view, loadOptions);
        });
    }
    UpdateChildren();
}

void TfrmMain::LoadBio()
{
    if (openDialog->execute())
        openFiles({openDialog->chosenFile()});
    else
        UpdateChildren();
}

void TfrmMain::mnuSaveClick()
{
    if (TfrmViewForm *view = activeView())
        view->SaveFile();
    UpdateChildren();
}

// A window whose file could not be loaded has nothing to save.
void TfrmMain::mnuSaveAllClick()
{
    for (QMdiSubWindow *window : mostRecentlyActiveFirst())
        if (auto *view = qobject_cast<TfrmViewForm *>(window->widget()); view && view->isLoaded())
            view->SaveFile();
}

void TfrmMain::mnuCloseClick()
{
    if (activeView())
        ui->mdiArea->currentSubWindow()->close();
    UpdateChildren();
}

void TfrmMain::CloseForm()
{
    close();
}

void TfrmMain::ChangeFont()
{
    TfrmViewForm *view = activeView();
    if (!view || !fontDialog->execute())
        return;
    view->setFont(fontDialog->chosenFont());
    view->setTextColor(fontDialog->chosenColor());
}

void TfrmMain::mnuSelectAllClick()
{
    onActiveView(&TfrmViewForm::selectAll);
}

void TfrmMain::CutText()
{
    onActiveView(&TfrmViewForm::cut);
}

void TfrmMain::CopyText()
{
    onActiveView(&TfrmViewForm::copy);
}

void TfrmMain::PasteText()
{
    onActiveView(&TfrmViewForm::paste);
}

void TfrmMain::mnuUndoClick()
{
    onActiveView(&TfrmViewForm::undo);
}

void TfrmMain::mnuRedoClick()
{
    onActiveView(&TfrmViewForm::redo);
}

void TfrmMain::mnuFindClick()
{
    findBar->showFind();
}

void TfrmMain::mnuFindNextClick()
{
    findBar->findNext();
}

void TfrmMain::mnuFindPreviousClick()
{
    findBar->findPrevious();
}

void TfrmMain::mnuReplaceClick()
{
    findBar->showReplace();
}

void TfrmMain::mnuGoToClick()
{
    if (TfrmViewForm *view = activeView())
        GoToDialog(view, this).exec();
}

void TfrmMain::mnuAboutClick()
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(),
                    tr("Valdrenn Biography Editor\r\n\r\n"
                       "written by the Valdrenn Bio Editor authors\r\n"
                       "bioedit@example.org"),
                    QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(MainMessages::ok());
    box.exec();
}

void TfrmMain::Cascade1Click()
{
    cascadeWindows(ui->mdiArea);
}

void TfrmMain::TileHorizontally1Click()
{
    tileHorizontally(ui->mdiArea);
}

// The item is named Previous1 but captioned "Next", and does what its
// caption says; Next1 the other way round.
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
    arrangeIcons(ui->mdiArea);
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

// The commands are set before the window is first seen, not only once it is
// activated, which the window manager may do later or not at all. The editor
// tells of its changes when it paints: a key that comes before that, and that
// none of the window's widgets takes, finds Undo and Redo as they stand
// before the shortcut map looks at them.
bool TfrmMain::event(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
        UpdateChildren();
    if (event->type() == QEvent::WindowActivate)
        fileLook->lookSoon();
    if (event->type() == QEvent::ShortcutOverride)
        undoRedo->refresh();
    return QMainWindow::event(event);
}

// Files named at start open before the window is on the screen, in the
// client area it had then; the window manager may give it another size as it
// maps it, and their windows are placed again in the area it has then.
void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (std::exchange(shown, true))
        return;
    onFirstExposure(windowHandle(), [area = QPointer(ui->mdiArea)] {
        if (area)
            cascadeWindows(area);
    });
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    event->setAccepted(FormCloseQuery());
}
