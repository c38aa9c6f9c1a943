#include "dialogs.h"
#include "mainbio.h"
#include "testfiles.h"
#include "titlebar.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QList<bool> viewCommandStates(const TfrmMain &window)
{
    const auto action = [&](const char *name) { return window.findChild<QAction *>(QLatin1String(name)); };
    const auto menu = [&](const char *name) { return window.findChild<QMenu *>(QLatin1String(name))->menuAction(); };
    QList<bool> states;
    for (const QAction *command : {action("mnuSave"), action("mnuSaveAll"), action("mnuClose"), menu("mnuEdit"),
                                   menu("mnuWindows"), action("mnuFont")})
        states.append(command->isEnabled());
    return states;
}

const QList<bool> allOff(6, false);
const QList<bool> allOn(6, true);

// Clicks the close box in a window's title bar, through the screen's window
// as a mouse would.
void clickCloseBox(QMdiSubWindow *window)
{
    clickTitleBarButton(window, QStyle::SC_TitleBarCloseButton);
}

} // namespace

// How view windows sit in the client area and how the commands follow them.
class TestMdiWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewCommandsOffAtFirstShowing();
    void viewCommandsFollowEveryClose_data();
    void viewCommandsFollowEveryClose();
    void newWindowsCascade();
    void cascadeStartsAgainWhenFull();
    void tileLeavesIconsVisible();
    void iconsWrapIntoRows();
    void iconShowsFileName();
    void windowKeys_data();
    void windowKeys();

private:
    QMdiArea *area() const { return window->findChild<QMdiArea *>(); }
    QList<QMdiSubWindow *> openWindows(int count);
    void activate(QMdiSubWindow *subWindow);

    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> window;
};

void TestMdiWindows::initTestCase()
{
    QVERIFY(dir.isValid());
    qputenv("HOME", QFile::encodeName(dir.path()));
}

void TestMdiWindows::init()
{
    window = std::make_unique<TfrmMain>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestMdiWindows::cleanup()
{
    window.reset();
}

// Opens files named after their order in a folder whose long name would
// fill an icon's title.
QList<QMdiSubWindow *> TestMdiWindows::openWindows(int count)
{
    const QString folder = dir.filePath(QStringLiteral("a folder with a name too long for any icon"));
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths.append(QDir(folder).filePath(QStringLiteral("file %1.txt").arg(i)));
        writeContent(paths.last(), "text");
    }
    window->OpenFiles(paths);
    return area()->subWindowList();
}

void TestMdiWindows::activate(QMdiSubWindow *subWindow)
{
    area()->setActiveSubWindow(subWindow);
    auto *view = qobject_cast<TfrmViewForm *>(subWindow->widget());
    view->Memo1()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), view->Memo1());
}

// The view commands are stored as on; they are off before the window is
// first seen, not once the window manager gets round to activating it.
void TestMdiWindows::viewCommandsOffAtFirstShowing()
{
    TfrmMain fresh;
    QCOMPARE(viewCommandStates(fresh), QList<bool>({false, false, false, true, true, true}));
    fresh.show();
    QVERIFY(!fresh.isActiveWindow());
    QCOMPARE(viewCommandStates(fresh), allOff);
}

void TestMdiWindows::viewCommandsFollowEveryClose_data()
{
    QTest::addColumn<QString>("way");
    for (const char *way : {"Close", "Ctrl+F4", "close box", "system menu key"})
        QTest::newRow(way) << way;
}

void TestMdiWindows::viewCommandsFollowEveryClose()
{
    QFETCH(QString, way);
    const auto close = [&](QMdiSubWindow *subWindow) {
        activate(subWindow);
        if (way == QLatin1String("Close"))
            window->findChild<QAction *>(QStringLiteral("mnuClose"))->trigger();
        else if (way == QLatin1String("Ctrl+F4"))
            typeKey(Qt::Key_F4, Qt::ControlModifier);
        else if (way == QLatin1String("close box"))
            clickCloseBox(subWindow);
        else
            typeKey(Qt::Key_W, Qt::ControlModifier);
    };

    const QList<QMdiSubWindow *> windows = openWindows(2);
    const QPointer<QMdiSubWindow> first = windows[0], second = windows[1];
    QCOMPARE(viewCommandStates(*window), allOn);
    close(second);
    QTRY_VERIFY(second.isNull());
    QCOMPARE(viewCommandStates(*window), allOn);
    close(first);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(viewCommandStates(*window), allOff);
    QVERIFY(window->isVisible());
}

// Each new window one title bar's height below and right of the one before,
// large enough to work in.
void TestMdiWindows::newWindowsCascade()
{
    const QList<QMdiSubWindow *> windows = openWindows(3);
    const QSize client = area()->viewport()->size();
    for (QMdiSubWindow *subWindow : windows) {
        QVERIFY(qAbs(subWindow->width() - client.width() * 2 / 3) <= 1);
        QVERIFY(qAbs(subWindow->height() - client.height() * 2 / 3) <= 1);
        QVERIFY(subWindow->width() > subWindow->minimumSizeHint().width());
    }
    QCOMPARE(windows[0]->pos(), QPoint(0, 0));
    const QPoint step = windows[1]->pos() - windows[0]->pos();
    QVERIFY(step.x() > 0);
    QCOMPARE(step.y(), step.x());
    QCOMPARE(windows[2]->pos() - windows[1]->pos(), step);
    QCOMPARE(area()->currentSubWindow(), windows[2]);
}

void TestMdiWindows::cascadeStartsAgainWhenFull()
{
    const QList<QMdiSubWindow *> first = openWindows(2);
    const QPoint step = first[1]->pos() - first[0]->pos();
    const QRect client = area()->viewport()->rect();
    QMdiSubWindow *last = first[1];
    while (client.contains(QRect(last->pos() + step, last->size()))) {
        QVERIFY(area()->subWindowList().size() < 100);
        window->OpenFiles({first[0]->windowTitle()});
        QCOMPARE(area()->subWindowList().constLast()->pos(), last->pos() + step);
        last = area()->subWindowList().constLast();
    }
    window->OpenFiles({first[0]->windowTitle()});
    QCOMPARE(area()->subWindowList().constLast()->pos(), QPoint(0, 0));
}

// The tiled windows share the area above the row of icons.
void TestMdiWindows::tileLeavesIconsVisible()
{
    const QList<QMdiSubWindow *> windows = openWindows(3);
    windows[1]->showMinimized();
    window->findChild<QAction *>(QStringLiteral("TileHorizontally1"))->trigger();

    const QRect client = area()->viewport()->rect();
    const QRect icon = windows[1]->geometry();
    QVERIFY(client.contains(icon));
    QCOMPARE(icon.bottom(), client.bottom());
    QCOMPARE(windows[0]->geometry().top(), 0);
    QCOMPARE(windows[2]->geometry().top(), windows[0]->geometry().bottom() + 1);
    for (QMdiSubWindow *tiled : {windows[0], windows[2]})
        QCOMPARE(tiled->width(), client.width());
    QVERIFY(windows[2]->geometry().bottom() < icon.top());
    QVERIFY(windows[2]->geometry().bottom() >= icon.top() - 2);
}

// Icons that do not fit in one row go on in a row above it.
void TestMdiWindows::iconsWrapIntoRows()
{
    QMdiSubWindow *first = openWindows(1).constFirst();
    first->showMinimized();
    const int perRow = area()->viewport()->width() / first->width();
    const QList<QMdiSubWindow *> icons = openWindows(perRow);
    for (QMdiSubWindow *icon : icons)
        icon->showMinimized();
    window->findChild<QAction *>(QStringLiteral("ArrangeIcons1"))->trigger();

    const QRect client = area()->viewport()->rect();
    QCOMPARE(icons[0]->geometry().bottomLeft(), client.bottomLeft());
    QCOMPARE(icons[perRow - 1]->geometry().bottom(), client.bottom());
    QCOMPARE(icons[perRow]->geometry().bottomLeft(), QPoint(0, icons[0]->geometry().top() - 1));
    for (QMdiSubWindow *icon : icons)
        QVERIFY(client.contains(icon->geometry()));
}

// Files in one folder all begin alike: an icon shows the end of its path.
void TestMdiWindows::iconShowsFileName()
{
    const QList<QMdiSubWindow *> windows = openWindows(2);
    const QString path = windows[0]->widget()->windowTitle();
    windows[0]->showMinimized();
    QCOMPARE(windows[0]->windowTitle(), QStringLiteral("file 0.txt"));
    QCOMPARE(windows[1]->windowTitle(), windows[1]->widget()->windowTitle());

    QMenu *list = window->findChild<QMenu *>(QStringLiteral("mnuWindows"));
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
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("activated");
    QTest::newRow("Ctrl+F6, next") << Qt::KeyboardModifiers(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Shift+F6, previous") << (Qt::ControlModifier | Qt::ShiftModifier) << 2;
}

// The window system's MDI keys, typed in an editor.
void TestMdiWindows::windowKeys()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, activated);
    const QList<QMdiSubWindow *> windows = openWindows(3);
    activate(windows[0]);
    typeKey(Qt::Key_F6, modifiers);
    QCOMPARE(area()->currentSubWindow(), windows[activated]);
    typeKey(Qt::Key_F6, modifiers);
    QCOMPARE(area()->currentSubWindow(), windows[3 - activated]);
}

QTEST_MAIN(TestMdiWindows)
#include "tst_mdiwindows.moc"
