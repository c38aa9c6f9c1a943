// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "errorbox.h"
#include "filedrag.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "mousewindows.h"
#include "taskevents.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList captions(const QMdiArea *area)
{
    QStringList result;
    for (const QMdiSubWindow *window : area->subWindowList())
        result.append(window->windowTitle());
    return result;
}

// Records of some length, ended by the closing 0 byte.
QByteArray recordFile(int records)
{
    QByteArray file;
    for (int i = 0; i < records; ++i)
        file += "record " + QByteArray::number(i) + " of the long file, with an escape <\x0a>" + '\0';
    return file + '\0';
}

// While it lives, tells whether a dialog came, and rejects it.
class UnexpectedDialog : public QObject
{
public:
    UnexpectedDialog()
    {
        answerNextDialog<QDialog>(
            [this](QDialog *dialog) {
                shown = true;
                dialog->reject();
            },
            this);
    }
    bool shown = false;
};

} // namespace

// While a file loads or saves for long, the program stays painted and
// nothing the user does, and nothing else that arrives, starts another load
// or save, closes the window that is at work or takes away what it works
// on. Loads and saves here let events run at every piece, so that what the
// tests do comes while they run, however fast the machine.
class TestLongTasks : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropCloseAndExitDuringLoad_data();
    void dropCloseAndExitDuringLoad();
    void sessionCloseWaitsForLoad();
    void longSaveShowsProgressAndTakesNoInput();
    void boxOpenedInsideLoadTakesItsAnswer_data();
    void boxOpenedInsideLoadTakesItsAnswer();

private:
    TfrmViewForm *viewAt(int index) const;
    void clickMenuItem(QMenu *menu, const char *item);

};

void TestLongTasks::initTestCase()
{
    useOwnHome();
}

void TestLongTasks::init()
{
    openMainWindow(OpeningOptions{LoadOptions{16384}, ProgressTiming{0, 0}});
}

void TestLongTasks::cleanup()
{
    closeMainWindow();
}

TfrmViewForm *TestLongTasks::viewAt(int index) const
{
    const QList<QMdiSubWindow *> windows = area()->subWindowList();
    if (index >= windows.size())
        return (FAIL_STEP(qPrintable(QStringLiteral("no view window %1 of %2").arg(index).arg(windows.size()))), nullptr);
    return static_cast<TfrmViewForm *>(windows[index]->widget());
}

void TestLongTasks::clickMenuItem(QMenu *menu, const char *item)
{
    QAction *action = window->findChild<QAction *>(QLatin1String(item));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

void TestLongTasks::dropCloseAndExitDuringLoad_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("load finishes") << false;
    QTest::newRow("load cancelled") << true;
}

// A file dropped while another loads opens once that is done; the close box
// of the window that loads, Exit chosen in the File menu (which was open
// when the load began) or triggered as a screen reader does, and Open are
// refused. The load finishes or is cancelled as if nothing had come.
void TestLongTasks::dropCloseAndExitDuringLoad()
{
    QFETCH(bool, cancelled);
    const QByteArray content = recordFile(20000);
    const QString path = file(QStringLiteral("drop/bio.dat"), content);
    const QString dropped = file(QStringLiteral("drop/dropped.txt"), "dropped");
    auto *fileMenu = window->findChild<QMenu *>(QStringLiteral("mnuFile"));
    const UnexpectedDialog dialog;

    QList<bool> dropTaken;
    int windowsDuringLoad = 0;
    bool menuStayed = false;
    whenProgressReaches(window.get(), 20, [&] {
        dropTaken = dropFiles(window.get(), {dropped});
        QVERIFY(clickTitleBarButton(area()->subWindowList().constFirst(), QStyle::SC_TitleBarCloseButton));
    });
    whenProgressReaches(window.get(), 40, [&] {
        fileMenu->popup(window->menuBar()->mapToGlobal(QPoint(0, window->menuBar()->height())));
        QVERIFY(QTest::qWaitForWindowExposed(fileMenu, windowStepTimeout));
        clickMenuItem(fileMenu, "Exit1");
        menuStayed = fileMenu->isVisible();
        window->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
        window->findChild<QAction *>(QStringLiteral("mnuLoad"))->trigger();
    });
    whenProgressReaches(window.get(), 60, [&] {
        fileMenu->hide();
        windowsDuringLoad = int(area()->subWindowList().size());
        if (cancelled)
            QTest::mouseClick(window->statusBar()->findChild<QPushButton *>(QStringLiteral("cancelLoad")),
                              Qt::LeftButton);
    });
    window->openFiles({path});

    QCOMPARE(dropTaken, QList<bool>({true, true, true}));
    QVERIFY(menuStayed);
    QCOMPARE(windowsDuringLoad, 1);
    QVERIFY(window->isVisible());
    TfrmViewForm *loaded = viewAt(0);
    QVERIFY(loaded);
    QCOMPARE(loaded->FileName(), path);
    QCOMPARE(loaded->isLoaded(), !cancelled);
    if (cancelled)
        QCOMPARE(loaded->Memo1()->length(), 0);
    else
        QCOMPARE(loaded->lines().size(), 20000);

    QTRY_COMPARE(captions(area()), (QStringList{path, dropped}));
    TfrmViewForm *droppedView = viewAt(1);
    QVERIFY(droppedView);
    QCOMPARE(editorText(droppedView), "dropped"_ba);
    QVERIFY(!dialog.shown);
    QVERIFY(window->isVisible());
    QCOMPARE(contentOf(path), content);
}

// The session asks the windows to close while a file loads: the question
// about an edited window comes once the load is done, and then every window
// closes.
void TestLongTasks::sessionCloseWaitsForLoad()
{
    const QString edited = file(QStringLiteral("session/edited.txt"), "edited");
    const QString path = file(QStringLiteral("session/bio.dat"), recordFile(20000));
    window->openFiles({edited});
    TfrmViewForm *editedView = viewAt(0);
    QVERIFY(editedView);
    typeAtEnd(editedView, QStringLiteral("!"));

    bool closedAtOnce = true;
    bool askedDuringLoad = false;
    whenProgressReaches(window.get(), 30, [&] {
        const UnexpectedMessageBox question;
        closedAtOnce = window->FormCloseQuery();
        askedDuringLoad = question.shown();
    });
    window->openFiles({path});
    QVERIFY(!closedAtOnce);
    QVERIFY(!askedDuringLoad);
    TfrmViewForm *loaded = viewAt(1);
    QVERIFY(loaded);
    QVERIFY(loaded->isLoaded());

    SeenBox question;
    answerNextMessageBox(&question, [](QMessageBox *box) { pressKey(box, Qt::Key_Escape); });
    QTRY_VERIFY_WITH_TIMEOUT(question.shown, windowStepTimeout);
    QCOMPARE(question.text, QStringLiteral("'%1' has been changed.\r\nDo you wish to save it?").arg(edited));
    QTRY_VERIFY_WITH_TIMEOUT(area()->subWindowList().isEmpty(), windowStepTimeout);
    QCOMPARE(contentOf(edited), "edited"_ba);
}

// A save shows its progress, with no Cancel; keys typed meanwhile do not
// reach the text, nor does text dragged onto it, Escape cancels nothing, and
// Save, Close and a drop wait or are refused. The file ends as the save wrote it, nothing left beside it.
void TestLongTasks::longSaveShowsProgressAndTakesNoInput()
{
    const QByteArray records = recordFile(80000);
    QVERIFY(records.size() > 3 << 20);
    const QString path = file(QStringLiteral("save/bio.dat"), records);
    window->openFiles({path});
    TfrmViewForm *view = viewAt(0);
    QVERIFY(view);
    typeAtEnd(view, QStringLiteral("last"));
    const QString dropped = dir.filePath(QStringLiteral("dropped.txt"));
    writeContent(dropped, "dropped");

    auto *progress = window->statusBar()->findChild<QProgressBar *>(QStringLiteral("taskProgress"));
    auto *cancel = window->statusBar()->findChild<QPushButton *>(QStringLiteral("cancelLoad"));
    bool progressShown = false;
    bool cancelShown = true;
    QList<bool> textDragTaken;
    QString modifiedWhileSaving;
    whenProgressReaches(window.get(), 5, [&] {
        progressShown = progress->isVisible();
        cancelShown = cancel->isVisible();
        modifiedWhileSaving = window->statusBar()->findChild<QLabel *>(QStringLiteral("modifiedLabel"))->text();
        QTest::keyClicks(view->Memo1(), QStringLiteral("typed"));
        QTest::keyClick(view->Memo1(), Qt::Key_Escape);
        QTest::keyClick(view->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(view->Memo1(), Qt::Key_F4, Qt::ControlModifier);
        for (const char *command : {"mnuSave", "mnuSaveAll", "mnuClose"})
            window->findChild<QAction *>(QLatin1String(command))->trigger();
        dropFiles(view->Memo1()->viewport(), {dropped});
        textDragTaken = dropText(view->Memo1()->viewport(), QStringLiteral("dragged"));
    });
    int windowsDuringSave = 0;
    whenProgressReaches(window.get(), 80, [&] { windowsDuringSave = int(area()->subWindowList().size()); });
    QSignalSpy operations(view, &TfrmViewForm::operationStarted);
    QTest::keyClick(view->Memo1(), Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(operations.size(), 1);
    QCOMPARE(textDragTaken, QList<bool>({false, false, false}));
    QCOMPARE(windowsDuringSave, 1);
    QVERIFY(progressShown);
    QVERIFY(!cancelShown);
    QCOMPARE(modifiedWhileSaving, QStringLiteral("Modified"));
    QVERIFY(!progress->isVisible());
    const QByteArray saved = records.chopped(1) + "last" + QByteArray(2, '\0');
    QCOMPARE(contentOf(path), saved);
    QVERIFY(editorText(view).endsWith("\r\nlast"));
    QVERIFY(!view->hasUnsavedChanges());
    QCOMPARE(window->statusBar()->findChild<QLabel *>(QStringLiteral("modifiedLabel"))->text(), QString());
    QTRY_COMPARE(captions(area()), (QStringList{path, dropped}));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("bio.dat")});
}

void TestLongTasks::boxOpenedInsideLoadTakesItsAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("OK clicked") << 0;
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

// The box of an edit refused just before a load began is queued, as the
// editor shows it, and opens inside the load, which waits in the box's loop:
// the box takes its answer from the mouse or the keys, Escape closes it and
// cancels nothing, and the load then goes on to its end.
void TestLongTasks::boxOpenedInsideLoadTakesItsAnswer()
{
    QFETCH(int, answer);
    const QString path = file(QStringLiteral("box/bio.dat"), recordFile(20000));
    SeenBox seen;
    bool closedByAnswer = false;
    answerNextMessageBox(&seen, [&](QMessageBox *box) {
        if (answer == 0)
            QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
        else
            pressKey(box, Qt::Key(answer));
        closedByAnswer = !box->isVisible();
        // Left open, the box would hold the load and this test for ever.
        if (!closedByAnswer)
            box->reject();
    });
    whenProgressReaches(window.get(), 30, [this] {
        showErrorBox(window.get(), QStringLiteral("Not enough memory to change the text"));
    });
    window->openFiles({path});

    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("Not enough memory to change the text."));
    QVERIFY(closedByAnswer);
    TfrmViewForm *loaded = viewAt(0);
    QVERIFY(loaded);
    QVERIFY(loaded->isLoaded());
    QCOMPARE(loaded->lines().size(), 20000);
}

QTEST_MAIN(TestLongTasks)
#include "tst_longtasks.moc"
