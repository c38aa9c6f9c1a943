// SPDX-License-Identifier: GPL-3.0-or-later
#include "asuser.h"
#include "editortext.h"
#include "keptfile.h"
#include "sidefiles.h"
#include "pathbytes.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewareacase.h"
#include "dialogs.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// What a view window makes of its file, as the system has it: whether it is
// there or may be made, whether the user may write it, its exact name, a
// crash copy of its old content, and the memory left to hold it.
class TestViewFiles : public QObject, private ViewAreaCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onlyAMissingNameIsNew_data();
    void onlyAMissingNameIsNew();
    void readOnlyFile_data();
    void readOnlyFile();
    void restoredFromCrashCopy();
    void crashCopyRemovedOnlyOnceSaved();
    void nameNotUtf8();
    void outOfMemoryAtOpen_data();
    void outOfMemoryAtOpen();
    void outOfMemoryInEdits();
    void readOnlyTextStaysWhereItLies();
};

void TestViewFiles::init()
{
    openArea();
}

void TestViewFiles::cleanup()
{
    closeArea();
}

void TestViewFiles::onlyAMissingNameIsNew_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isNew");

    QTest::newRow("missing from a folder that can be searched") << "absent.txt" << true;
    QTest::newRow("a link that leads to a missing file") << "dangling.txt" << true;
    QTest::newRow("in a missing folder") << "gone/absent.txt" << false;
    QTest::newRow("in a file taken as a folder") << "file.txt/absent.txt" << false;
    QTest::newRow("after .. past a missing folder") << "gone/../absent.txt" << false;
    QTest::newRow("existing, in a folder that cannot be searched") << "locked/bio.dat" << false;
    QTest::newRow("missing, in a folder that cannot be searched") << "locked/absent.txt" << false;
}

// Only a name that no file has, in a folder that can be searched, makes a
// window to start the file in. Any other failure to open leaves the window
// not loaded: it never writes, also once the folder can be searched again.
void TestViewFiles::onlyAMissingNameIsNew()
{
    QFETCH(QString, name);
    QFETCH(bool, isNew);
    QVERIFY(letOrdinaryUserIn(dir.path()));
    const QString folder = dir.filePath(QStringLiteral("new"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/locked")));
    writeContent(folder + QStringLiteral("/file.txt"), "file");
    writeContent(folder + QStringLiteral("/locked/bio.dat"), "theirs\0\0"_ba);
    QVERIFY(QFile::link(QStringLiteral("target.txt"), folder + QStringLiteral("/dangling.txt")));
    const QString locked = folder + QStringLiteral("/locked");
    QVERIFY(handToOrdinaryUser(folder) && handToOrdinaryUser(locked) && handToOrdinaryUser(locked + QStringLiteral("/bio.dat")));
    const KeptFile theirs(locked + QStringLiteral("/bio.dat"));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
    const QString path = folder + QLatin1Char('/') + name;
    auto *view = new TfrmViewForm;
    area->addSubWindow(view)->show();

    QString error;
    {
        const ActingAsOrdinaryUser ordinary;
        QVERIFY(ordinary.acting());
        error = errorOf([&] { view->LoadFile(path); });
    }
    QCOMPARE(error, QStringLiteral("Cannot open file ") + path);
    QCOMPARE(view->isLoaded(), isNew);
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    typeAtEnd(view, QStringLiteral("typed"));
    QCOMPARE(editorText(view), isNew ? "typed"_ba : QByteArray());
    QString saved;
    {
        const ActingAsOrdinaryUser ordinary;
        saved = errorOf([&] { view->SaveFile(); });
    }
    QCOMPARE(saved, isNew ? QStringLiteral("<no error>") : QStringLiteral("Cannot save file %1: it was not loaded").arg(path));
    QVERIFY(theirs.isAsItWas());
    if (isNew)
        QCOMPARE(contentOf(path), "typed"_ba);
    view->Memo1()->setModified(false);
}

void TestViewFiles::readOnlyFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("a file the user may write") << "mine.txt" << false << false;
    QTest::newRow("a file the user may only read") << "theirs.txt" << false << true;
    QTest::newRow("a new file in a folder the user may write") << "absent.txt" << false << false;
    QTest::newRow("a new file in a folder the user may only read") << "absent.txt" << true << true;
}

// A file the user may not write opens as any other, editable, and says so
// until saving it shows it can be written.
void TestViewFiles::readOnlyFile()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnlyFolder);
    QFETCH(bool, readOnly);
    QVERIFY(letOrdinaryUserIn(dir.path()));
    const QString folder = dir.filePath(QStringLiteral("permissions"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    writeContent(folder + QStringLiteral("/mine.txt"), "mine");
    writeContent(folder + QStringLiteral("/theirs.txt"), "theirs");
    QVERIFY(handToOrdinaryUser(folder) && handToOrdinaryUser(folder + QStringLiteral("/mine.txt")));
    QVERIFY(QFile::setPermissions(folder + QStringLiteral("/theirs.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QString path = folder + QLatin1Char('/') + name;
    auto *view = new TfrmViewForm;
    area->addSubWindow(view)->show();
    QSignalSpy told(view, &TfrmViewForm::placeChanged);
    {
        const ActingAsOrdinaryUser ordinary;
        errorOf([&] { view->LoadFile(path); });
    }
    QCOMPARE(view->isReadOnly(), readOnly);
    QVERIFY(!told.isEmpty());
    typeAtEnd(view, QStringLiteral("+"));
    QVERIFY(view->Memo1()->isModified());

    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(folder + QStringLiteral("/theirs.txt"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(view->SaveFile());
    QVERIFY(!view->isReadOnly());
    view->Memo1()->setModified(false);
}

// The old content of a crash copy comes as unsaved text: the file stays as
// it is until saved, undoing does not make the window look saved, and the
// copy goes once the file is saved.
void TestViewFiles::restoredFromCrashCopy()
{
    const QString path = file(QStringLiteral("restored.txt"), "half new");
    const QString copyPath = file(QStringLiteral(".restored.txt.crash-copy-Ab12Cd"), "old\nlines");
    auto *view = new TfrmViewForm;
    area->addSubWindow(view)->show();

    view->restoreFile(path, CrashCopy{copyPath, 0});

    QCOMPARE(view->FileName(), path);
    QCOMPARE(view->windowTitle(), path);
    QCOMPARE(editorText(view), "old\nlines"_ba);
    QVERIFY(view->Memo1()->isModified());
    view->Memo1()->undo();
    view->Memo1()->redo();
    view->Memo1()->undo();
    QCOMPARE(editorText(view), "old\nlines"_ba);
    QVERIFY(view->Memo1()->isModified());
    QCOMPARE(contentOf(path), "half new"_ba);
    QVERIFY(QFileInfo::exists(copyPath));

    const UnexpectedMessageBox question;
    QVERIFY(view->SaveFile());
    QVERIFY(!question.shown());
    QCOMPARE(contentOf(path), "old\nlines"_ba);
    QVERIFY(!QFileInfo::exists(copyPath));
    view->Memo1()->setModified(false);
}

// A save that fails keeps the copy that the user chose to have removed.
void TestViewFiles::crashCopyRemovedOnlyOnceSaved()
{
    const QString folder = dir.filePath(QStringLiteral("kept-copy"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/bio.dat");
    writeContent(path, "as it is\0\0"_ba);
    const QString copyPath = file(QStringLiteral("kept.crash-copy-Ab12Cd"), "old");
    TfrmViewForm *view = openView(path);
    view->removeWhenSaved(CrashCopy{copyPath, 0});
    QVERIFY(QDir(folder).removeRecursively());

    QCOMPARE(errorOf([&] { view->SaveFile(); }), QStringLiteral("Cannot create file ") + path);
    QVERIFY(QFileInfo::exists(copyPath));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(view->SaveFile());
    QVERIFY(!QFileInfo::exists(copyPath));
    QCOMPARE(contentOf(path), "as it is\0\0"_ba);
}

// A name that is not UTF-8 is the file that is opened and saved, and the
// caption shows it readably; the file whose name reads the same is left as
// it is.
void TestViewFiles::nameNotUtf8()
{
    const QByteArray exact = QFile::encodeName(dir.path()) + "/\xfe.txt";
    const QString lookAlike = dir.filePath(QStringLiteral("\uFFFD.txt"));
    writeExactly(exact, "exact");
    writeContent(lookAlike, "look-alike");

    TfrmViewForm *view = openView(pathFromBytes(exact));
    QCOMPARE(editorText(view), "exact"_ba);
    QCOMPARE(view->windowTitle(), lookAlike);
    typeAtEnd(view, QStringLiteral("!"));
    QVERIFY(view->SaveFile());

    QCOMPARE(contentAt(exact), "exact!"_ba);
    QCOMPARE(contentOf(lookAlike), "look-alike"_ba);
    view->Memo1()->setModified(false);
}

void TestViewFiles::outOfMemoryAtOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain text") << QStringLiteral("huge.txt");
    QTest::newRow("record file") << QStringLiteral("huge/bio.dat");
}

// A file that the memory left does not hold fails to open as any file that
// cannot be read: the window is not loaded, and every other window keeps its
// text.
void TestViewFiles::outOfMemoryAtOpen()
{
    QFETCH(QString, name);
    if (underAddressSanitizer)
        QSKIP("AddressSanitizer maps more than any limit on the address space leaves");
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    writeSparseFile(path, qint64(512) << 20);
    TfrmViewForm *other = openView(file(QStringLiteral("other.txt"), "other"));
    typeAtEnd(other, QStringLiteral("!"));
    auto *view = new TfrmViewForm;
    area->addSubWindow(view)->show();

    QString error;
    {
        const AddressSpaceLimit limit(qint64(128) << 20);
        QVERIFY(limit.lowered());
        error = errorOf([&] { view->LoadFile(path); });
    }

    QCOMPARE(error, QStringLiteral("Not enough memory to open file ") + path);
    QVERIFY(!view->isLoaded());
    QCOMPARE(view->Memo1()->length(), 0);
    QVERIFY(!view->Memo1()->isModified());
    QCOMPARE(editorText(other), "other!"_ba);
    QVERIFY(other->Memo1()->isModified());
    QFile::remove(path);
}

// An edit that the memory left does not hold is refused with a message and
// changes nothing: neither the text nor what undoing gives back.
void TestViewFiles::outOfMemoryInEdits()
{
    if (underAddressSanitizer)
        QSKIP("AddressSanitizer maps more than any limit on the address space leaves");
    QByteArray content;
    for (int line = 0; content.size() < (qsizetype(96) << 20); ++line)
        content += "line " + QByteArray::number(line) + " of a file that fills much of the memory left\r\n";
    TfrmViewForm *view = openView(file(QStringLiteral("large.txt"), content));
    QCOMPARE(view->Memo1()->length(), content.size());
    typeAtEnd(view, QStringLiteral("a"));
    QGuiApplication::clipboard()->setText(QString(1 << 20, QLatin1Char('p')));
    QsciScintilla *memo = view->Memo1();

    QList<SeenBox> refusals(2);
    answerNextMessageBox(&refusals[0], [&](QMessageBox *first) {
        answerNextMessageBox(&refusals[1], [](QMessageBox *second) { pressKey(second, Qt::Key_Return); });
        pressKey(first, Qt::Key_Return);
    });
    view->selectAll();
    {
        const AddressSpaceLimit limit(qint64(48) << 20);
        QVERIFY(limit.lowered());
        QTest::sendKeyEvent(QTest::Press, memo, Qt::Key_Y, QStringLiteral("y"), Qt::NoModifier);
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        view->paste();
    }

    QTRY_VERIFY_WITH_TIMEOUT(refusals[0].shown && refusals[1].shown, windowStepTimeout);
    for (const SeenBox &refusal : std::as_const(refusals)) {
        QCOMPARE(refusal.text, QStringLiteral("Not enough memory to change the text."));
        QCOMPARE(refusal.icon, QMessageBox::Critical);
    }
    QCOMPARE(memo->length(), content.size() + 1);
    QVERIFY(memo->isModified());
    memo->undo();
    QCOMPARE(memo->length(), content.size());
    QVERIFY(!memo->isModified());
    QVERIFY(editorText(view) == content);
}

// Keys that come while the text is read where it lies, as a save reads it,
// make no room for it that would move it.
void TestViewFiles::readOnlyTextStaysWhereItLies()
{
    TfrmViewForm *view = openView(file(QStringLiteral("lying.txt"), QByteArray()));
    QsciScintilla *memo = view->Memo1();
    const QByteArray text(1 << 20, 't');
    memo->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<uintptr_t>(text.size()), text.constData());
    memo->setReadOnly(true);
    const void *lying = memo->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER);

    QTest::sendKeyEvent(QTest::Press, memo, Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);

    QCOMPARE(memo->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER), lying);
    QCOMPARE(memo->length(), text.size());
    memo->setReadOnly(false);
}

QTEST_MAIN(TestViewFiles)
#include "tst_viewfiles.moc"
