// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "mousewindows.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"
#include "windowtitle.h"

#include <Qsci/qsciscintilla.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// How view windows sit in the client area and how the commands follow them.
class TestMdiWindows : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() before and cleanup() after each test function, and again for each data
    // row, so a row starts with a newly opened main window and no windows left over from the row
    // before.
    void init();
    void cleanup();

    void viewCommandsOffAtFirstShowing();
    void viewCommandsFollowEveryClose_data();
    void viewCommandsFollowEveryClose();
    void newWindowsCascade();
    void cascadeKeepsUsableSize();
    void elidePathAtStart_data();
    void elidePathAtStart();
    void titlesKeepFileNames();
    void cascadeStartsAgainWhenFull();
    void tileLeavesIconsVisible();
    void iconsWrapIntoRows();
    void iconShowsFileName();
    void windowKeys_data();
    void windowKeys();

private:
    // Windows come back in the order of their file names, so windows[i] shows "file i.txt". Tests
    // put the result in QVERIFY, because they index the list right afterwards.
    [[nodiscard]] bool openWindows(int count, QList<QMdiSubWindow *> &windows);
    // The item is the object name of an action, the same string that other tests hand to
    // findChild() when they trigger the action without the menu.
    [[nodiscard]] bool clickWindowsMenu(const char *item)
    {
        return clickMenuItem(window.get(), windowsMenu(), action(item));
    }
    // Looked up by object name at each call and not kept, because init() opens another main window
    // for the next test.
    QMenu *windowsMenu() const { return window->findChild<QMenu *>(QStringLiteral("mnuWindows")); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }

};

void TestMdiWindows::initTestCase()
{
    useOwnHome();
}

void TestMdiWindows::init()
{
    openMainWindow();
}

void TestMdiWindows::cleanup()
{
    closeMainWindow();
}

// Opens files named after their order in a folder whose long name would
// fill an icon's title.
bool TestMdiWindows::openWindows(int count, QList<QMdiSubWindow *> &windows)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("file %1.txt").arg(i));
    const QString folder = dir.filePath(QStringLiteral("a folder with a name too long for any icon"));
    return openFilesIn(*window, folder, names, windows);
}

// The view commands are stored as on; they are off before the window is
// first seen, not once the window manager gets round to activating it.
void TestMdiWindows::viewCommandsOffAtFirstShowing()
{
    // A main window of the test's own, not yet shown, so that the command states can be read on
    // both sides of show().
    TfrmMain fresh;
    QCOMPARE(viewCommandStates(fresh), QList<bool>({false, false, false, true, true, true}));
    fresh.show();
    // Activation arrives through the event loop, which has not run since show(). The window being
    // inactive here proves that the commands went off through the showing itself.
    QVERIFY(!fresh.isActiveWindow());
    QCOMPARE(viewCommandStates(fresh), allViewCommandsOff);
}

void TestMdiWindows::viewCommandsFollowEveryClose_data()
{
    // The row's name is also its data: the lambda in the test compares this string to choose how
    // to close.
    QTest::addColumn<QString>("way");
    for (const char *way : {"Close", "Ctrl+F4", "close box", "system menu key"})
        QTest::newRow(way) << way;
}

void TestMdiWindows::viewCommandsFollowEveryClose()
{
    QFETCH(QString, way);
    // Brings the window to the front first, since the menu command and the keys act on the active
    // one. False means that the window could not be activated or the input not delivered.
    const auto close = [&](QMdiSubWindow *subWindow) {
        if (!activateView(subWindow))
            return false;
        if (way == QLatin1String("Close")) {
            window->findChild<QAction *>(QStringLiteral("mnuClose"))->trigger();
            return true;
        }
        if (way == QLatin1String("Ctrl+F4"))
            return typeKey(Qt::Key_F4, Qt::ControlModifier);
        if (way == QLatin1String("close box"))
            return clickTitleBarButton(subWindow, QStyle::SC_TitleBarCloseButton);
        // The "system menu key" row has no comparison of its own and ends up here, as any unknown
        // way would.
        return typeKey(Qt::Key_W, Qt::ControlModifier);
    };

    QList<QMdiSubWindow *> windows;

    QVERIFY(openWindows(2, windows));
    // A QPointer turns null when its window is destroyed, so the waits below see the deletion
    // itself and not just a hidden window.
    const QPointer<QMdiSubWindow> first = windows[0], second = windows[1];
    QCOMPARE(viewCommandStates(*window), allViewCommandsOn);
    QVERIFY(close(second));
    QTRY_VERIFY(second.isNull());
    // One view is still open, so the commands must stay on. They go off after the second close,
    // when none is left.
    QCOMPARE(viewCommandStates(*window), allViewCommandsOn);
    QVERIFY(close(first));
    QTRY_VERIFY(first.isNull());
    QCOMPARE(viewCommandStates(*window), allViewCommandsOff);
    // The keys must have closed the views and not the main window around them.
    QVERIFY(window->isVisible());
}

// Each new window one title bar's height below and right of the one before,
// large enough to work in.
void TestMdiWindows::newWindowsCascade()
{
    QList<QMdiSubWindow *> windows;
    QVERIFY(openWindows(3, windows));
    const QSize client = area()->viewport()->size();
    for (QMdiSubWindow *subWindow : windows) {
        // A new window takes two thirds of the client area, give or take a pixel of rounding: for
        // a client width of 1000 the division gives 666, and 665 to 667 pass.
        QVERIFY(qAbs(subWindow->width() - client.width() * 2 / 3) <= 1);
        QVERIFY(qAbs(subWindow->height() - client.height() * 2 / 3) <= 1);
        QVERIFY(subWindow->width() > subWindow->minimumSizeHint().width());
    }
    QCOMPARE(windows[0]->pos(), QPoint(0, 0));
    // The step is measured from the first two windows, as the title bar's height depends on the
    // style. With a step of 25 the windows lie at 0, 25 and 50 in both directions.
    const QPoint step = windows[1]->pos() - windows[0]->pos();
    QVERIFY(step.x() > 0);
    QCOMPARE(step.y(), step.x());
    QCOMPARE(windows[2]->pos() - windows[1]->pos(), step);
    QCOMPARE(area()->currentSubWindow(), windows[2]);
}

// Cascade gives every window the size of a new one and places it as a new
// one, the window in front last, also one that was maximized.
void TestMdiWindows::cascadeKeepsUsableSize()
{
    QList<QMdiSubWindow *> windows;
    QVERIFY(openWindows(3, windows));
    QVERIFY(clickWindowsMenu("TileHorizontally1"));
    // Waits until the tiling shows. In a client area of 900 by 600 three tiles are 900 by 200, and
    // 900 exceeds 600; the cascaded size of 600 by 400 would not pass.
    QTRY_VERIFY(windows[0]->width() > windows[0]->height() * 3);
    doubleClickTitleBar(windows[1]);
    QTRY_VERIFY(windows[1]->isMaximized());
    // StackingOrder lists windows from the bottom to the top, so the last is the one in front. The
    // list is taken after maximizing, which raises windows[1], and gives the order in which the
    // cascade must place them.
    const QList<QMdiSubWindow *> stacked = area()->subWindowList(QMdiArea::StackingOrder);
    QCOMPARE(stacked.constLast(), windows[1]);

    QVERIFY(clickWindowsMenu("Cascade1"));
    QTRY_VERIFY(!windows[1]->isMaximized());
    verifyCascade(stacked);
    // Placing the windows again must neither restack them nor change the current one.
    QCOMPARE(area()->subWindowList(QMdiArea::StackingOrder), stacked);
    QCOMPARE(area()->currentSubWindow(), windows[1]);
    QCOMPARE(window->windowTitle(), mainCaption);
}

// Widths are measured with the application font, the one the test passes in, so the rows hold
// whatever font the machine has.
void TestMdiWindows::elidePathAtStart_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");
    const QFontMetrics metrics(QApplication::font());
    const QString path = QStringLiteral("/home/ana/valdrenn/bio.dat");
    const auto widthOf = [&](const QString &text) { return metrics.horizontalAdvance(text); };
    const QString lastTwo = QStringLiteral("…/valdrenn/bio.dat"), last = QStringLiteral("…/bio.dat");
    QTest::newRow("fits") << widthOf(path) << path;
    QTest::newRow("folders left out") << widthOf(lastTwo) << lastTwo;
    // One pixel less than "…/valdrenn/bio.dat" needs, so the next folder goes as a whole instead
    // of being cut in the middle.
    QTest::newRow("one more folder left out") << widthOf(lastTwo) - 1 << last;
    // Too narrow even for "…/bio.dat". The expected text is what elidedText() makes of the bare
    // name at that width, without "…/" in front.
    QTest::newRow("the name alone, cut at its start")
        << widthOf(last) - 1 << metrics.elidedText(QStringLiteral("bio.dat"), Qt::ElideLeft, widthOf(last) - 1);
}

void TestMdiWindows::elidePathAtStart()
{
    QFETCH(int, width);
    QFETCH(QString, shown);
    const QString path = QStringLiteral("/home/ana/valdrenn/bio.dat");
    // The leading :: is needed: inside the class the plain name means the test function, which
    // hides the free function under test.
    QCOMPARE(::elidePathAtStart(path, QFontMetrics(QApplication::font()), width), shown);
}

// A path too long for a title bar loses folders at its start, in every
// arrangement; a maximized window shows it whole in the main caption.
void TestMdiWindows::titlesKeepFileNames()
{
    const QString longName = QStringLiteral("a folder whose name alone takes up much of the width of a title bar");
    // Nests three folders of the long name and puts "valdrenn" below them, so that the last folder
    // and the file name fit a title bar while the whole path does not.
    const QString folder = dir.filePath(QStringList(3, longName).join(QLatin1Char('/')) + QStringLiteral("/valdrenn"));
    QList<QMdiSubWindow *> windows;
    QVERIFY(openFilesIn(*window, folder, {QStringLiteral("bio.dat"), QStringLiteral("notes.txt")}, windows));
    const auto checkTitles = [&] {
        for (QMdiSubWindow *subWindow : windows) {
            const QString path = viewOf(subWindow)->FileName();
            const QString title = subWindow->windowTitle();
            const int room = titleBarPart(subWindow, QStyle::SC_TitleBarLabel).width();
            // mid(1) drops the "…". What remains, such as "/valdrenn/bio.dat", must be the end of
            // the real path, so folders may be missing at the start and nowhere else.
            QVERIFY2(title.startsWith(QStringLiteral("…/")) && path.endsWith(title.mid(1)), qPrintable(title));
            QVERIFY2(title.endsWith(QStringLiteral("/valdrenn/") + QFileInfo(path).fileName()), qPrintable(title));
            // The title must fit the label part of the title bar; otherwise the style would cut it
            // again, at its end, where the file name is.
            QVERIFY(QFontMetrics(subWindow->font()).horizontalAdvance(title) <= room);
        }
    };
    checkTitles();
    QVERIFY(clickWindowsMenu("Cascade1"));
    checkTitles();
    QVERIFY(clickWindowsMenu("TileHorizontally1"));
    checkTitles();

    doubleClickTitleBar(windows[1]);
    QTRY_VERIFY(windows[1]->isMaximized());
    QCOMPARE(window->windowTitle(), maximizedCaption(viewOf(windows[1])));
    QVERIFY(clickMaximizedWindowButton(window.get(), QStyle::SC_MdiNormalButton));
    QTRY_VERIFY(!windows[1]->isMaximized());
    QCOMPARE(window->windowTitle(), mainCaption);
    checkTitles();
}

// Opens the same file again and again until the next step would leave the client area, then
// expects the following window back in the corner.
void TestMdiWindows::cascadeStartsAgainWhenFull()
{
    QList<QMdiSubWindow *> first;
    QVERIFY(openWindows(2, first));
    const QPoint step = first[1]->pos() - first[0]->pos();
    const QRect client = area()->viewport()->rect();
    QMdiSubWindow *last = first[1];
    // The rectangle is where the next window would lie, and it must fit completely. With a client
    // area of 900 by 600, windows of 600 by 400 and a step of 25, offsets run up to 200, which
    // makes nine windows; the tenth starts again at (0, 0).
    while (client.contains(QRect(last->pos() + step, last->size()))) {
        // Ends the loop with a failure if the windows never reach the edge, for instance if the
        // step came out as zero.
        QVERIFY(area()->subWindowList().size() < 100);
        // The title serves as the path to open, which works as long as the title bar shows it
        // uncut.
        window->openFiles({first[0]->windowTitle()});
        QCOMPARE(area()->subWindowList().constLast()->pos(), last->pos() + step);
        last = area()->subWindowList().constLast();
    }
    window->openFiles({first[0]->windowTitle()});
    QCOMPARE(area()->subWindowList().constLast()->pos(), QPoint(0, 0));
}

// The tiled windows share the area above the row of icons.
void TestMdiWindows::tileLeavesIconsVisible()
{
    QList<QMdiSubWindow *> windows;
    QVERIFY(openWindows(3, windows));
    windows[1]->showMinimized();
    window->findChild<QAction *>(QStringLiteral("TileHorizontally1"))->trigger();

    const QRect client = area()->viewport()->rect();
    const QRect icon = windows[1]->geometry();
    QVERIFY(client.contains(icon));
    QCOMPARE(icon.bottom(), client.bottom());
    QCOMPARE(windows[0]->geometry().top(), 0);
    // QRect::bottom() is the last row inside the rectangle, so a neighbour without gap or overlap
    // begins one below it.
    QCOMPARE(windows[2]->geometry().top(), windows[0]->geometry().bottom() + 1);
    for (QMdiSubWindow *tiled : {windows[0], windows[2]})
        QCOMPARE(tiled->width(), client.width());
    QVERIFY(windows[2]->geometry().bottom() < icon.top());
    // Tiles flush with the icons end at icon.top() - 1. One more pixel is allowed for an odd
    // height: 401 rows shared by two tiles give 200 each, which ends at 399.
    QVERIFY(windows[2]->geometry().bottom() >= icon.top() - 2);
}

// Icons that do not fit in one row go on in a row above it.
void TestMdiWindows::iconsWrapIntoRows()
{
    QList<QMdiSubWindow *> opened;
    QVERIFY(openWindows(1, opened));
    QMdiSubWindow *first = opened.constFirst();
    first->showMinimized();
    // An icon's width is known only after minimizing one. Whole icons count: a width of 900 and
    // icons of 200 give four to a row.
    const int perRow = area()->viewport()->width() / first->width();
    QList<QMdiSubWindow *> icons;
    // With the window opened before, this makes perRow + 1 icons, one more than a row holds.
    QVERIFY(openWindows(perRow, icons));
    for (QMdiSubWindow *icon : icons)
        icon->showMinimized();
    window->findChild<QAction *>(QStringLiteral("ArrangeIcons1"))->trigger();

    const QRect client = area()->viewport()->rect();
    QCOMPARE(icons[0]->geometry().bottomLeft(), client.bottomLeft());
    QCOMPARE(icons[perRow - 1]->geometry().bottom(), client.bottom());
    // The first icon of the second row sits at the left edge, directly on top of the row below.
    // The index perRow is valid only because the list counts the window opened earlier too.
    QCOMPARE(icons[perRow]->geometry().bottomLeft(), QPoint(0, icons[0]->geometry().top() - 1));
    for (QMdiSubWindow *icon : icons)
        QVERIFY(client.contains(icon->geometry()));
}

// Files in one folder all begin alike: an icon shows the end of its path.
void TestMdiWindows::iconShowsFileName()
{
    QList<QMdiSubWindow *> windows;
    QVERIFY(openWindows(2, windows));
    // The widget inside keeps the full path as its title, while the title of the sub window around
    // it is shortened to fit.
    const QString path = windows[0]->widget()->windowTitle();
    windows[0]->showMinimized();
    QCOMPARE(windows[0]->windowTitle(), QStringLiteral("file 0.txt"));
    QCOMPARE(windows[1]->windowTitle(), windows[1]->widget()->windowTitle());

    QMenu *list = window->findChild<QMenu *>(QStringLiteral("mnuWindows"));
    // Emitting the signal that a menu sends just before it opens brings the list of windows up to
    // date without a popup that would wait for input.
    emit list->aboutToShow();
    QStringList listed;
    for (QAction *item : list->actions())
        listed.append(item->text());
    QVERIFY(listed.contains(path));

    windows[0]->showNormal();
    QCOMPARE(windows[0]->windowTitle(), path);
}

void TestMdiWindows::windowKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The index of the window reached from windows[0] by the first key press: 1 going forwards, 2
    // going backwards, since that wraps round to the last.
    QTest::addColumn<int>("activated");
    const Qt::KeyboardModifiers control(Qt::ControlModifier), controlShift(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+F6, next") << Qt::Key_F6 << control << 1;
    QTest::newRow("Ctrl+Shift+F6, previous") << Qt::Key_F6 << controlShift << 2;
    QTest::newRow("Ctrl+Tab, next") << Qt::Key_Tab << control << 1;
    // Qt reports Tab pressed with Shift as Key_Backtab, not as Key_Tab.
    QTest::newRow("Ctrl+Shift+Tab, previous") << Qt::Key_Backtab << controlShift << 2;
}

// The window system's MDI keys, typed in an editor, go through the windows
// in the order of the Windows menu, not in the order they were last used.
void TestMdiWindows::windowKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, activated);
    QList<QMdiSubWindow *> windows;
    QVERIFY(openWindows(3, windows));
    QVERIFY(activateView(windows[0]));
    QVERIFY(typeKey(key, modifiers));
    QTRY_COMPARE(area()->currentSubWindow(), windows[activated]);
    QVERIFY(typeKey(key, modifiers));
    // The second press must move on to the remaining window: 0, 1, 2 forwards and 0, 2, 1
    // backwards. In an order of last use it could return to windows[0].
    QTRY_COMPARE(area()->currentSubWindow(), windows[3 - activated]);
    QCOMPARE(QApplication::focusWidget(), viewOf(windows[3 - activated])->Memo1());
    // The keys must not reach the text, where Ctrl+Tab might leave a tab.
    for (QMdiSubWindow *subWindow : windows)
        QCOMPARE(editorText(viewOf(subWindow)), "text"_ba);
}

// Supplies main() with a QApplication. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMdiWindows)
#include "tst_mdiwindows.moc"
