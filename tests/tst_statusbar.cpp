// SPDX-License-Identifier: GPL-3.0-or-later
#include "asuser.h"
#include "dialogs.h"
#include "editortext.h"
#include "fileread.h"
#include "keptfile.h"
#include "documentloading.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "taskevents.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keys pressed in turn, each written as a QKeySequence names it.
void pressKeys(QWidget *widget, const QStringList &keys)
{
    // An empty list presses nothing, so rows that only look at the freshly opened file pass no
    // keys.
    for (const QString &key : keys) {
        // Only the first chord of the parsed sequence is pressed, so an entry must hold one chord:
        // "Ctrl+End" becomes Key_End with ControlModifier.
        const QKeyCombination combination = QKeySequence(key)[0];
        QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
    }
}

QStringList repeated(const QString &key, int times)
{
    return QStringList(times, key);
}

// Whether a widget of the status bar was whole when it was first painted:
// inside the bar and as large as it asks to be, and so were the bar's texts.
class FirstPaint : public QObject
{
public:
    // The filter sees paints only from here on, so the object has to be made before the widget is
    // first shown. The widget is not owned, and Qt drops the filter when this object is destroyed.
    explicit FirstPaint(QWidget *widget) : widget(widget) { widget->installEventFilter(this); }

    // Stays false when no paint ever came, which tells a widget that was never drawn from one that
    // was drawn cut off.
    bool seen = false;
    bool whole = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Later paints are ignored: a layout that corrects itself after the first frame must not
        // hide that the first frame was cut off.
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            const QStatusBar *bar = widget->window()->findChild<QStatusBar *>();
            // The widget's rectangle in the bar's coordinates; mapTo needs the bar to be an
            // ancestor of the widget.
            const QRect inBar(widget->mapTo(bar, QPoint(0, 0)), widget->size());
            // The height must reach the full size hint, while for the width the minimum hint is
            // enough, so a widget squeezed sideways to no less than its minimum still counts as
            // whole.
            whole = bar->rect().contains(inBar) && widget->height() >= widget->sizeHint().height() &&
                    widget->width() >= widget->minimumSizeHint().width();
            // A label narrower than its size hint would cut its text. Hidden labels count too,
            // since findChildren does not look at visibility.
            for (const QLabel *label : bar->findChildren<QLabel *>())
                whole = whole && label->width() >= label->sizeHint().width();
        }
        // Returning false passes the event on, so the widget still paints itself and the filter
        // only watches.
        return false;
    }

private:
    QWidget *widget;
};

} // namespace

// What the status bar tells of the active view window.
class TestStatusBar : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void emptyWithoutWindows();
    void followsWindowSwitches();
    void partsKeepTheirPlaces();
    void modifiedMeansUnsavedChanges();
    void longLoadShowsProgressAndCancels();
    void notLoadedSaysWhy_data();
    void notLoadedSaysWhy();
    void unreadableFileSaysWhy();
    void messagesLeaveThePlaceShown_data();
    void messagesLeaveThePlaceShown();

private:
    // The order is place, column, escape, kind, modified; the tests pick texts by index, such as
    // [3] for the kind and [4] for Modified.
    QStringList shownTexts() const;
    QList<int> partPlaces() const;
    TfrmViewForm *open(const QString &name, const QByteArray &content);

};

void TestStatusBar::initTestCase()
{
    useOwnHome();
}

// Qt Test runs this before each test function and again for each data row, so no row sees windows
// left by the one before. Tests that need other load options call openMainWindow again themselves.
void TestStatusBar::init()
{
    openMainWindow();
}

void TestStatusBar::cleanup()
{
    closeMainWindow();
}

QStringList TestStatusBar::shownTexts() const
{
    QStringList texts;
    // These are the labels' object names, so a label renamed in the status bar must be renamed
    // here and in partPlaces() too.
    for (const char *name : {"placeLabel", "columnLabel", "escapeLabel", "kindLabel", "modifiedLabel"})
        texts.append(window->statusBar()->findChild<QLabel *>(QLatin1String(name))->text());
    return texts;
}

// The left edges of the parts, in the status bar.
QList<int> TestStatusBar::partPlaces() const
{
    QList<int> places;
    // Same order as shownTexts(), so mid(3) leaves the places of the kind and modified parts.
    for (const char *name : {"placeLabel", "columnLabel", "escapeLabel", "kindLabel", "modifiedLabel"})
        places.append(window->statusBar()->findChild<QLabel *>(QLatin1String(name))->x());
    return places;
}

// Creates the file, opens it in the main window and puts the focus in its editor. Gives null when
// no view is in front afterwards, so callers check the result before sending keys.
TfrmViewForm *TestStatusBar::open(const QString &name, const QByteArray &content)
{
    window->openFiles({file(name, content)});
    TfrmViewForm *view = viewInFront(*window);
    if (view)
        view->Memo1()->setFocus();
    return view;
}

// Each row gives a file, the keys pressed in it and the five texts expected then. The files named
// bio.dat are expected to be record files, the others plain text; the folders keep the many
// bio.dat files apart.
void TestStatusBar::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("shown");

    // A zero byte ends each record and one more ends the list, so this holds two records. The
    // literal is split after \x0a because the B that follows would otherwise be read as another
    // hex digit.
    const QByteArray records = "Gorm\0A\x0a" "B\xe9\0\0"_ba; // "Gorm", "A<10>B<233>"
    const QString recordFile = QStringLiteral("Record file");
    const QString plainText = QStringLiteral("Plain text, UTF-8, LF");
    const QString empty;
    // Rows on the same two-record file, which differ only in where the keys take the caret.
    // Nothing is edited, so the last text stays empty.
    const auto row = [&](const char *name, const QStringList &keys, const QString &place, const QString &column,
                         const QString &escape) {
        QTest::newRow(name) << "records/bio.dat" << records << keys
                            << QStringList{place, column, escape, recordFile, empty};
    };
    const QString lineFeed = QStringLiteral("byte 10 = 0x0A, line feed");
    const QString lastEscape = QStringLiteral("byte 233 = 0xE9, é in Windows-1252");
    row("start", {}, QStringLiteral("Record 1 of 2"), QStringLiteral("Column 1"), empty);
    // Down goes to "A<10>B<233>" and Right passes the A, so the caret is at column 2 with "<10>"
    // right after it.
    row("before an escape", {QStringLiteral("Down"), QStringLiteral("Right")}, QStringLiteral("Record 2 of 2"),
        QStringLiteral("Column 2"), lineFeed);
    // Right steps over a whole escape.
    row("just after an escape", QStringList{QStringLiteral("Down")} + repeated(QStringLiteral("Right"), 2),
        QStringLiteral("Record 2 of 2"), QStringLiteral("Column 6"), lineFeed);
    // The three steps pass "A", "<10>" and "B", which is 1 + 4 + 1 characters and so column 7. The
    // escape after the caret is the one named.
    row("on the next escape", QStringList{QStringLiteral("Down")} + repeated(QStringLiteral("Right"), 3),
        QStringLiteral("Record 2 of 2"), QStringLiteral("Column 7"), lastEscape);
    // The shown record has 1 + 4 + 1 + 5 = 11 characters, so its end is column 12; with nothing
    // after the caret, the escape before it is named.
    row("end of the last record", {QStringLiteral("Down"), QStringLiteral("End")}, QStringLiteral("Record 2 of 2"),
        QStringLiteral("Column 12"), lastEscape);
    // This row belongs to no record, so it has neither column nor escape to tell.
    row("row after the last record", {QStringLiteral("Ctrl+End")}, QStringLiteral("After record 2"), empty, empty);

    // "<010>" has a leading zero and 65 is the code of a plain letter, so neither stands for an
    // escaped byte. Seven single steps end at column 8, inside "<65>"; had an escape been stepped
    // over whole, the column would be higher.
    QTest::newRow("look-alikes are no escapes")
        << "alike/bio.dat" << "<010> <65>\0\0"_ba << repeated(QStringLiteral("Right"), 7)
        << QStringList{QStringLiteral("Record 1 of 1"), QStringLiteral("Column 8"), empty, recordFile, empty};
    // The file really contains the characters "<10>". Its "<" is shown as "<60>", which keeps it
    // apart from the escape of byte 10, and one Right passes those four characters to column 5.
    QTest::newRow("escape of <")
        << "less/bio.dat" << "<10>\0\0"_ba << QStringList{QStringLiteral("Right")}
        << QStringList{QStringLiteral("Record 1 of 1"), QStringLiteral("Column 5"), QStringLiteral("byte 60 = 0x3C"),
                       recordFile, empty};
    // A byte beyond ASCII is named with its character in Windows-1252, where
    // it has one that shows.
    const auto byteRow = [&](const char *name, const QByteArray &byte, const QString &said) {
        // The x puts the byte at column 2, so one Right leaves the caret just before its escape.
        QTest::newRow(name) << "bytes/bio.dat" << "x" + byte + "\0\0"_ba << QStringList{QStringLiteral("Right")}
                            << QStringList{QStringLiteral("Record 1 of 1"), QStringLiteral("Column 2"), said,
                                           recordFile, empty};
    };
    byteRow("euro", "\x80"_ba, QStringLiteral("byte 128 = 0x80, € in Windows-1252"));
    byteRow("closing quote", "\x92"_ba, QStringLiteral("byte 146 = 0x92, ’ in Windows-1252"));
    // Windows-1252 has no character for 0x81, so only the numbers are given.
    byteRow("undefined in Windows-1252", "\x81"_ba, QStringLiteral("byte 129 = 0x81"));
    // The no-break space is a character, but naming it would show nothing, so the text stops after
    // the numbers.
    byteRow("no-break space", "\xa0"_ba, QStringLiteral("byte 160 = 0xA0"));
    byteRow("y diaeresis", "\xff"_ba, QStringLiteral("byte 255 = 0xFF, ÿ in Windows-1252"));
    // 0x93 and 0x94 are continuation bytes without a lead byte, which is not valid UTF-8, so the
    // text is taken as Windows-1252.
    QTest::newRow("plain Windows-1252")
        << "windows.txt" << "\x93quoted\x94\r\n"_ba << QStringList()
        << QStringList{QStringLiteral("Line 1 of 1"), QStringLiteral("Column 1"), empty,
                       QStringLiteral("Plain text, Windows-1252, CR LF"), empty};
    QByteArray many;
    for (int i = 0; i < 1234; ++i)
        many += "r\0"_ba;
    // Ctrl+End lands on the row after the last record, and Up goes back to record 1,234. The extra
    // zero byte ends the list.
    QTest::newRow("counts grouped")
        << "many/bio.dat" << many + '\0' << QStringList{QStringLiteral("Ctrl+End"), QStringLiteral("Up")}
        << QStringList{QStringLiteral("Record 1,234 of 1,234"), QStringLiteral("Column 1"), empty, recordFile, empty};
    // In plain text "<10>" is just four characters: five steps pass "one <" one by one to column
    // 6, and no escape is named.
    QTest::newRow("plain text")
        << "notes.txt" << "one <10>\ntwo\n"_ba << repeated(QStringLiteral("Right"), 5)
        << QStringList{QStringLiteral("Line 1 of 2"), QStringLiteral("Column 6"), empty, plainText, empty};
    // The two lines end differently, one with CR LF and one with LF, and the kind is told as LF.
    QTest::newRow("row after the last line")
        << "after.txt" << "one\r\ntwo\n"_ba << QStringList{QStringLiteral("Ctrl+End")}
        << QStringList{QStringLiteral("After line 2"), empty, empty, plainText, empty};
    QTest::newRow("end of a last line without break")
        << "unended.txt" << "one\ntwo"_ba << QStringList{QStringLiteral("Ctrl+End")}
        << QStringList{QStringLiteral("Line 2 of 2"), QStringLiteral("Column 4"), empty, plainText, empty};
    QTest::newRow("empty plain file") << "empty.txt" << QByteArray() << QStringList()
                                      << QStringList{QStringLiteral("Empty file"), empty, empty, plainText, empty};
    QTest::newRow("empty record file") << "empty/bio.dat" << QByteArray() << QStringList()
                                       << QStringList{QStringLiteral("Empty file"), empty, empty, recordFile, empty};
    // A lone zero byte only ends the list, so the file has no records and reads as empty although
    // its size is 1.
    QTest::newRow("record file without records")
        << "none/bio.dat" << QByteArray(1, '\0') << QStringList()
        << QStringList{QStringLiteral("Empty file"), empty, empty, recordFile, empty};
    // The first typed character gives the empty file its first line, so the place changes from
    // "Empty file" to a line and a column.
    QTest::newRow("typed into an empty file")
        << "begun.txt" << QByteArray() << QStringList{QStringLiteral("A")}
        << QStringList{QStringLiteral("Line 1 of 1"), QStringLiteral("Column 2"), empty, plainText,
                       QStringLiteral("Modified")};
}

void TestStatusBar::texts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, shown);
    TfrmViewForm *view = open(name, content);
    QVERIFY(view);
    pressKeys(view->Memo1(), keys);
    // Compared again and again while events run, since the bar may catch up with the keys only
    // later.
    QTRY_COMPARE(shownTexts(), shown);
}

void TestStatusBar::emptyWithoutWindows()
{
    // One empty text for each of the five labels that shownTexts() reads.
    const QStringList empty(5, QString());
    QCOMPARE(shownTexts(), empty);
    TfrmViewForm *view = open(QStringLiteral("closed/bio.dat"), "x\0\0"_ba);
    QVERIFY(view);
    QTRY_COMPARE(shownTexts().first(), QStringLiteral("Record 1 of 1"));
    // Ctrl+F4 closes the window. The text was not edited, so no question comes up, and the view is
    // not used after this.
    QTest::keyClick(view->Memo1(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_COMPARE(shownTexts(), empty);
}

void TestStatusBar::followsWindowSwitches()
{
    // Opened first, so the plain file comes in front of it and there are exactly two windows to
    // switch between.
    QVERIFY(open(QStringLiteral("switch/bio.dat"), "a\0b\0\0"_ba));
    TfrmViewForm *plain = open(QStringLiteral("switch/notes.txt"), "one\ntwo\nthree");
    QVERIFY(plain);
    QTRY_COMPARE(shownTexts().first(), QStringLiteral("Line 1 of 3"));
    // Ctrl+F6 goes to the next window, which with two open is the record file.
    QTest::keyClick(plain->Memo1(), Qt::Key_F6, Qt::ControlModifier);
    QTRY_COMPARE(shownTexts().first(), QStringLiteral("Record 1 of 2"));
    QCOMPARE(shownTexts()[3], QStringLiteral("Record file"));
}

// The parts stay where they are while the caret goes through the rows, over
// escapes and onto the row after the last record, where they tell other
// things in texts of other widths.
void TestStatusBar::partsKeepTheirPlaces()
{
    QByteArray records;
    // Record 10 gets the bytes 10 and 233 at its end and is shown as "record 10<10><233>", 9 + 4 +
    // 5 = 18 characters. The others have no escapes.
    for (int i = 1; i <= 12; ++i)
        records += "record " + QByteArray::number(i) + (i == 10 ? "\x0a\xe9" : "") + '\0';
    TfrmViewForm *view = open(QStringLiteral("places/bio.dat"), records + '\0');
    QVERIFY(view);
    QTRY_COMPARE(shownTexts().first(), QStringLiteral("Record 1 of 12"));
    // Pending layout work is done first; otherwise the places noted below could still move without
    // any key being pressed.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<int> places = partPlaces();

    // Nine steps down from record 1 reach record 10. From its end, Left passes "<233>", then
    // "<10>", then the 0.
    QStringList keys = repeated(QStringLiteral("Down"), 9) + QStringList{QStringLiteral("End")} +
                       repeated(QStringLiteral("Left"), 3);
    // From record 10 three steps down pass 11 and 12 and reach the row after the last record; then
    // the caret goes back up and to the start.
    keys += repeated(QStringLiteral("Down"), 3) + QStringList{QStringLiteral("Up"), QStringLiteral("Ctrl+Home")};
    QStringList seen;
    for (const QString &key : std::as_const(keys)) {
        pressKeys(view->Memo1(), {key});
        // The texts and places are read below without retrying, so the painting and the layout for
        // this key have to happen here and not later in the event loop.
        view->Memo1()->viewport()->repaint();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Only the three texts that depend on the caret are noted, joined as
        // "place|column|escape".
        seen.append(shownTexts().mid(0, 3).join(QLatin1Char('|')));
        QCOMPARE(partPlaces(), places);
    }
    // Left from the end of record 10 steps over "<233>" whole.
    QVERIFY2(seen.contains(QStringLiteral("Record 10 of 12|Column 14|byte 233 = 0xE9, é in Windows-1252")), qPrintable(seen.join(u'\n')));
    // The two bars with nothing after them show that the column and the escape are empty on that
    // row.
    QVERIFY2(seen.contains(QStringLiteral("After record 12||")), qPrintable(seen.join(u'\n')));

    typeAtEnd(view, QStringLiteral("!"));
    QTRY_COMPARE(shownTexts()[4], QStringLiteral("Modified"));
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // After the edit only the kind and modified parts are compared: the word Modified appearing
    // must not push them aside.
    QCOMPARE(partPlaces().mid(3), places.mid(3));
}

// Modified shows while the text differs from what was loaded or last saved:
// undoing the change or saving it takes it away, the next change brings it
// back. Closing still asks, since the text was edited since it was loaded.
void TestStatusBar::modifiedMeansUnsavedChanges()
{
    TfrmViewForm *view = open(QStringLiteral("modified.txt"), "text");
    QVERIFY(view);
    QTRY_COMPARE(shownTexts()[4], QString());
    typeAtEnd(view, QStringLiteral("!"));
    QTRY_COMPARE(shownTexts()[4], QStringLiteral("Modified"));
    // "text!" has five characters, so the caret after them is at column 6.
    QTRY_COMPARE(shownTexts()[1], QStringLiteral("Column 6"));
    QTest::keyClick(view->Memo1(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(shownTexts()[4], QString());

    // The second round shows that saving sets a new point of comparison: "text?" is now the
    // unchanged text and "=" a change to it.
    for (const char *typed : {"?", "="}) {
        typeAtEnd(view, QLatin1String(typed));
        QTRY_COMPARE(shownTexts()[4], QStringLiteral("Modified"));
        QTest::keyClick(view->Memo1(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(shownTexts()[4], QString());
    }
    // The "!" was undone before the first save, so it must not reach the file.
    QCOMPARE(contentOf(dir.filePath(QStringLiteral("modified.txt"))), "text?="_ba);

    SeenBox question;
    // The answer is arranged before the key, because a modal box would keep keyClick from
    // returning until it is closed.
    answerNextMessageBox(&question, [](QMessageBox *box) { pressKey(box, Qt::Key_Escape); });
    QTest::keyClick(view->Memo1(), Qt::Key_F4, Qt::ControlModifier);
    // The question comes although Modified is empty at this point, and after Escape the window
    // closes all the same.
    QVERIFY(question.shown);
    QTRY_VERIFY(area()->subWindowList().isEmpty());
}

// A long load shows its progress, whole from its first frame, and keeps the
// windows painted; meanwhile the other windows take no input, and the Cancel
// button ends the load as a load that failed.
void TestStatusBar::longLoadShowsProgressAndCancels()
{
    // The window from init() gives way to one with other load options and timing, so this comes
    // before any widget is looked up or file opened.
    RUN_STEP(openMainWindow({LoadOptions{4096}, ProgressTiming{0, 0}}));
    TfrmViewForm *other = open(QStringLiteral("long/other.txt"), "other");
    QVERIFY(other);
    // 100,000 records of 9 to 13 bytes, nearly 1.3 MB, which leaves room to act while the load is
    // under way.
    QByteArray records;
    for (int i = 0; i < 100000; ++i)
        records += "record " + QByteArray::number(i) + '\0';
    const QString path = file(QStringLiteral("long/bio.dat"), records);
    const KeptFile kept(path);

    auto *progress = window->statusBar()->findChild<QProgressBar *>(QStringLiteral("taskProgress"));
    auto *cancel = window->statusBar()->findChild<QPushButton *>(QStringLiteral("cancelLoad"));
    QVERIFY(progress && cancel && !progress->isVisible());
    // Set up before the load starts, since only the first paint is judged.
    const FirstPaint progressPainted(progress), cancelPainted(cancel);
    // Keeps this value if the callback below never runs, and the range check after the load then
    // fails.
    int seenPercent = -1;
    bool cancelShown = false;
    QString placeWhileLoading;
    // Registered before openFiles(), which runs the callback while it loads; the captured locals
    // are therefore still alive. The checks wait until the load has returned.
    whenProgressReaches(window.get(), 20, [&] {
        seenPercent = progress->value();
        cancelShown = cancel->isVisible();
        placeWhileLoading = shownTexts().first();
        // Keys sent to the other window during the load must have no effect; its text is compared
        // with "other" further down.
        QTest::keyClicks(other->Memo1(), QStringLiteral("typed"));
        // Comes last, because cancelling ends the load and the values noted above are meant to be
        // from the middle of it.
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    window->openFiles({path});

    QVERIFY(seenPercent >= 20 && seenPercent < 100);
    QVERIFY(cancelShown);
    QCOMPARE(placeWhileLoading, QStringLiteral("Loading"));
    QVERIFY(progressPainted.seen && progressPainted.whole);
    QVERIFY(cancelPainted.seen && cancelPainted.whole);
    QVERIFY(!progress->isVisible() && !cancel->isVisible());
    // The cancelled file still has a window, with its name but no text, and that window is in
    // front.
    TfrmViewForm *view = viewInFront(*window);
    QCOMPARE(view->FileName(), path);
    QVERIFY(!view->isLoaded());
    QCOMPARE(view->Memo1()->length(), 0);
    QCOMPARE(editorText(other), "other"_ba);
    QCOMPARE(shownTexts(), (QStringList{QStringLiteral("Not loaded: cancelled"), QString(), QString(),
                                        QStringLiteral("Record file"), QString()}));

    // Saving must be refused here: the editor is empty, and writing it out would replace the
    // file's records with nothing.
    SeenBox error;
    answerNextMessageBox(&error, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
    QTest::keyClick(view->Memo1(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(error.text, QStringLiteral("Cannot save file %1: it was not loaded.").arg(path));
    QVERIFY(kept.isAsItWas());
}

// The names also choose the branch in notLoadedSaysWhy() that creates the file, so a name changed
// here must change there too. "changing.txt" has no branch of its own and takes the last one.
void TestStatusBar::notLoadedSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("larger than 2 GB") << "large/bio.dat" << "Not loaded: the file is larger than 2 GB";
    QTest::newRow("folder") << "folder.txt" << "Not loaded: not a regular file";
    QTest::newRow("FIFO") << "fifo/bio.dat" << "Not loaded: not a regular file";
    QTest::newRow("changed while read") << "changing.txt" << "Not loaded: the file changed while it was read";
}

// A window whose file is there but was not loaded says why while it is
// active, after the error box; another window's place shows again once it
// is active.
void TestStatusBar::notLoadedSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // Events run at every piece, where the file changes.
    RUN_STEP(openMainWindow({LoadOptions{4096}, ProgressTiming{0, 0}}));
    // A loaded window to switch to at the end, whose place must then replace the reason.
    TfrmViewForm *other = open(QStringLiteral("other.txt"), "other");
    QVERIFY(other);
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    if (name == QLatin1String("large/bio.dat")) {
        // 2^31 = 2,147,483,648 bytes, one more than a signed 32-bit number holds. The value is
        // widened before the shift, as an int would overflow, and a sparse file takes hardly any
        // disk space.
        writeSparseFile(path, qint64(1) << 31);
    } else if (name == QLatin1String("folder.txt")) {
        QVERIFY(QDir().mkpath(path));
    } else if (name == QLatin1String("fifo/bio.dat")) {
        // Opening a FIFO to read normally waits for a writer, and none comes here, so the load has
        // to refuse it without waiting.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        writeContent(path, "line\n"_ba.repeated(100000));
        // Another program writes while the file is measured.
        whenProgressReaches(window.get(), 5, [&] {
            // The file object closes at the end of the callback, which writes out the four added
            // bytes while the load goes on. A failed QVERIFY in here leaves only the callback, not
            // the test.
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("more");
        });
    }

    SeenBox error;
    // Set up before openFiles(), since the error box comes up within that call.
    answerNextMessageBox(&error, [](QMessageBox *box) { pressKey(box, Qt::Key_Return); });
    window->openFiles({path});
    QVERIFY(error.shown);
    QCOMPARE(shownTexts()[0], shown);
    QCOMPARE(shownTexts()[1], QString());
    TfrmViewForm *failed = viewInFront(*window);
    QVERIFY(failed);
    QTest::keyClick(failed->Memo1(), Qt::Key_F6, Qt::ControlModifier);
    // The view sits inside its QMdiSubWindow, so its parent is what the area reports as current.
    QTRY_COMPARE(area()->currentSubWindow(), other->parentWidget());
    QTRY_COMPARE(shownTexts()[0], QStringLiteral("Line 1 of 1"));
    QFile::remove(path);
}

// The reason for a file that the user may not read, which root always may.
void TestStatusBar::unreadableFileSaysWhy()
{
    const QString path = dir.filePath(QStringLiteral("unreadable.txt"));
    writeContent(path, "secret");
    // Leaves the owner write permission only, so opening the file to read is refused to anyone but
    // root.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // The constructor alone has to fail. Its reason is rethrown as the text of a
    // std::runtime_error, which comes back as the returned string.
    const QString reason = outcomeAsOrdinaryUser([&] {
        try {
            RegularFileReader reader(path);
        } catch (const FileError &error) {
            throw std::runtime_error(error.reason().toStdString());
        }
    });
    QCOMPARE(reason, QStringLiteral("no permission to read the file"));
}

void TestStatusBar::messagesLeaveThePlaceShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("find");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("place");
    // The caret starts at the end, so the next "one" is found only by going on from the beginning.
    QTest::newRow("Find goes round the end") << "wrapped.txt" << "one two one"_ba << true << u"one"_s
                                             << u"Search wrapped"_s << u"Line 1 of 1"_s;
    // The lone 0xE9 makes this a Windows-1252 text, and that encoding has no byte for the check
    // mark.
    QTest::newRow("typed character refused") << "latin.txt" << "caf\xe9"_ba << false << u"\u2713"_s
                                             << u"Not typed: \u2713 has no 8-bit byte"_s << u"Line 1 of 1"_s;
}

// A passing message stands beside the caret's place, which stays shown
// and is not drawn over.
void TestStatusBar::messagesLeaveThePlaceShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, find);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, place);
    TfrmViewForm *view = open(name, content);
    QVERIFY(view && focusEditor(view));
    // Makes the search start behind the last match; the typed character goes to the end as well.
    QVERIFY(typeKey(Qt::Key_End, Qt::ControlModifier));
    QStatusBar *bar = window->statusBar();
    const auto label = [bar](const char *name) { return bar->findChild<QLabel *>(QLatin1String(name)); };
    // Both labels' places in the bar's coordinates, as one rectangle to grab and to compare the
    // message's place with.
    const QRect placeArea = label("placeLabel")->geometry().united(label("columnLabel")->geometry());
    const QImage before = bar->grab(placeArea).toImage();

    if (find) {
        QVERIFY(typeKey(Qt::Key_F, Qt::ControlModifier));
        QVERIFY(typeKeys(typed));
        QVERIFY(typeKey(Qt::Key_Return));
    } else {
        typeText(view->Memo1(), typed);
    }
    QTRY_COMPARE(label("messageLabel")->text(), message);
    QVERIFY(label("messageLabel")->isVisible());
    QCOMPARE(bar->currentMessage(), message);
    for (const char *part : {"placeLabel", "columnLabel"})
        QVERIFY2(label(part)->isVisible(), part);
    QCOMPARE(label("placeLabel")->text(), place);
    QVERIFY(label("columnLabel")->text().startsWith(u"Column "_s));
    QVERIFY(label("messageLabel")->x() >= placeArea.right());
    QVERIFY(label("messageLabel")->width() >= label("messageLabel")->sizeHint().width());
    // Finding a match moves the caret and so changes the column text; only the refused character
    // leaves these pixels as they were.
    if (!find)
        QCOMPARE(bar->grab(placeArea).toImage(), before);
    bar->clearMessage();
    QCOMPARE(label("messageLabel")->text(), QString());
}

// The windows need a QApplication, which this main creates. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
