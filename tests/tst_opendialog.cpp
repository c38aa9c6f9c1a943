// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "errorbox.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// The names the dialog lists in its folder.
QStringList listed(QFileDialog *dialog)
{
    const auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
    return sorted(names);
}

QLineEdit *fileNameEdit(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

const QStringList bioFilesListing{QStringLiteral("BIO.DAT"), QStringLiteral("bio.dat"), QStringLiteral("deep"),
                                  QStringLiteral("sub")};
const QStringList everyEntry =
    sorted({QStringLiteral("BIO.DAT"), QStringLiteral("Makefile"), QStringLiteral("README"), QStringLiteral("a.txt"),
            QStringLiteral("bio.dat"), QStringLiteral("deep"), QStringLiteral("mybio.dat"), QStringLiteral("notes"),
            QStringLiteral("sub"), QStringLiteral("what?.txt")});

} // namespace

// The open dialog as the user types into it: the dialog starts in a folder
// of files with and without extensions, and every key goes to whatever has
// the keyboard, as a real key would.
class TestOpenDialog : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedPathLeavesNoPopup();
    void typedName_data();
    void typedName();
    void typedFolder_data();
    void typedFolder();
    void startFolderOnceItExists();
    void filterListing_data();
    void filterListing();
    void typedPattern_data();
    void typedPattern();
    void nameAfterPattern();

private:
    // Runs Open with Ctrl+O; `inDialog` gets the dialog once it lists its folder.
    [[nodiscard]] bool runOpen(const std::function<void(QFileDialog *)> &inDialog);

    QDir folder;
};

void TestOpenDialog::initTestCase()
{
    useOwnHome(QStringLiteral("home"));
    const QString home = dir.filePath(QStringLiteral("home"));
    folder.setPath(QDir(home).filePath(QStringLiteral("valdrenn")));
    QVERIFY(folder.mkpath(QStringLiteral("sub")));
    QVERIFY(folder.mkpath(QStringLiteral("deep/er")));
    const std::pair<const char *, QByteArray> files[] = {
        {"bio.dat", "record\0\0"_ba},
        {"BIO.DAT", "RECORD\0\0"_ba},
        {"mybio.dat", "mine"},
        {"notes", "my notes"},
        {"README", "read me"},
        {"Makefile", "all:"},
        {"a.txt", "a"},
        {"what?.txt", "what"},
        {"sub/b.txt", "b"},
        {"sub/c.dat", "c"},
        {"deep/er/bio.dat", "deeper\0\0"_ba},
    };
    for (const auto &[name, content] : files)
        writeContent(folder.filePath(QLatin1String(name)), content);
}

void TestOpenDialog::init()
{
    openMainWindow();
}

void TestOpenDialog::cleanup()
{
    closeMainWindow();
}

bool TestOpenDialog::runOpen(const std::function<void(QFileDialog *)> &inDialog)
{
    // Shared with the wait, which outlives this call when no dialog comes.
    const auto answered = std::make_shared<bool>(false);
    answerNextDialogAndClose<QFileDialog>([inDialog, answered](QFileDialog *dialog) {
        *answered = true;
        QVERIFY(QTest::qWaitForWindowActive(dialog, windowStepTimeout));
        QTRY_COMPARE(listed(dialog), bioFilesListing);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), fileNameEdit(dialog), windowStepTimeout);
        inDialog(dialog);
    });
    // The window manager gives the keyboard back a moment after a dialog
    // closes; keys typed before that go nowhere.
    if (!QTest::qWaitForWindowActive(window.get(), windowStepTimeout))
        return FAIL_STEP("the main window did not get the keyboard back");
    if (!typeKey(Qt::Key_O, Qt::ControlModifier))
        return false;
    return *answered || FAIL_STEP("no open dialog came");
}

// A path typed in full walks through folders that the dialog has not loaded;
// nothing of the dialog may come up once they have, nor take the keys.
void TestOpenDialog::typedPathLeavesNoPopup()
{
    const QString typedFolder = folder.filePath(QStringLiteral("deep/er"));
    const QString path = typedFolder + QStringLiteral("/bio.dat");
    std::unique_ptr<QSignalSpy> loaded;
    const bool answered = runOpen([&](QFileDialog *dialog) {
        loaded = std::make_unique<QSignalSpy>(dialog->findChild<QFileSystemModel *>(),
                                              &QFileSystemModel::directoryLoaded);
        QVERIFY(typeKeys(path));
        QVERIFY(typeKey(Qt::Key_Return));
    });
    QVERIFY(answered);
    TfrmViewForm *view = newestView(*window);
    QVERIFY(view);
    QCOMPARE(view->FileName(), path);

    static_cast<void>(QTest::qWaitFor([&] { return loaded->contains(QVariantList{typedFolder}); }, 1000));
    QCOMPARE(visiblePopups(), QWidgetList());
    QVERIFY(QTest::qWaitForWindowActive(window.get(), windowStepTimeout));
    QVERIFY(typeKeys(QStringLiteral("x")));
    QVERIFY2(editorText(view).startsWith("xdeeper"), editorText(view).constData());

    int dialogs = 0;
    answerNextDialogAndClose<QFileDialog>([&](QFileDialog *) { ++dialogs; });
    QVERIFY(typeKey(Qt::Key_O, Qt::ControlModifier));
    QCOMPARE(dialogs, 1);
}

void TestOpenDialog::typedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("existing, without extension") << "notes" << "notes" << "my notes"_ba;
    QTest::newRow("missing, without extension") << "newfile" << "newfile.DAT" << QByteArray();
    QTest::newRow("missing, ending in a dot") << "draft." << "draft." << QByteArray();
    QTest::newRow("with extension") << "a.txt" << "a.txt" << "a"_ba;
    QTest::newRow("record file") << "BIO.DAT" << "BIO.DAT" << "RECORD\r\n"_ba;
    QTest::newRow("in a folder") << "sub/b.txt" << "sub/b.txt" << "b"_ba;
    QTest::newRow("existing, with a wildcard character") << "what?.txt" << "what?.txt" << "what"_ba;
    QTest::newRow("extension in another case") << "bio" << "bio.dat" << "record\r\n"_ba;
    QTest::newRow("extension in the same case") << "BIO" << "BIO.DAT" << "RECORD\r\n"_ba;
    QTest::newRow("extension of another file's name") << "mybio" << "mybio.dat" << "mine"_ba;
    QTest::newRow("in a folder, extension in another case") << "sub/c" << "sub/c.dat" << "c"_ba;
}

// A typed name opens as typed when a file has it; a name without an
// extension opens the file that has it with "DAT" in any letter case, and
// only a name that no file has that way gets "DAT" as it is.
void TestOpenDialog::typedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QFETCH(QByteArray, content);
    const QString path = folder.filePath(opened);
    const bool missing = !QFileInfo::exists(path);

    SeenBox error;
    if (missing)
        answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    const bool answered = runOpen([&](QFileDialog *) {
        QVERIFY(typeKeys(typed));
        QVERIFY(typeKey(Qt::Key_Return));
    });
    QVERIFY(answered);

    TfrmViewForm *view = newestView(*window);
    QVERIFY(view);
    QCOMPARE(view->FileName(), path);
    QVERIFY(editorText(view).startsWith(content));
    QCOMPARE(error.shown, missing);
    if (missing)
        QCOMPARE(error.text, QStringLiteral("Cannot open file %1.").arg(path));
    QCOMPARE(visiblePopups(), QWidgetList());
}

void TestOpenDialog::typedFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("inFolder");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("relative") << "sub" << "sub" << QStringList();
    QTest::newRow("relative, two deep") << "deep/er" << "deep/er" << QStringList{QStringLiteral("bio.dat")};
    QTest::newRow("ending in a slash") << "deep/" << "deep" << QStringList{QStringLiteral("er")};
    QTest::newRow("absolute") << "<absolute>deep/er" << "deep/er" << QStringList{QStringLiteral("bio.dat")};
}

// A typed folder and Enter open that folder in the dialog, with the name
// field empty for a name in it; no window opens.
void TestOpenDialog::typedFolder()
{
    QFETCH(QString, typed);
    QFETCH(QString, inFolder);
    QFETCH(QStringList, names);
    const QString absolute = QStringLiteral("<absolute>");
    if (typed.startsWith(absolute))
        typed = folder.filePath(typed.mid(absolute.size()));

    const UnexpectedMessageBox noError;
    const bool answered = runOpen([&](QFileDialog *dialog) {
        QVERIFY(typeKeys(typed));
        QVERIFY(typeKey(Qt::Key_Return));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->directory().absolutePath(), folder.filePath(inFolder));
        QTRY_COMPARE(listed(dialog), names);
        QCOMPARE(fileNameEdit(dialog)->text(), QString());
        QVERIFY(typeKey(Qt::Key_Escape));
    });
    QVERIFY(answered);
    QVERIFY(!noError.shown());
    QCOMPARE(area()->subWindowList().size(), 0);
}

// The next Open starts in the folder valdrenn of the home folder once it is
// there, also when it was not there at first.
void TestOpenDialog::startFolderOnceItExists()
{
    const QByteArray home = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    const QDir newHome(dir.filePath(QStringLiteral("new home")));
    QVERIFY(newHome.mkpath(QStringLiteral(".")));
    qputenv("HOME", QFile::encodeName(newHome.path()));
    RUN_STEP(openMainWindow());

    const auto startedIn = [&] {
        QString folder;
        answerNextDialogAndClose<QFileDialog>([&](QFileDialog *dialog) {
            folder = dialog->directory().absolutePath();
            QVERIFY(typeKey(Qt::Key_Escape));
        });
        static_cast<void>(QTest::qWaitForWindowActive(window.get(), windowStepTimeout));
        if (!typeKey(Qt::Key_O, Qt::ControlModifier))
            return QStringLiteral("<not opened>");
        return folder;
    };
    QCOMPARE(startedIn(), newHome.path());
    QVERIFY(newHome.mkdir(QStringLiteral("valdrenn")));
    QCOMPARE(startedIn(), newHome.filePath(QStringLiteral("valdrenn")));
}

void TestOpenDialog::filterListing_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("bio files") << 0 << "Bio Files ( bio.dat )" << bioFilesListing;
    QTest::newRow("all files") << 1 << "All Files (*.*)" << everyEntry;
}

// "*.*" comes from a system on which it is every file, those without a dot
// in their names too.
void TestOpenDialog::filterListing()
{
    QFETCH(int, index);
    QFETCH(QString, filter);
    QFETCH(QStringList, names);

    const bool answered = runOpen([&](QFileDialog *dialog) {
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        types->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), types, windowStepTimeout);
        for (int down = 0; down < index; ++down)
            QVERIFY(typeKey(Qt::Key_Down));
        QCOMPARE(types->currentText(), filter);
        QTRY_COMPARE(listed(dialog), names);
    });
    QVERIFY(answered);
    QCOMPARE(area()->subWindowList().size(), 0);
}

void TestOpenDialog::typedPattern_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("inFolder");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("extension") << "*.txt" << "."
                               << QStringList{QStringLiteral("a.txt"), QStringLiteral("deep"), QStringLiteral("sub"),
                                              QStringLiteral("what?.txt")};
    QTest::newRow("every file") << "*.*" << "." << everyEntry;
    QTest::newRow("one character") << "?otes" << "."
                                   << QStringList{QStringLiteral("deep"), QStringLiteral("notes"), QStringLiteral("sub")};
    QTest::newRow("two patterns") << "*.txt;*.dat" << "."
                                  << QStringList{QStringLiteral("BIO.DAT"), QStringLiteral("a.txt"),
                                                 QStringLiteral("bio.dat"), QStringLiteral("deep"),
                                                 QStringLiteral("mybio.dat"), QStringLiteral("sub"),
                                                 QStringLiteral("what?.txt")};
    QTest::newRow("in a folder") << "sub/*.dat" << "sub" << QStringList{QStringLiteral("c.dat")};
}

// A typed pattern lists the matching files and leaves the dialog open, with
// the pattern in the name field, and opens no window.
void TestOpenDialog::typedPattern()
{
    QFETCH(QString, typed);
    QFETCH(QString, inFolder);
    QFETCH(QStringList, names);

    const bool answered = runOpen([&](QFileDialog *dialog) {
        QVERIFY(typeKeys(typed));
        QVERIFY(typeKey(Qt::Key_Return));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->directory().absolutePath(), QDir::cleanPath(folder.absoluteFilePath(inFolder)));
        QTRY_COMPARE(listed(dialog), names);
        QCOMPARE(fileNameEdit(dialog)->text(), QFileInfo(typed).fileName());
        QVERIFY(typeKey(Qt::Key_Escape));
    });
    QVERIFY(answered);
    QCOMPARE(area()->subWindowList().size(), 0);
    QCOMPARE(visiblePopups(), QWidgetList());
}

// The pattern is left selected, so that the name typed next replaces it.
void TestOpenDialog::nameAfterPattern()
{
    const bool answered = runOpen([&](QFileDialog *dialog) {
        QVERIFY(typeKeys(QStringLiteral("sub/*.dat")));
        QVERIFY(typeKey(Qt::Key_Return));
        QTRY_COMPARE(listed(dialog), QStringList{QStringLiteral("c.dat")});
        QVERIFY(typeKeys(QStringLiteral("c.dat")));
        QVERIFY(typeKey(Qt::Key_Return));
    });
    QVERIFY(answered);
    TfrmViewForm *view = newestView(*window);
    QVERIFY(view);
    QCOMPARE(view->FileName(), folder.filePath(QStringLiteral("sub/c.dat")));
}

QTEST_MAIN(TestOpenDialog)
#include "tst_opendialog.moc"
