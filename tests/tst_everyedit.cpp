// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editoraccess.h"
#include "editortext.h"
#include "filedrag.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

// Every way of changing the text is an edit as the user sees it: the status
// bar says "Modified", closing the window or the program asks, and saving
// writes the change. What changes nothing asks nothing.

using namespace Qt::Literals::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// Keys as a test names them ("Ctrl+End", "Shift+Right"), pressed on whatever
// has the focus.
void pressKeys(const QString &keys)
{
    for (const QString &name : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QKeyCombination combination = QKeySequence(name)[0];
        QTest::keyClick(QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
    }
}

// Text dropped from another program where a point of the editor shows.
void dropText(QsciScintilla *editor, long position, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at(int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, position)) + 1,
                    int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, position)) + 2);
    dragAndDrop(editor->viewport(), at, data, Qt::CopyAction);
}

void paint(QsciScintilla *editor)
{
    editor->viewport()->repaint();
    QApplication::processEvents();
}

QByteArray textOfLine(QsciScintilla *editor, long line)
{
    return textRange(editor, editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line),
                     editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line));
}

// The lines in view, as the editor shows them.
std::pair<long, long> linesInView(QsciScintilla *editor)
{
    const long first = editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    return {first, first + editor->SendScintilla(Sci::SCI_LINESONSCREEN) - 1};
}

QByteArray recordFile(const QByteArrayList &records)
{
    QByteArray bytes;
    for (const QByteArray &record : records)
        bytes += record + '\0';
    return bytes + '\0';
}

} // namespace

class TestEveryEdit : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyEditAsks_data();
    void everyEditAsks();
    void saveAllWritesReplaceAll();
    void escapesStayMarkedAfterBulkEdits_data();
    void escapesStayMarkedAfterBulkEdits();

private:
    QToolBar *findBar() const { return window->findChild<QToolBar *>(QStringLiteral("findBar")); }
    template <typename Widget>
    Widget *barPart(const char *name) const
    {
        return findBar()->findChild<Widget *>(QLatin1String(name));
    }
    QString modifiedShown() const
    {
        return window->statusBar()->findChild<QLabel *>(QStringLiteral("modifiedLabel"))->text();
    }
    TfrmViewForm *open(const QString &path, const QByteArray &content);
    void runSteps(TfrmViewForm *view, const QString &steps, const QString &search, const QString &replacement);
    void replaceWithBar(const QString &search, const QString &replacement, const char *button, int clicks);
    void focusBarPart(const char *name);

    int opened = 0;
};

void TestEveryEdit::initTestCase()
{
    useOwnHome();
}

void TestEveryEdit::init()
{
    openMainWindow({}, QSize(900, 700));
}

void TestEveryEdit::cleanup()
{
    closeMainWindow();
}

TfrmViewForm *TestEveryEdit::open(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    writeContent(path, content);
    window->openFiles({path});
    TfrmViewForm *view = newestView(*window);
    return view && focusEditor(view) ? view : nullptr;
}

void TestEveryEdit::focusBarPart(const char *name)
{
    barPart<QWidget>(name)->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), barPart<QWidget>(name), windowStepTimeout);
}

// Through the find bar as a user does it: the texts typed into its fields,
// the button clicked, the bar closed with Escape, which gives the keyboard
// back to the text.
void TestEveryEdit::replaceWithBar(const QString &search, const QString &replacement, const char *button,
                                   int clicks)
{
    pressKeys(QStringLiteral("Ctrl+H"));
    QTRY_VERIFY(barPart<QLineEdit>("replaceText")->isVisible());
    RUN_STEP(focusBarPart("findText"));
    pressKeys(QStringLiteral("Ctrl+A Backspace"));
    typeText(QApplication::focusWidget(), search);
    RUN_STEP(focusBarPart("replaceText"));
    pressKeys(QStringLiteral("Ctrl+A Backspace"));
    typeText(QApplication::focusWidget(), replacement);
    for (int click = 0; click < clicks; ++click)
        QTest::mouseClick(barPart<QPushButton>(button), Qt::LeftButton);
    RUN_STEP(focusBarPart("replaceText"));
    pressKeys(QStringLiteral("Escape"));
    QTRY_VERIFY(!findBar()->isVisible());
}

// Steps, one after another: "type:X" at the end, "paste:X" at the end,
// "pasteover:X" in place of the whole text, "drop:X" at the start, "cut" of the first character, "replace" (two
// clicks: find, then replace) and "all" with the find bar, "undo", "redo"
// and "save" with their keys.
void TestEveryEdit::runSteps(TfrmViewForm *view, const QString &steps, const QString &search,
                             const QString &replacement)
{
    QsciScintilla *memo = view->Memo1();
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QVERIFY(focusEditor(view));
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString text = step.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("type")) {
            pressKeys(QStringLiteral("Ctrl+End"));
            typeText(memo, text);
        } else if (verb == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(text);
            pressKeys(QStringLiteral("Ctrl+End Ctrl+V"));
        } else if (verb == QLatin1String("pasteover")) {
            QGuiApplication::clipboard()->setText(text);
            pressKeys(QStringLiteral("Ctrl+A Ctrl+V"));
        } else if (verb == QLatin1String("drop")) {
            dropText(memo, 0, text);
        } else if (verb == QLatin1String("cut")) {
            pressKeys(QStringLiteral("Ctrl+Home Shift+Right Ctrl+X"));
        } else if (verb == QLatin1String("replace")) {
            pressKeys(QStringLiteral("Ctrl+Home"));
            RUN_STEP(replaceWithBar(search, replacement, "replaceButton", 2));
        } else if (verb == QLatin1String("all")) {
            RUN_STEP(replaceWithBar(search, replacement, "replaceAllButton", 1));
        } else if (verb == QLatin1String("undo")) {
            pressKeys(QStringLiteral("Ctrl+Z"));
        } else if (verb == QLatin1String("redo")) {
            pressKeys(QStringLiteral("Ctrl+Y"));
        } else if (verb == QLatin1String("save")) {
            pressKeys(QStringLiteral("Ctrl+S"));
        } else {
            QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
        }
    }
}

void TestEveryEdit::everyEditAsks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<bool>("asks");
    // What the file holds once the question is answered Yes, and once it is
    // answered No (or, where none comes, once the window has closed).
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QByteArray>("declined");

    struct Kind
    {
        const char *tag;
        QString name;
        QByteArray content;
        QString typed;
        // What each step makes of the file: type, paste, drop, cut,
        // replace, replace all.
        QByteArrayList edited;
    };
    const Kind kinds[] = {
        {"plain", QStringLiteral("notes.txt"), "one two one\n", QStringLiteral("x"),
         {"one two one\nx", "one two one\nP", "Done two one\n", "ne two one\n", "1 two one\n", "1 two 1\n"}},
        {"record", QStringLiteral("bio.dat"), recordFile({"one\ttwo", "one"}), QString::fromUtf8("\xc3\xa9"),
         {recordFile({"one\ttwo", "one", "\xe9"}), recordFile({"one\ttwo", "one", "P"}),
          recordFile({"Done\ttwo", "one"}), recordFile({"ne\ttwo", "one"}), recordFile({"1\ttwo", "one"}),
          recordFile({"1\ttwo", "1"})}},
        {"utf-8", QStringLiteral("utf8.txt"), "one caf\xc3\xa9 one\n", QString::fromUtf8("\xc3\xab"),
         {"one caf\xc3\xa9 one\n\xc3\xab", "one caf\xc3\xa9 one\nP", "Done caf\xc3\xa9 one\n",
          "ne caf\xc3\xa9 one\n", "1 caf\xc3\xa9 one\n", "1 caf\xc3\xa9 1\n"}},
    };
    const QString search = QStringLiteral("one");
    const QString replacement = QStringLiteral("1");
    for (const Kind &kind : kinds) {
        const QString typeStep = QStringLiteral("type:") + kind.typed;
        const QString edits[] = {typeStep,   QStringLiteral("paste:P"), QStringLiteral("drop:D"),
                                 QStringLiteral("cut"), QStringLiteral("replace"), QStringLiteral("all")};
        const char *const names[] = {"type", "paste", "drop", "cut", "replace", "replace all"};
        const QByteArray &original = kind.content;
        const auto row = [&](const char *what) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind.tag), QLatin1String(what))));
        };
        for (int edit = 0; edit < 6; ++edit) {
            const QByteArray &changed = kind.edited[edit];
            *row(names[edit]) << kind.name << original << search << replacement << edits[edit] << true << true
                              << changed << original;
            // Taken back: as loaded, nothing to ask.
            *row(qPrintable(QLatin1String(names[edit]) + QLatin1String(" undone")))
                << kind.name << original << search << replacement << edits[edit] + QStringLiteral(" undo") << false
                << false << original << original;
            *row(qPrintable(QLatin1String(names[edit]) + QLatin1String(" redone")))
                << kind.name << original << search << replacement << edits[edit] + QStringLiteral(" undo redo")
                << true << true << changed << original;
            // Back to the text saved: nothing unsaved, but the window was
            // edited since it opened, and closing it asks.
            *row(qPrintable(QLatin1String(names[edit]) + QLatin1String(" saved, then undone")))
                << kind.name << original << search << replacement << edits[edit] + QStringLiteral(" save undo")
                << true << true << original << changed;
        }
        *row("replace all after a save") << kind.name << original << search << replacement
                                         << QStringLiteral("save all") << true << true << kind.edited[5] << original;
        *row("replace all of no match") << kind.name << original << QStringLiteral("none") << replacement
                                        << QStringLiteral("all") << false << false << original << original;
        *row("replace all undone to the saved text")
            << kind.name << original << search << replacement << typeStep + QStringLiteral(" save all undo") << false
            << true << kind.edited[0] << kind.edited[0];
    }
}

// Each row is played three times with the same file: closed with Ctrl+F4
// and the question answered Yes; saved with Save All from the File menu,
// which writes the text as it stands and leaves nothing unsaved, but a
// window edited since it opened still asks as it closes; and closed by Exit
// with the question answered No.
void TestEveryEdit::everyEditAsks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, steps);
    QFETCH(bool, modified);
    QFETCH(bool, asks);
    QFETCH(QByteArray, saved);
    QFETCH(QByteArray, declined);

    const QString closedPath = dir.filePath(QStringLiteral("%1/closed/%2").arg(++opened).arg(name));
    QPointer<TfrmViewForm> closed = open(closedPath, content);
    QVERIFY(closed);
    RUN_STEP(runSteps(closed, steps, search, replacement));
    QTRY_COMPARE(modifiedShown(), modified ? QStringLiteral("Modified") : QString());
    QVERIFY(focusEditor(closed));
    {
        QObject waiting;
        SeenBox question;
        answerNextMessageBox(&question, [](QMessageBox *box) { clickButton(box, QStringLiteral("&Yes")); },
                             &waiting);
        pressKeys(QStringLiteral("Ctrl+F4"));
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(question.shown, asks);
        if (asks)
            QCOMPARE(question.title, QStringLiteral("Confirm"));
    }
    QCOMPARE(contentOf(closedPath), asks ? saved : declined);

    const QString savedAllPath = dir.filePath(QStringLiteral("%1/saved all/%2").arg(opened).arg(name));
    QPointer<TfrmViewForm> savedAll = open(savedAllPath, content);
    QVERIFY(savedAll);
    RUN_STEP(runSteps(savedAll, steps, search, replacement));
    QTRY_COMPARE(modifiedShown(), modified ? QStringLiteral("Modified") : QString());
    QVERIFY(clickMenuItem(window.get(), window->findChild<QMenu *>(QStringLiteral("mnuFile")),
                          window->findChild<QAction *>(QStringLiteral("mnuSaveAll"))));
    QTRY_COMPARE(contentOf(savedAllPath), saved);
    QTRY_COMPARE(modifiedShown(), QString());
    QVERIFY(focusEditor(savedAll));
    {
        QObject waiting;
        SeenBox question;
        answerNextMessageBox(&question, [](QMessageBox *box) { clickButton(box, QStringLiteral("&No")); }, &waiting);
        pressKeys(QStringLiteral("Ctrl+F4"));
        QTRY_VERIFY(savedAll.isNull());
        QCOMPARE(question.shown, asks);
    }
    QCOMPARE(contentOf(savedAllPath), saved);

    const QString exitedPath = dir.filePath(QStringLiteral("%1/exited/%2").arg(opened).arg(name));
    TfrmViewForm *exited = open(exitedPath, content);
    QVERIFY(exited);
    RUN_STEP(runSteps(exited, steps, search, replacement));
    QTRY_COMPARE(modifiedShown(), modified ? QStringLiteral("Modified") : QString());
    {
        QObject waiting;
        SeenBox question;
        answerNextMessageBox(&question, [](QMessageBox *box) { clickButton(box, QStringLiteral("&No")); }, &waiting);
        window->findChild<QAction *>(QStringLiteral("Exit1"))->trigger();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(question.shown, asks);
    }
    QCOMPARE(contentOf(exitedPath), declined);
}

// Save All, from the File menu, writes what Replace All changed in every
// window, and "Modified" goes.
void TestEveryEdit::saveAllWritesReplaceAll()
{
    const QString plainPath = dir.filePath(QStringLiteral("%1/all/notes.txt").arg(++opened));
    const QString recordPath = dir.filePath(QStringLiteral("%1/all/bio.dat").arg(opened));
    TfrmViewForm *plain = open(plainPath, "one two one\n");
    QVERIFY(plain);
    RUN_STEP(runSteps(plain, QStringLiteral("all"), QStringLiteral("one"), QStringLiteral("1")));
    TfrmViewForm *records = open(recordPath, recordFile({"one\ttwo", "one"}));
    QVERIFY(records);
    RUN_STEP(runSteps(records, QStringLiteral("all"), QStringLiteral("one"), QStringLiteral("1")));
    QTRY_COMPARE(modifiedShown(), QStringLiteral("Modified"));

    QVERIFY(clickMenuItem(window.get(), window->findChild<QMenu *>(QStringLiteral("mnuFile")),
                          window->findChild<QAction *>(QStringLiteral("mnuSaveAll"))));
    QTRY_COMPARE(contentOf(plainPath), "1 two 1\n"_ba);
    QTRY_COMPARE(contentOf(recordPath), recordFile({"1\ttwo", "1"}));
    QTRY_COMPARE(modifiedShown(), QString());
    QVERIFY(!plain->hasUnsavedChanges() && !records->hasUnsavedChanges());
}

void TestEveryEdit::escapesStayMarkedAfterBulkEdits_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QByteArray>("replacedLine");
    // Where Undo and Redo leave the caret: at the first change.
    QTest::addColumn<long>("caret");

    const QString all = QStringLiteral("all");
    QTest::newRow("replace all, same length") << all << QStringLiteral("b") << QStringLiteral("B")
                                              << "a<9>B<60>9>c"_ba << 4L;
    QTest::newRow("replace all, longer") << all << QStringLiteral("b") << QStringLiteral("bbb")
                                         << "a<9>bbb<60>9>c"_ba << 4L;
    QTest::newRow("replace all, shorter") << all << QStringLiteral("a<9>b") << QStringLiteral("-")
                                          << "-<60>9>c"_ba << 0L;
    const QString pasted = QStringList(300, QStringLiteral("x\ty<9>z")).join(QLatin1Char('\n'));
    QTest::newRow("paste over every line") << QStringLiteral("pasteover:") + pasted << QString() << QString()
                                           << "x<9>y<9>z"_ba << -1L;
}

// Each line has an escape and a look-alike: after Replace All, its Undo and
// its Redo every escape in view is drawn as one, and no look-alike is; so
// are the lines scrolled into view afterwards, and none is marked beyond
// the view. Undo and Redo leave the caret at the first change.
void TestEveryEdit::escapesStayMarkedAfterBulkEdits()
{
    QFETCH(QString, steps);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QByteArray, replacedLine);
    QFETCH(long, caret);

    constexpr int records = 400;
    const QByteArray record = "a\tb<9>c";
    TfrmViewForm *view =
        open(dir.filePath(QStringLiteral("%1/bio.dat").arg(++opened)), recordFile(QByteArrayList(records, record)));
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    const auto checkView = [&](const char *when) {
        paint(memo);
        const auto [first, last] = linesInView(memo);
        QVERIFY2(last > first, when);
        for (long line = first; line <= last && line < memo->lines() - 1; ++line) {
            const QByteArray shown = textOfLine(memo, line);
            // The tab's escape and the escape of the look-alike's "<".
            QByteArrayList escapes;
            for (qsizetype at = 0; at < shown.size(); ++at)
                for (const QByteArray &escape : {"<9>"_ba, "<60>"_ba})
                    if (shown.mid(at).startsWith(escape))
                        escapes.append(escape);
            QVERIFY2(markedStretches(memo, line, line) == QList<QByteArrayList>{escapes},
                     qPrintable(QStringLiteral("%1, line %2: %3").arg(QLatin1String(when)).arg(line)
                                    .arg(QString::fromLatin1(shown))));
        }
        // Marking stays with what is in view.
        const long afterView = memo->SendScintilla(Sci::SCI_POSITIONFROMLINE, last + 3);
        for (long position = afterView; position > 0 && position < memo->length(); position += 97)
            QVERIFY2(!memo->SendScintilla(Sci::SCI_INDICATORVALUEAT, Sci::INDIC_CONTAINER, position), when);
    };
    RUN_STEP(checkView("as opened"));

    RUN_STEP(runSteps(view, steps, search, replacement));
    QCOMPARE(textOfLine(memo, 1), replacedLine);
    RUN_STEP(checkView("replaced"));
    QVERIFY(focusEditor(view));
    const auto caretAtFirstChange = [&] {
        if (caret >= 0)
            QCOMPARE(long(memo->SendScintilla(Sci::SCI_GETCURRENTPOS)), caret);
    };
    pressKeys(QStringLiteral("Ctrl+Z"));
    QCOMPARE(textOfLine(memo, 1), "a<9>b<60>9>c"_ba);
    RUN_STEP(caretAtFirstChange());
    RUN_STEP(checkView("undone"));
    pressKeys(QStringLiteral("Ctrl+Y"));
    QCOMPARE(textOfLine(memo, 1), replacedLine);
    RUN_STEP(caretAtFirstChange());
    RUN_STEP(checkView("redone"));
    pressKeys(QStringLiteral("Ctrl+Z"));
    memo->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, records / 2);
    RUN_STEP(checkView("scrolled"));
}

QTEST_MAIN(TestEveryEdit)
#include "tst_everyedit.moc"
