// SPDX-License-Identifier: GPL-3.0-or-later
#include "biofile.h"
#include "dialogs.h"
#include "editortext.h"
#include "keptfile.h"
#include "documentloading.h"
#include "savecases.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewareacase.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Another program writes the file: another size, so that the change shows
// even within the clock's resolution.
void changeOnDisk(const QString &path)
{
    writeContent(path, contentOf(path) + "from another program");
}

// Another program that holds the file, as a save of its own would, until
// it is told to change it; then it writes the file, or renames a new one
// over it, and lets go. The child process makes system calls only.
class LockHolder
{
public:
    // Forks: the parent returns at once with the child's id, or with -1 if the fork failed, which
    // holds() then reports as false. The child never leaves this body, as every path it takes ends
    // in _exit().
    LockHolder(const QString &path, bool byNewFile, const QByteArray &content)
    {
        // Both names are built before the fork, because the child of a process that may have other
        // threads must not allocate memory.
        const QByteArray name = QFile::encodeName(path);
        const QByteArray newName = name + ".theirs";
        child = fork();
        if (child != 0)
            return;
        const int file = open(name.constData(), O_RDWR | O_CLOEXEC);
        // The lock covers the file that was opened, not its name. Without O_CREAT a missing file
        // makes the child end with 1 instead of creating one.
        if (file < 0 || flock(file, LOCK_EX) != 0)
            _exit(1);
        // Sent only once the lock is held, so a save that the parent starts after holds() is sure
        // to find the file taken.
        locked.send('l');
        if (go.wait() != 'g')
            _exit(2);
        bool written = false;
        // The two ways differ in what the lock is worth afterwards. A rename puts another file
        // under the name while the lock stays on the old one, so whoever waited for it then holds
        // a file that the name no longer leads to. Writing over keeps the same file, and any
        // second name of it shows the change too.
        if (byNewFile) {
            const int replacement = open(newName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // A short write counts as a failure. The rename comes last, so the name leads either
            // to the old content or to the whole new one, never to a part.
            written = replacement >= 0 && write(replacement, content.constData(), size_t(content.size())) == content.size() &&
                      close(replacement) == 0 && rename(newName.constData(), name.constData()) == 0;
        } else {
            // The file is cut to the new size after the write, so that shorter content would leave
            // no tail of the old.
            written = pwrite(file, content.constData(), size_t(content.size()), 0) == content.size() &&
                      ftruncate(file, content.size()) == 0;
        }
        // _exit() runs no exit handlers or static destructors, which belong to the parent's copy
        // of the test program. The lock goes with the process, as its descriptor is closed, so the
        // change is complete before anybody else gets the file.
        _exit(written ? 0 : 3);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    // A test that fails early returns while the child still waits for its signal. The child is
    // then killed and waited for, so that neither a lock nor a zombie process is left for the next
    // row.
    ~LockHolder()
    {
        // Once the child has been waited for, its id may belong to another process, so it must not
        // be signalled again.
        if (child > 0 && !ended)
            kill(child, SIGKILL);
        exitStatus();
    }

    // Waits for the child's byte, so the caller goes on only when the lock is taken. It is to be
    // checked before the save under test starts.
    bool holds() const { return child > 0 && locked.wait() == 'l'; }
    void changeAndLetGo() const { go.send('g'); }
    // 0 once it changed the file and ended.
    int exitStatus()
    {
        // A status of -1 does not read as a normal exit. A second call, a failed fork and a child
        // ended by a signal therefore all give -1, and only the first successful wait gives the
        // child's own code.
        int status = -1;
        if (child > 0 && !ended && waitpid(child, &status, 0) == child)
            ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Made before the constructor's body runs, and so before the fork: both processes share them.
    // One carries the child's word that it has the lock, the other the parent's word to go on.
    const Signal locked, go;
    pid_t child = -1;
    bool ended = false;
};

} // namespace

// Tests a document window inside an MDI area: loading, editing, saving and closing, with the
// message boxes and errors on the way. QtTest calls init() and cleanup() around every data row, so
// each row opens its own windows, while the files lie in the folder "dir" of the base class. Boxes
// run their own event loop inside close() or SaveFile(), so a test arranges the answer before it
// makes the call.
class TestViewWindow : public QObject, private ViewAreaCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordFileByName_data();
    void recordFileByName();
    void storedSettings();
    void recordFileThroughView();
    void linesRoundTrip_data();
    void linesRoundTrip();
    void plainText_data();
    void plainText();
    void typedBytes_data();
    void typedBytes();
    void tabIsNotTyped();
    void closeQuestion_data();
    void closeQuestion();
    void noQuestionWhenUnmodified();
    void stillAskedAfterSave();
    void failedSaveAfterYesKeepsWindow();
    void failedLoad();
    void createFailure();
    void capacity_data();
    void capacity();
    void windowsAreIndependent();
    void clipboardCommands();
    void notLoadedWindowNeverWrites_data();
    void notLoadedWindowNeverWrites();
    void missingFileIsCreated();
    void changedOnDisk_data();
    void changedOnDisk();
    void changedWhileWaitingForTheFile_data();
    void changedWhileWaitingForTheFile();
    void ownSaveIsNoChange();
    void deletedFileIsWrittenAgain();
    void declinedOverwriteKeepsWindowOpen();
    void cancelledLoad_data();
    void cancelledLoad();
    void saveTellsProgressOfFixedText_data();
    void saveTellsProgressOfFixedText();
};

void TestViewWindow::init()
{
    openArea();
}

void TestViewWindow::cleanup()
{
    closeArea();
}

void TestViewWindow::recordFileByName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("record");
    QTest::newRow("BIO.DAT") << "BIO.DAT" << true;
    QTest::newRow("Bio.Dat") << "Bio.Dat" << true;
    QTest::newRow("folder") << "/games/bio.dat" << true;
    // Only a slash separates folders here. A colon or a backslash is part of the name, so these
    // two names are not "bio.dat".
    QTest::newRow("colon in the name") << "a:bio.dat" << false;
    QTest::newRow("backslash in the name") << "x\\bio.dat" << false;
    QTest::newRow("backup") << "bio.dat.bak" << false;
    QTest::newRow("prefix") << "mybio.dat" << false;
    QTest::newRow("other extension") << "bio.txt" << false;
    QTest::newRow("folder named bio.dat") << "/bio.dat/notes" << false;
}

void TestViewWindow::recordFileByName()
{
    QFETCH(QString, path);
    QFETCH(bool, record);
    QCOMPARE(isRecordFile(path), record);

    // The content does not decide: a record file under another name is text.
    const QString folder = dir.filePath(QStringLiteral("byname"));
    QDir().mkpath(folder);
    // Only the last part of the path is used on disk, as folders such as "/games" are not there:
    // "/bio.dat/notes" becomes a file "notes", which is text.
    const QString name = path.section(QLatin1Char('/'), -1);
    const QString real = folder + QLatin1Char('/') + name;
    writeContent(real, "A\0B\0\0"_ba);
    TfrmViewForm *view = openView(real);
    // In a record file a 0 byte ends each line and one more closes the file, so these five bytes
    // are the lines "A" and "B", shown with CR LF. Under any other name the same five bytes are
    // shown as they are.
    QCOMPARE(editorText(view), record ? "A\r\nB\r\n"_ba : "A\0B\0\0"_ba);
}

void TestViewWindow::storedSettings()
{
    TfrmViewForm view;
    QCOMPARE(view.windowTitle(), QStringLiteral("frmViewForm"));
    QCOMPARE(view.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(view.font().pixelSize(), 11);
    QCOMPARE(view.Memo1()->objectName(), QStringLiteral("Memo1"));
    QCOMPARE(view.Memo1()->wrapMode(), QsciScintilla::WrapNone);
    // Until a file is loaded, the editor holds what a new plain file holds.
    QCOMPARE(view.Memo1()->eolMode(), QsciScintilla::EolUnix);
    QVERIFY(view.Memo1()->isUtf8());
    QCOMPARE(view.Memo1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(view.Memo1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // No width can be negative, so a sum of 0 means that none of the three margins is shown.
    QCOMPARE(view.Memo1()->marginWidth(0) + view.Memo1()->marginWidth(1) + view.Memo1()->marginWidth(2), 0);
}

void TestViewWindow::recordFileThroughView()
{
    // Three records and the closing 0 byte: "Gorm", then the four characters "<10>" followed by
    // the bytes 10 and 255, then an empty one.
    const QByteArray original = "Gorm\0<10>\x0a\xff\0\0\0"_ba;
    const QString path = file(QStringLiteral("bio.dat"), original);
    TfrmViewForm *view = openView(path);
    QCOMPARE(view->FileName(), path);
    QCOMPARE(view->windowTitle(), path);
    // A byte that cannot be shown is written as its number in angle brackets, so a real "<" must
    // be written as "<60>". That keeps the characters "<10>", shown as "<60>10>", apart from the
    // byte 10, shown as "<10>".
    QCOMPARE(view->lines(), (QByteArrayList{"Gorm", "<60>10><10><255>", ""}));
    QVERIFY(!view->Memo1()->isModified());

    view->SaveFile();
    QCOMPARE(contentOf(path), original);

    // The text ends with a line break, so this starts a fourth line. On saving, "<9>" becomes the
    // single byte 9.
    typeAtEnd(view, QStringLiteral("<9>x"));
    const QByteArray longLine(10000, 'L');
    view->Memo1()->append(QString::fromLatin1("\r\n" + longLine));
    view->SaveFile();
    // The first of the last two 0 bytes ends the long line, which has no line break in the editor,
    // and the second closes the file.
    QCOMPARE(contentOf(path), "Gorm\0<10>\x0a\xff\0\0\x09x\0"_ba + longLine + QByteArray(2, '\0'));
    // Saved, and still edited since it was loaded.
    QVERIFY(!view->hasUnsavedChanges());
    QVERIFY(view->isModified());
}

void TestViewWindow::linesRoundTrip_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    // No lines, one empty line and two empty lines look much alike in an editor, yet each must
    // come back as the same list and the same bytes.
    QTest::newRow("none") << QByteArrayList();
    QTest::newRow("one empty") << QByteArrayList{""};
    QTest::newRow("two empty") << QByteArrayList{"", ""};
    QTest::newRow("empty last") << QByteArrayList{"a", ""};
    QTest::newRow("several") << QByteArrayList{"first", "", "third <1>"};
}

void TestViewWindow::linesRoundTrip()
{
    QFETCH(QByteArrayList, lines);
    const QString path = dir.filePath(QStringLiteral("bio.dat"));
    // The program's own writer makes the file, so this checks that the window reads and writes the
    // same format as WriteBioLines().
    WriteBioLines(path, lines);
    const QByteArray written = contentOf(path);
    TfrmViewForm *view = openView(path);
    QCOMPARE(view->lines(), lines);
    view->SaveFile();
    QCOMPARE(contentOf(path), written);
}

void TestViewWindow::plainText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("LF") << "one\ntwo\n"_ba << QByteArrayList{"one", "two"};
    QTest::newRow("CR") << "one\rtwo\r"_ba << QByteArrayList{"one", "two"};
    QTest::newRow("CR LF") << "one\r\ntwo\r\n"_ba << QByteArrayList{"one", "two"};
    // LF ends "a", the CR after it ends an empty line, the next CR ends "b", and CR LF together
    // end one more empty line before "c". Reading LF CR as one break, or CR CR LF as three, would
    // give another list.
    QTest::newRow("mixed") << "a\n\rb\r\r\nc"_ba << QByteArrayList{"a", "", "b", "", "c"};
    QTest::newRow("no final break") << "last"_ba << QByteArrayList{"last"};
    // An empty file has no lines at all, not one empty line. In the same way a final line break in
    // the rows above adds no empty line after it.
    QTest::newRow("empty") << QByteArray() << QByteArrayList();
    // In plain text a 0 byte is an ordinary character of its line and ends nothing, so the second
    // line here is a single 0 byte.
    QTest::newRow("0 and 8-bit bytes")
        << "a\0b\x80\xff\n\0"_ba << QByteArrayList{"a\0b\x80\xff"_ba, QByteArray(1, '\0')};
    QTest::newRow("UTF-8") << "Caf\xc3\xa9\r\n\xe2\x9c\x93"_ba
                           << QByteArrayList{"Caf\xc3\xa9", "\xe2\x9c\x93"};
}

// Lines never hold their line breaks, whichever they are, and a file saved
// untouched is the file.
void TestViewWindow::plainText()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArrayList, lines);
    const QString path = file(QStringLiteral("notes.txt"), content);
    TfrmViewForm *view = openView(path);
    QCOMPARE(view->lines(), lines);
    view->SaveFile();
    QCOMPARE(contentOf(path), content);
}

void TestViewWindow::typedBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    // An empty file is UTF-8, a file with a byte that UTF-8 has not 8-bit.
    QTest::newRow("ASCII") << QByteArray() << QStringLiteral("Ab<") << "Ab<"_ba;
    QTest::newRow("Latin-1 into UTF-8") << QByteArray() << QStringLiteral("é") << "\xc3\xa9"_ba;
    QTest::newRow("euro into UTF-8") << QByteArray() << QStringLiteral("€") << "\xe2\x82\xac"_ba;
    // The byte 0xFF occurs nowhere in UTF-8, so this one byte makes the file 8-bit, and the typed
    // letter is stored as one byte instead of two.
    QTest::newRow("Latin-1 into 8-bit") << "\xff"_ba << QStringLiteral("é") << "\xff\xe9"_ba;
    // Windows-1252 has the euro sign at 0x80. The literal is split because a hex escape takes in
    // all hex digits that follow it, and "a" and "b" are such digits.
    QTest::newRow("euro into 8-bit") << "\xff"_ba << QStringLiteral("a€b") << "\xff" "a\x80" "b"_ba;
    // Only the check mark is dropped; the letters typed around it are stored.
    QTest::newRow("check mark into 8-bit") << "\xff"_ba << QStringLiteral("a✓b") << "\xff" "ab"_ba;
}

// An 8-bit file is Windows-1252: a character that it has no byte for is not
// stored at all.
void TestViewWindow::typedBytes()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    const QString path = file(QStringLiteral("typed.txt"), content);
    TfrmViewForm *view = openView(path);
    typeAtEnd(view, typed);
    view->SaveFile();
    QCOMPARE(contentOf(path), bytes);
}

void TestViewWindow::tabIsNotTyped()
{
    TfrmViewForm *view = openView(file(QStringLiteral("tab.txt"), "x"));
    typeAtEnd(view, QString());
    // Neither key may reach the text: Tab adds no tab character or indent, and Shift+Tab takes
    // nothing away.
    QTest::keyClick(view->Memo1(), Qt::Key_Tab);
    QTest::keyClick(view->Memo1(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(editorText(view), "x"_ba);
}

void TestViewWindow::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    // Enter stands for Yes, so saving is the default here. Escape stands for No: it closes the
    // window without saving and does not keep it open.
    QTest::newRow("Yes by Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("No") << int(Qt::Key_N) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

void TestViewWindow::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    const QString path = file(QStringLiteral("bio.dat"), "old\0\0"_ba);
    // A closed window deletes itself, perhaps only when the event loop runs again. The guarded
    // pointer turns null then, which is why the test waits for that after close().
    QPointer<TfrmViewForm> view = openView(path);
    QPointer<TfrmViewForm> other = openView(file(QStringLiteral("other.txt"), "x"));
    typeAtEnd(view, QStringLiteral("!"));
    // The other window is put in front first, so that askedInFront can only become true if closing
    // brings the changed window forward before the question.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(other->parentWidget()));
    QCOMPARE(area->activeSubWindow(), other->parentWidget());

    SeenBox seen;
    // The window is gone once the question is answered: which one was in
    // front is seen while it is asked.
    bool askedInFront = false;
    answerNextMessageBox(&seen, [&](QMessageBox *box) {
        askedInFront = area->currentSubWindow() && area->currentSubWindow()->widget() == view.data();
        if (answer == Qt::Key_N)
            clickButton(box, QStringLiteral("&No"));
        else
            pressKey(box, Qt::Key(answer));
    });
    view->parentWidget()->close();
    QTRY_VERIFY(view.isNull());

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Confirm"));
    QCOMPARE(seen.text, QStringLiteral("'%1' has been changed.\r\nDo you wish to save it?").arg(path));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QVERIFY(askedInFront);
    // The typed "!" comes after the line break that follows "old", so it is saved as a record of
    // its own.
    QCOMPARE(contentOf(path), saved ? "old\0!\0\0"_ba : "old\0\0"_ba);
    QVERIFY(!other.isNull());
}

void TestViewWindow::noQuestionWhenUnmodified()
{
    QPointer<TfrmViewForm> view = openView(file(QStringLiteral("quiet.txt"), "x"));
    QVERIFY(view->parentWidget()->close());
    QTRY_VERIFY(view.isNull());
    QVERIFY(area->subWindowList().isEmpty());
}

void TestViewWindow::stillAskedAfterSave()
{
    QPointer<TfrmViewForm> view = openView(file(QStringLiteral("again.txt"), "x"));
    typeAtEnd(view, QStringLiteral("y"));
    // SaveFile() takes away the unsaved changes but not the modified flag, and closing asks by
    // that flag: the question comes although the disk already holds the text.
    view->SaveFile();
    SeenBox seen;
    answerNextMessageBox(&seen, [](QMessageBox *box) { pressKey(box, Qt::Key_Escape); });
    view->parentWidget()->close();
    QVERIFY(seen.shown);
    QTRY_VERIFY(view.isNull());
}

void TestViewWindow::failedSaveAfterYesKeepsWindow()
{
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/notes.txt");
    writeContent(path, "text");
    QPointer<TfrmViewForm> view = openView(path);
    typeAtEnd(view, QStringLiteral("!"));
    // Without its folder the file cannot be created again, so the save that follows Yes must fail.
    QVERIFY(QDir(folder).removeRecursively());

    SeenBox question, error;
    answerNextMessageBox(&question, [&](QMessageBox *box) {
        // The answer to the error box is arranged before Yes is given, because the save, and with
        // it the second box, runs inside the same close() call.
        answerNextMessageBox(&error, [](QMessageBox *errorBox) { pressKey(errorBox, Qt::Key_Return); });
        pressKey(box, Qt::Key_Return);
    });
    // A failed save makes the window refuse to close, since the text would otherwise be lost.
    QVERIFY(!view->parentWidget()->close());

    QVERIFY(question.shown);
    QVERIFY(error.shown);
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text, QStringLiteral("Cannot create file %1.").arg(path));
    QVERIFY(!view.isNull());
    QVERIFY(view->isVisible());
    QCOMPARE(editorText(view), "text!"_ba);
    QVERIFY(view->Memo1()->isModified());
}

void TestViewWindow::failedLoad()
{
    const QString path = dir.filePath(QStringLiteral("missing/bio.dat"));
    // Built by hand, because the load itself is under test and is expected to fail. The area's
    // subwindow becomes the parent of the view and deletes it.
    auto *view = new TfrmViewForm;
    area->addSubWindow(view)->show();
    QCOMPARE(errorOf([&] { view->LoadFile(path); }), QStringLiteral("Cannot open file ") + path);
    // The title names the file even though the load failed.
    QCOMPARE(view->windowTitle(), path);
    QCOMPARE(view->Memo1()->length(), 0);
    QVERIFY(!view->Memo1()->isModified());

    // A second load that fails empties what the first one showed.
    const QString text = file(QStringLiteral("shown.txt"), "shown");
    view->LoadFile(text);
    QFile::remove(text);
    QCOMPARE(errorOf([&] { view->LoadFile(text); }), QStringLiteral("Cannot open file ") + text);
    QCOMPARE(view->Memo1()->length(), 0);
    QVERIFY(!view->Memo1()->isModified());
}

void TestViewWindow::createFailure()
{
    // Both kinds of file must fail with the same message. Each round removes the folder again,
    // which the next one needs, as mkdir() fails for a folder that exists.
    for (const QString &name : {QStringLiteral("bio.dat"), QStringLiteral("notes.txt")}) {
        const QString folder = dir.filePath(QStringLiteral("vanishing"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QLatin1Char('/') + name;
        writeContent(path, "x\0\0"_ba);
        TfrmViewForm *view = openView(path);
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(errorOf([&] { view->SaveFile(); }), QStringLiteral("Cannot create file ") + path);
    }
}

void TestViewWindow::capacity_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("record file") << QStringLiteral("bio.dat");
    QTest::newRow("plain text") << QStringLiteral("huge.txt");
}

void TestViewWindow::capacity()
{
    QFETCH(QString, name);
    const QString path = dir.filePath(name);
    // 2^31 bytes, one more than the largest int. The cast comes before the shift, which would
    // overflow in an int.
    writeSparseFile(path, qint64(1) << 31);

    // The window already shows a text, so the checks below also prove that a refused load empties
    // it.
    TfrmViewForm *view = openView(file(QStringLiteral("before.txt"), "before"));
    QCOMPARE(errorOf([&] { view->LoadFile(path); }), QStringLiteral("Text exceeds memo capacity"));
    QCOMPARE(view->Memo1()->length(), 0);
    QVERIFY(!view->Memo1()->isModified());
    QFile::remove(path);
}

void TestViewWindow::windowsAreIndependent()
{
    const QString path = file(QStringLiteral("bio.dat"), "same\0\0"_ba);
    TfrmViewForm *first = openView(path);
    TfrmViewForm *second = openView(path);
    typeAtEnd(first, QStringLiteral("1"));
    QCOMPARE(editorText(second), "same\r\n"_ba);
    QVERIFY(!second->Memo1()->isModified());

    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(20);
    font.setItalic(true);
    // The font and the text colour are set on the window and must reach its own editor, while the
    // editor of the second window keeps both.
    first->setFont(font);
    QPalette palette = first->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    first->setPalette(palette);

    QCOMPARE(first->Memo1()->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(first->Memo1()->font().italic());
    QCOMPARE(first->Memo1()->color(), QColor(Qt::red));
    QCOMPARE(second->Memo1()->font().family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(second->Memo1()->color() != QColor(Qt::red));
    // Asks for the font in real use, as the requested size alone would not show what the text is
    // drawn with.
    QCOMPARE(QFontInfo(second->Memo1()->font()).pixelSize(), 11);
}

void TestViewWindow::clipboardCommands()
{
    // The byte 0xE9 at the end of a text is not valid UTF-8, so this file is taken as 8-bit.
    TfrmViewForm *source = openView(file(QStringLiteral("source.txt"), "copied\xe9"));
    TfrmViewForm *target = openView(file(QStringLiteral("target.txt"), QByteArray()));
    source->selectAll();
    source->copy();
    target->paste();
    target->paste();
    // From an 8-bit file into an empty one, which is UTF-8.
    QCOMPARE(editorText(target), "copied\xc3\xa9" "copied\xc3\xa9"_ba);
    target->selectAll();
    target->cut();
    QCOMPARE(editorText(target), QByteArray());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copiedécopiedé"));
}

void TestViewWindow::notLoadedWindowNeverWrites_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("reason");

    // QtTest runs this function once, before init() is called for the first row, so the files are
    // made here for all rows and no window is needed.
    const QString tooLarge = dir.filePath(QStringLiteral("large/bio.dat"));
    QDir().mkpath(QFileInfo(tooLarge).path());
    writeSparseFile(tooLarge, qint64(1) << 31);
    QTest::newRow("too large") << tooLarge << QStringLiteral("Text exceeds memo capacity")
                               << QStringLiteral("the file is larger than 2 GB");
    // Opening a FIFO to read normally waits until somebody opens it to write. Nobody does here, so
    // the load must refuse it without such a wait.
    const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("FIFO") << fifo << QStringLiteral("Cannot open file ") + fifo << QStringLiteral("not a regular file");
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    QDir().mkpath(folder);
    QTest::newRow("folder") << folder << QStringLiteral("Cannot open file ") + folder
                            << QStringLiteral("not a regular file");
}

// A window whose file is there but could not be read stays empty, takes no
// typing, saves nothing over the file and asks nothing when closed; it
// knows why.
void TestViewWindow::notLoadedWindowNeverWrites()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    QFETCH(QString, reason);
    // Taken before the load, so that a change made by the load, the typing, the save or the
    // closing would show.
    const KeptFile kept(path);
    auto *view = new TfrmViewForm;
    QPointer<QMdiSubWindow> window = area->addSubWindow(view);
    window->show();
    QCOMPARE(errorOf([&] { view->LoadFile(path); }), error);
    QVERIFY(!view->isLoaded());
    QCOMPARE(view->notLoadedReason(), reason);

    typeAtEnd(view, QStringLiteral("typed"));
    QCOMPARE(view->Memo1()->length(), 0);
    QVERIFY(!view->Memo1()->isModified());
    QCOMPARE(errorOf([&] { view->SaveFile(); }), QStringLiteral("Cannot save file %1: it was not loaded").arg(path));
    QVERIFY(kept.isAsItWas());

    const UnexpectedMessageBox question;
    QVERIFY(window->close());
    QVERIFY(!question.shown());
}

void TestViewWindow::missingFileIsCreated()
{
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    TfrmViewForm *view = openView(path);
    // A file that is not there opens as an empty, loaded one, so saving may create it. This
    // differs from a file that exists but could not be read, which is never saved over.
    QVERIFY(view->isLoaded());
    typeAtEnd(view, QStringLiteral("begun"));
    QVERIFY(view->SaveFile());
    QCOMPARE(contentOf(path), "begun"_ba);
}

void TestViewWindow::changedOnDisk_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("Yes") << int(Qt::Key_Y) << true;
    QTest::newRow("No") << int(Qt::Key_N) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    // Enter means No here, unlike in the question on closing: overwriting needs a deliberate Yes.
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
}

// What another program wrote is overwritten only if the user says so.
void TestViewWindow::changedOnDisk()
{
    QFETCH(int, key);
    QFETCH(bool, overwritten);
    const QString path = file(QStringLiteral("bio.dat"), "mine\0\0"_ba);
    TfrmViewForm *view = openView(path);
    typeAtEnd(view, QStringLiteral("!"));
    // Changed after the load and before the save, so the file no longer matches what the window
    // read.
    changeOnDisk(path);
    const KeptFile theirs(path);

    SeenBox seen;
    answerNextMessageBox(&seen, [key](QMessageBox *box) { pressKey(box, Qt::Key(key)); });
    // SaveFile() returns false when the user declines, and the calling code can tell from this
    // that the text is not on disk.
    QCOMPARE(view->SaveFile(), overwritten);

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Confirm"));
    QCOMPARE(seen.text,
             QStringLiteral("'%1' has been changed on disk since it was opened.\r\nDo you wish to overwrite it?").arg(path));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    if (overwritten)
        QCOMPARE(contentOf(path), "mine\0!\0\0"_ba);
    else
        QVERIFY(theirs.isAsItWas());
    // The modified flag stays in either case; only the unsaved changes depend on the answer. The
    // text in the editor is the user's own both times, and the other program's content is not
    // loaded.
    QVERIFY(view->isModified());
    QCOMPARE(view->hasUnsavedChanges(), !overwritten);
    QCOMPARE(editorText(view), "mine\r\n!"_ba);
}

void TestViewWindow::changedWhileWaitingForTheFile_data()
{
    QTest::addColumn<bool>("byNewFile");
    QTest::addColumn<bool>("twoNames");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("overwritten");
    // The rows are told apart by their wording: "a new" at the start means a rename, "names" at
    // the end means a second hard link. Rewording one changes what it tests.
    for (const char *how : {"written over", "a new file renamed over it", "written over, two names"}) {
        const bool byNewFile = QByteArray(how).startsWith("a new");
        const bool twoNames = QByteArray(how).endsWith("names");
        QTest::addRow("%s, Yes", how) << byNewFile << twoNames << int(Qt::Key_Y) << true;
        QTest::addRow("%s, No", how) << byNewFile << twoNames << int(Qt::Key_N) << false;
    }
}

// Another program holds the file when the save begins, and changes it only
// after the save found it unchanged, while the save waits for it: the save
// asks the same question once it holds the file, and what the user answers
// is what is on disk.
void TestViewWindow::changedWhileWaitingForTheFile()
{
    QFETCH(bool, byNewFile);
    QFETCH(bool, twoNames);
    QFETCH(int, key);
    QFETCH(bool, overwritten);
    const QString path = file(QStringLiteral("waited.txt"), "mine"_ba);
    const QString otherName = dir.filePath(QStringLiteral("waited twin.txt"));
    // The rows share the folder, and link() fails if the second name is still there from an
    // earlier row.
    QFile::remove(otherName);
    if (twoNames)
        QCOMPARE(link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
    TfrmViewForm *view = openView(path);
    typeAtEnd(view, QStringLiteral("!"));
    const QByteArray theirs = "theirs, and longer"_ba;
    // Started only after the window has loaded the file, so that the lock stands in the way of the
    // save alone.
    LockHolder other(path, byNewFile, theirs);
    QVERIFY(other.holds());
    bool told = false;
    connect(view, &TfrmViewForm::operationStarted, this, [&] {
        // exchange() returns the old value, so the other program is released at the first signal
        // only, even if more operations start during the save.
        if (!std::exchange(told, true))
            other.changeAndLetGo();
    });

    SeenBox seen;
    answerNextMessageBox(&seen, [key](QMessageBox *box) { pressKey(box, Qt::Key(key)); });
    const bool saved = view->SaveFile();

    QVERIFY(told);
    // Proves that the other program really changed the file. Without this a failed write there
    // could pass for a save that had nothing to ask about.
    QCOMPARE(other.exitStatus(), 0);
    QVERIFY(seen.shown);
    QCOMPARE(seen.text,
             QStringLiteral("'%1' has been changed on disk since it was opened.\r\nDo you wish to overwrite it?").arg(path));
    QCOMPARE(saved, overwritten);
    QCOMPARE(contentOf(path), overwritten ? "mine!"_ba : theirs);
    QCOMPARE(view->hasUnsavedChanges(), !overwritten);
    // Both names must still lead to the same content, so a save over a file with two names may not
    // put a new file under one of them. After No both read the other program's text, after Yes
    // both read "mine!".
    if (twoNames)
        QCOMPARE(contentOf(otherName), contentOf(path));

    const UnexpectedMessageBox noSecondQuestion;
    // After an overwrite the window must know the file as it now is, so the next save asks
    // nothing. After No the file still differs from what was loaded, so this is not tried.
    if (overwritten) {
        typeAtEnd(view, QStringLiteral("?"));
        QVERIFY(view->SaveFile());
        QVERIFY(!noSecondQuestion.shown());
    }
}

void TestViewWindow::ownSaveIsNoChange()
{
    const QString path = file(QStringLiteral("own.txt"), "own");
    TfrmViewForm *view = openView(path);
    const UnexpectedMessageBox question;
    // The second save is the one that counts: by then the file differs from the one loaded, but
    // only through the window's own first save.
    for (const char *typed : {"1", "2"}) {
        typeAtEnd(view, QLatin1String(typed));
        QVERIFY(view->SaveFile());
    }
    QVERIFY(!question.shown());
    QCOMPARE(contentOf(path), "own12"_ba);
}

void TestViewWindow::deletedFileIsWrittenAgain()
{
    const QString path = file(QStringLiteral("deleted.txt"), "text");
    TfrmViewForm *view = openView(path);
    QVERIFY(QFile::remove(path));
    const UnexpectedMessageBox question;
    // With the file gone there is nothing of another program's to overwrite, so no question comes.
    // The file is written although nothing was typed.
    QVERIFY(view->SaveFile());
    QVERIFY(!question.shown());
    QCOMPARE(contentOf(path), "text"_ba);
}

// Yes to saving, then No to overwriting another program's change: the
// window stays open with its text.
void TestViewWindow::declinedOverwriteKeepsWindowOpen()
{
    const QString path = file(QStringLiteral("kept.txt"), "kept");
    QPointer<TfrmViewForm> view = openView(path);
    typeAtEnd(view, QStringLiteral("!"));
    changeOnDisk(path);
    const KeptFile theirs(path);

    SeenBox save, overwrite;
    answerNextMessageBox(&save, [&](QMessageBox *box) {
        // The second question comes up while the first close() still runs, so its answer is
        // arranged before Yes is given to the first.
        answerNextMessageBox(&overwrite, [](QMessageBox *second) { pressKey(second, Qt::Key_Escape); });
        pressKey(box, Qt::Key_Return);
    });
    QVERIFY(!view->parentWidget()->close());
    QVERIFY(save.shown && overwrite.shown);
    QVERIFY(!view.isNull());
    QVERIFY(theirs.isAsItWas());
    QCOMPARE(editorText(view), "kept!"_ba);
}

void TestViewWindow::cancelledLoad_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("cancelled") << false;
    QTest::newRow("window closed") << true;
}

// A load cancelled through its progress, or by closing its window, leaves
// the window open as a load that failed: empty, read-only and never saved
// over the file. It is cancelled at the piece where it was asked to be, not
// by a clock.
void TestViewWindow::cancelledLoad()
{
    QFETCH(bool, byClosing);
    QByteArray content;
    // Gives 248,890 bytes in 20,000 records, enough for the progress to be reported in many steps
    // past the middle.
    for (int i = 0; i < 20000; ++i)
        content += "record " + QByteArray::number(i) + '\0';
    const QString path = file(QStringLiteral("bio.dat"), content);
    const KeptFile kept(path);

    auto *view = new TfrmViewForm;
    QPointer<QMdiSubWindow> window = area->addSubWindow(view);
    window->show();
    QList<int> reported;
    bool asked = false;
    bool closed = false;
    connect(view, &TfrmViewForm::operationProgress, view, [&](int percent) {
        reported.append(percent);
        // Waits until half is done, and asks once only: reports that may still come must not
        // cancel or close again.
        if (percent < 50 || asked)
            return;
        asked = true;
        if (byClosing)
            closed = window->close();
        else
            view->cancelLoad();
    });
    QSignalSpy operations(view, &TfrmViewForm::operationFinished);
    view->LoadFile(path, LoadOptions{4096});

    QVERIFY(!reported.isEmpty());
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    // The last report shows that the load stopped on the way: it got to the request at 50 or more
    // but never to 100.
    QVERIFY(reported.last() >= 50 && reported.last() < 100);
    // A cancelled load also tells that it has finished, and does so exactly once.
    QCOMPARE(operations.size(), 1);
    QVERIFY(!closed);
    QVERIFY(window && window->isVisible());
    QVERIFY(!view->isLoaded());
    QCOMPARE(view->notLoadedReason(), QStringLiteral("cancelled"));
    QCOMPARE(view->Memo1()->length(), 0);
    QVERIFY(view->Memo1()->isReadOnly());
    QCOMPARE(errorOf([&] { view->SaveFile(); }), QStringLiteral("Cannot save file %1: it was not loaded").arg(path));
    QVERIFY(kept.isAsItWas());
}

void TestViewWindow::saveTellsProgressOfFixedText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("savedLine");
    // Only a record file turns "<9>" into the byte 9, here followed by the 0 byte that ends the
    // record. In plain text the three characters are saved as they stand.
    QTest::newRow("record file") << "progress/bio.dat" << "a record <9>"_ba << "a record \t"_ba + '\0';
    QTest::newRow("plain text") << "progress.txt" << "a line <9>"_ba << "a line <9>\r\n"_ba;
}

// A save tells its progress from the pieces it writes, to 100; while it
// runs, its text takes no typing and its window does not close. Saving
// takes away the unsaved changes, not the modified flag.
void TestViewWindow::saveTellsProgressOfFixedText()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, savedLine);
    QDir().mkpath(dir.filePath(QStringLiteral("progress")));
    const QString path = dir.filePath(name);
    TfrmViewForm *view = openView(path);
    // About 3 MB of text: 262,144 lines of 12 characters for the record file and 314,572 lines of
    // 10 for the plain one, so that the save reports several times.
    const int lines = (3 << 20) / int(line.size());
    view->Memo1()->append(QString::fromLatin1((line + "\r\n").repeated(lines)));
    QVERIFY(view->hasUnsavedChanges());

    QList<int> reported;
    // Starts as true, so that the test fails if no progress is ever reported and the attempt to
    // close is never made.
    bool closed = true;
    connect(view, &TfrmViewForm::operationProgress, view, [&](int percent) {
        // Done at the first report, while most of the text is still to be written. Typing that got
        // through would show in the saved file, which is compared byte for byte below.
        if (reported.isEmpty()) {
            typeAtEnd(view, QStringLiteral("typed"));
            closed = view->parentWidget()->close();
        }
        reported.append(percent);
    });
    QVERIFY(view->SaveFile());

    QVERIFY(reported.size() >= 3);
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QCOMPARE(reported.last(), 100);
    QVERIFY(!closed);
    QVERIFY(view->isVisible());
    // The text is fixed only while the save runs, and typing must be possible again afterwards.
    QVERIFY(!view->Memo1()->isReadOnly());
    // A record file has one more 0 byte after its last record; a plain file ends with its last
    // line.
    const QByteArray closing = isRecordFile(path) ? QByteArray(1, '\0') : QByteArray();
    const QByteArray saved = savedLine.repeated(lines) + closing;
    QCOMPARE(contentOf(path), saved);
    QVERIFY(!view->hasUnsavedChanges());
    QVERIFY(view->isModified());
}

QTEST_MAIN(TestViewWindow)
#include "tst_viewchld.moc"
