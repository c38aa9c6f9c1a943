// SPDX-License-Identifier: GPL-3.0-or-later
#include "asuser.h"
#include "contentchecksum.h"
#include "dialogs.h"
#include "editortext.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "pathbytes.h"
#include "savecases.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QtTest>

#include <filesystem>
#include <iterator>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Types text into what has the keyboard, each character as a key event
// carrying it, also for characters that have no key of their own.
void typeText(const QString &text)
{
    for (QChar character : text) {
        QWidget *focus = QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Press, focus, Qt::Key_unknown, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, focus, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

QLineEdit *fileNameEdit(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// The rows of the dialog's list that show the name.
QModelIndexList rowsNamed(QFileDialog *dialog, const QString &name)
{
    const auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QModelIndexList rows;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
        if (index.data().toString() == name)
            rows.append(index);
    }
    return rows;
}

const QString lookAlikeName = QStringLiteral("\uFFFD.txt");

} // namespace

// What opening a file goes through before its window shows it: a crash copy
// of it, its permissions, and a name that the open dialog chose or typed.
class TestFileOpening : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void crashCopyQuestion_data();
    void crashCopyQuestion();
    void copiesNotOffered_data();
    void copiesNotOffered();
    void readOnlyInStatusBar();
    void dialogRefusesWhatItCannotHold_data();
    void dialogRefusesWhatItCannotHold();
    void dialogResolvesDots_data();
    void dialogResolvesDots();

private:
    // Runs Open with Ctrl+O; `inDialog` gets the dialog once it has the keyboard.
    [[nodiscard]] bool runOpen(const std::function<void(QFileDialog *)> &inDialog);
    void save();

    QString valdrenn;
};

void TestFileOpening::initTestCase()
{
    useOwnHome(QStringLiteral("home"));
    QVERIFY(letOrdinaryUserIn(dir.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
}

// The file layer's log tells of the crash copies it removes or ignores, at
// the level info, which is off unless switched on.
void TestFileOpening::init()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bioedit.file.info=true"));
    valdrenn = dir.filePath(QStringLiteral("home/valdrenn"));
    removeTree(dir.filePath(QStringLiteral("home")));
    removeTree(dir.filePath(QStringLiteral("cache")));
    QVERIFY(QDir().mkpath(valdrenn));
    openMainWindow();
}

void TestFileOpening::cleanup()
{
    closeMainWindow();
}

bool TestFileOpening::runOpen(const std::function<void(QFileDialog *)> &inDialog)
{
    // Shared with the wait, which outlives this call when no dialog comes.
    const auto answered = std::make_shared<bool>(false);
    answerNextDialogAndClose<QFileDialog>([inDialog, answered](QFileDialog *dialog) {
        *answered = true;
        QVERIFY(QTest::qWaitForWindowActive(dialog, windowStepTimeout));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), fileNameEdit(dialog), windowStepTimeout);
        inDialog(dialog);
    });
    if (!typeKey(Qt::Key_O, Qt::ControlModifier))
        return false;
    return *answered || FAIL_STEP("no open dialog came");
}

void TestFileOpening::save()
{
    QVERIFY(typeKey(Qt::Key_S, Qt::ControlModifier));
}

void TestFileOpening::crashCopyQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("copyKeptAfterSave");

    const QByteArray asItIs("half\0written\0\0", 14), old("old\0\0", 5);
    for (const char *where : {"beside the file", "in the cache folder", "in the cache folder, named as before"}) {
        QTest::addRow("Restore, %s", where) << "&Restore" << where << "old\r\n"_ba << old << false;
        QTest::addRow("Keep File with Enter, %s", where)
            << "Enter" << where << "half\r\nwritten\r\n"_ba << asItIs << true;
        QTest::addRow("Keep File with Escape, %s", where)
            << "Escape" << where << "half\r\nwritten\r\n"_ba << asItIs << true;
        QTest::addRow("Keep File, %s", where) << "&Keep File" << where << "half\r\nwritten\r\n"_ba << asItIs << true;
        QTest::addRow("Remove Copy, %s", where)
            << "Re&move Copy" << where << "half\r\nwritten\r\n"_ba << asItIs << false;
    }
}

// The question comes before the window, names the file, the copy and the
// copy's time, and what it offers is what happens: the file on disk changes
// only when it is saved, and the copy goes only then, when the user said so.
// Enter keeps the file as it is. A copy that an earlier version of the
// editor left under the cache folder's name of before is still offered.
void TestFileOpening::crashCopyQuestion()
{
    QFETCH(QString, answer);
    QFETCH(QString, where);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, saved);
    QFETCH(bool, copyKeptAfterSave);
    const QString path = valdrenn + QStringLiteral("/bio.dat");
    const QByteArray asItIs = "half\0written\0\0"_ba;
    writeContent(path, asItIs);
    QString copy = valdrenn + QStringLiteral("/.bio.dat.crash-copy-Ab12Cd");
    if (where.startsWith(QLatin1String("in the cache"))) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cache/bioedit"))));
        const QString name = where.endsWith(QLatin1String("before")) ? QString(path).replace(QLatin1Char('/'), QLatin1Char('%'))
                                                                       : cacheStemOf(path);
        copy = dir.filePath(QStringLiteral("cache/bioedit/")) + name + QStringLiteral(".crash-copy-Ab12Cd");
    }
    writeContent(copy, "old\0\0"_ba);
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 30, 15));
    QFile copyFile(copy);
    QVERIFY(copyFile.open(QIODevice::ReadWrite) && copyFile.setFileTime(time, QFileDevice::FileModificationTime));
    copyFile.close();

    SeenBox question;
    int windowsWhenAsked = -1;
    QString selected, copied;
    answerNextMessageBox(&question, [&](QMessageBox *box) {
        windowsWhenAsked = int(area()->subWindowList().size());
        // The text selected with the mouse, then copied.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const QPoint end(label->width() - 1, label->height() - 1);
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseMove(label, end);
        QTest::mouseRelease(label, Qt::LeftButton, {}, end);
        selected = QGuiApplication::clipboard()->text(QClipboard::Selection);
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text();
        if (answer == QLatin1String("Enter"))
            pressKey(box, Qt::Key_Return);
        else if (answer == QLatin1String("Escape"))
            pressKey(box, Qt::Key_Escape);
        else
            clickButton(box, answer);
    });
    window->openFiles({path});

    QVERIFY(question.shown);
    QCOMPARE(windowsWhenAsked, 0);
    QCOMPARE(question.title, QStringLiteral("Confirm"));
    QCOMPARE(question.icon, QMessageBox::Question);
    // The paths read as they are; what only tells where a line may end is
    // not seen.
    const QString read = QString(question.text).remove(QChar(0x200B)).remove(QChar(0x2060));
    QVERIFY2(read.contains(path) && read.contains(copy) && read.contains(QStringLiteral("2024-03-05 14:30:15")),
             qPrintable(question.text));
    // What is selected and copied of it names the paths as they are, to be
    // pasted where a file is named.
    for (const QString &taken : {selected, copied})
        QVERIFY2(taken.contains(path) && taken.contains(copy) && !taken.contains(QChar(0x200B)) &&
                     !taken.contains(QChar(0x2060)),
                 qPrintable(taken));
    QCOMPARE(question.buttons,
             (QStringList{QStringLiteral("&Restore"), QStringLiteral("&Keep File"), QStringLiteral("Re&move Copy")}));
    TfrmViewForm *view = newestView(*window);
    QVERIFY(view);
    QCOMPARE(view->FileName(), path);
    QCOMPARE(editorText(view), shown);
    QCOMPARE(view->Memo1()->isModified(), saved != asItIs);
    QCOMPARE(contentOf(path), asItIs);
    QVERIFY(QFileInfo::exists(copy));

    save();
    QCOMPARE(contentOf(path), saved);
    QCOMPARE(QFileInfo::exists(copy), copyKeptAfterSave);
}

void TestFileOpening::copiesNotOffered_data()
{
    QTest::addColumn<bool>("byAnotherUser");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("secondName");
    QTest::addColumn<bool>("saveCompleted");

    QTest::newRow("another user's, mode 0644") << true << 0644 << false << false;
    QTest::newRow("another user's, mode 0600") << true << 0600 << false << false;
    QTest::newRow("the user's own, mode 0644") << false << 0644 << false << false;
    QTest::newRow("the user's own, with a second name") << false << 0600 << true << false;
    QTest::newRow("the user's own, its save completed") << false << 0600 << false << true;
}

// In a folder that others may write, another user plants a file named as a
// crash copy of the user's file: it is not the user's own copy as a save
// makes it (the user's, mode 0600, one name), so opening the file asks
// nothing and shows the file as it is; the planted file is logged and left
// alone. A copy of the user's own whose note says that its save completed,
// and the file holds what the note says, is removed without a question.
void TestFileOpening::copiesNotOffered()
{
    QFETCH(bool, byAnotherUser);
    QFETCH(int, mode);
    QFETCH(bool, secondName);
    QFETCH(bool, saveCompleted);
    if (byAnotherUser && !runningAsRoot())
        QSKIP("planting a file as another user needs root");
    QVERIFY(QFile::setPermissions(valdrenn, QFile::permissions(valdrenn) | QFile::WriteOther | QFile::ExeOther));
    const QString path = valdrenn + QStringLiteral("/notes.txt");
    writeContent(path, "the user's notes");
    const QString copy = valdrenn + QStringLiteral("/.notes.txt.crash-copy-AAAAAA");
    const QString note = valdrenn + QStringLiteral("/.notes.txt.crash-note-AAAAAA");
    const auto plant = [&] {
        writeContent(copy, "planted text");
        const QFileDevice::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        if (!QFile::setPermissions(copy, mode == 0600 ? ownerOnly : ownerOnly | QFile::ReadGroup | QFile::ReadOther))
            throw std::runtime_error("mode not set");
    };
    if (byAnotherUser)
        QCOMPARE(outcomeAsOrdinaryUser(plant), QStringLiteral("<no error>"));
    else
        plant();
    if (secondName)
        QCOMPARE(link(path8(copy).constData(), path8(valdrenn + QStringLiteral("/kept.txt")).constData()), 0);
    if (saveCompleted) {
        struct stat status;
        QCOMPARE(stat(path8(path).constData(), &status), 0);
        ContentChecksum checksum;
        checksum.add(contentOf(path));
        writeContent(note, "file " + QByteArray::number(quint64(status.st_dev)) + ' ' + QByteArray::number(quint64(status.st_ino)) +
                               " -\nsize " + QByteArray::number(contentOf(path).size()) + "\nchecksum " +
                               QByteArray::number(checksum.value(), 16) + '\n');
        QVERIFY(QFile::setPermissions(note, QFile::ReadOwner | QFile::WriteOwner));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Removed crash copy .*notes.txt.crash-copy-AAAAAA")));
    } else {
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("^Ignored .*/.notes.txt.crash-copy-AAAAAA as a crash copy of .*notes.txt: "
                                                               "it is not the user's own with mode 0600 and one name$")));
    }

    const UnexpectedMessageBox question;
    window->openFiles({path});

    QVERIFY(!question.shown());
    TfrmViewForm *view = newestView(*window);
    QVERIFY(view);
    QCOMPARE(editorText(view), "the user's notes"_ba);
    QVERIFY(!view->Memo1()->isModified());
    QCOMPARE(contentOf(path), "the user's notes"_ba);
    QCOMPARE(QFileInfo::exists(copy), !saveCompleted);
    QCOMPARE(QFileInfo::exists(note), false);
}

// The status bar says that the active window's file may not be written, and
// says nothing of it for a window whose file may be.
void TestFileOpening::readOnlyInStatusBar()
{
    const QString theirs = valdrenn + QStringLiteral("/theirs.txt");
    const QString mine = valdrenn + QStringLiteral("/mine.txt");
    writeContent(theirs, "theirs");
    writeContent(mine, "mine");
    QVERIFY(QFile::setPermissions(theirs, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(handToOrdinaryUser(mine) && letOrdinaryUserIn(valdrenn) && letOrdinaryUserIn(dir.filePath(QStringLiteral("home"))));
    {
        const ActingAsOrdinaryUser ordinary;
        QVERIFY(ordinary.acting());
        window->openFiles({theirs, mine});
    }
    const auto *readOnly = window->statusBar()->findChild<QLabel *>(QStringLiteral("readOnlyLabel"));
    QVERIFY(readOnly);
    QCOMPARE(readOnly->text(), QString());
    QVERIFY(typeKey(Qt::Key_F6, Qt::ControlModifier));
    const auto inFront = [this] {
        QMdiSubWindow *front = area()->currentSubWindow();
        return front ? qobject_cast<TfrmViewForm *>(front->widget()) : nullptr;
    };
    QTRY_VERIFY(inFront() && inFront()->FileName() == theirs);
    QCOMPARE(readOnly->text(), QStringLiteral("Read-only"));
    typeText(QStringLiteral("edited "));
    QCOMPARE(editorText(inFront()), "edited theirs"_ba);
    QVERIFY(typeKey(Qt::Key_F6, Qt::ControlModifier));
    QTRY_COMPARE(readOnly->text(), QString());
}

void TestFileOpening::dialogRefusesWhatItCannotHold_data()
{
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<bool>("refused");

    // The dialog lists no name that is not UTF-8 by itself: such a name is
    // only typed, or the row of the UTF-8 name that reads the same chosen.
    const QByteArray notUtf8("\xfe.txt"), lookAlike("\xef\xbf\xbd.txt");
    QTest::newRow("a name that is not UTF-8, typed") << QByteArrayList{notUtf8} << false << true;
    for (const bool byClick : {false, true}) {
        const char *how = byClick ? "double-clicked" : "typed";
        QTest::addRow("it and the UTF-8 name that reads the same, %s", how) << QByteArrayList{notUtf8, lookAlike} << byClick << true;
        QTest::addRow("the UTF-8 name alone, %s", how) << QByteArrayList{lookAlike} << byClick << false;
    }
}

// The dialog shows a name that is not UTF-8 as one that is: chosen, it is
// refused with the open error, and nothing is opened, made or written, so
// that neither that file nor the one whose name it reads as changes. A name
// that can only be the one it spells opens.
void TestFileOpening::dialogRefusesWhatItCannotHold()
{
    QFETCH(QByteArrayList, files);
    QFETCH(bool, byClick);
    QFETCH(bool, refused);
    const QByteArray folder = QFile::encodeName(valdrenn);
    for (const QByteArray &name : files)
        writeExactly(folder + '/' + name, name);
    const QString chosen = valdrenn + QLatin1Char('/') + lookAlikeName;

    SeenBox error;
    bool stayedOpen = false;
    const bool answered = runOpen([&](QFileDialog *dialog) {
        if (refused)
            answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
        if (byClick) {
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            types->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), types, windowStepTimeout);
            QVERIFY(typeKey(Qt::Key_Down));
            QTRY_VERIFY(!rowsNamed(dialog, lookAlikeName).isEmpty());
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            const QRect row = list->visualRect(rowsNamed(dialog, lookAlikeName).constFirst());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        } else {
            typeText(lookAlikeName);
            QVERIFY(typeKey(Qt::Key_Return));
        }
        if (refused) {
            QTRY_VERIFY_WITH_TIMEOUT(error.shown, windowStepTimeout);
            stayedOpen = dialog->isVisible();
            QVERIFY(typeKey(Qt::Key_Escape));
        }
    });
    QVERIFY(answered);

    QCOMPARE(error.shown, refused);
    if (refused) {
        QCOMPARE(error.text, QStringLiteral("Cannot open file %1: the dialog cannot tell its name from one that is not UTF-8.").arg(chosen));
        QVERIFY(stayedOpen);
        QCOMPARE(area()->subWindowList().size(), 0);
    } else {
        TfrmViewForm *view = newestView(*window);
        QVERIFY(view);
        QCOMPARE(view->FileName(), chosen);
        typeText(QStringLiteral("!"));
        save();
        QCOMPARE(contentAt(folder + "/\xef\xbf\xbd.txt"), "!\xef\xbf\xbd.txt"_ba);
    }
    if (refused)
        for (const QByteArray &name : files)
            QCOMPARE(contentAt(folder + '/' + name), name);
    const std::filesystem::directory_iterator entries(folder.toStdString());
    QCOMPARE(std::distance(begin(entries), end(entries)), std::ptrdiff_t(files.size()));
}

void TestFileOpening::dialogResolvesDots_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");

    QTest::newRow("..") << "sub/../notes.txt" << "home/valdrenn/notes.txt";
    QTest::newRow(".") << "./notes.txt" << "home/valdrenn/notes.txt";
    QTest::newRow("up from the folder") << "../outside.txt" << "home/outside.txt";
    QTest::newRow(".. after a link to a folder") << "link/../linked.txt" << "elsewhere/linked.txt";
}

// A typed path is shown and saved as the file system resolves it: the
// caption has no "." or ".." parts, and after a link to a folder ".." is
// the parent of the folder it leads to.
void TestFileOpening::dialogResolvesDots()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QVERIFY(QDir().mkpath(valdrenn + QStringLiteral("/sub")) && QDir().mkpath(dir.filePath(QStringLiteral("elsewhere/target"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere/target")), valdrenn + QStringLiteral("/link")));
    const QString canonical = QDir(dir.path()).canonicalPath();
    for (const char *name : {"home/valdrenn/notes.txt", "home/outside.txt", "elsewhere/linked.txt", "home/valdrenn/linked.txt"})
        writeContent(canonical + QLatin1Char('/') + QLatin1String(name), name);

    const bool answered = runOpen([&](QFileDialog *) {
        typeText(typed);
        QVERIFY(typeKey(Qt::Key_Return));
    });
    QVERIFY(answered);

    TfrmViewForm *view = newestView(*window);
    QVERIFY(view);
    const QString path = canonical + QLatin1Char('/') + opened;
    QCOMPARE(view->FileName(), path);
    QCOMPARE(view->windowTitle(), path);
    QCOMPARE(editorText(view), opened.toUtf8());
}

QTEST_MAIN(TestFileOpening)
#include "tst_fileopening.moc"
