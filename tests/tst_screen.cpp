// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "editortext.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "taskevents.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QTextLayout>
#include <QTreeView>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Records of some length, ended by the closing 0 byte.
QByteArray recordFile(int records)
{
    QByteArray file;
    for (int i = 0; i < records; ++i)
        file += "record " + QByteArray::number(i) + " of the long file, with an escape <\x0a>" + '\0';
    return file + '\0';
}

// Whether a label shows its whole text: as wide and as high as the text
// needs at its width, and inside its window.
bool showsWhole(const QLabel *label)
{
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
    const QRect inWindow(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    return label->isVisible() && room.width() >= needed.width() && room.height() >= needed.height() &&
           label->window()->rect().contains(inWindow);
}

// The pixels of the screen in a widget's area, as the user sees them.
QImage onScreen(const QWidget *widget)
{
    const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, topLeft.x(), topLeft.y(), widget->width(), widget->height()).toImage();
}

// The lines that a label's text, wrapped as the label wraps it, takes.
QStringList wrappedLines(const QLabel *label)
{
    QString text = label->text();
    text.replace(u'\r', u' ').replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace

// What the user sees is whole: no text is cut, and no area shows what
// happened to be on the screen before.
class TestScreen : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goToMessagesShowWhole_data();
    void goToMessagesShowWhole();
    void openDialogColumnsShowWhole();
    void crashCopyQuestionBreaksPathsAtSlashes();
    void editorKeepsRoomBeforeText();
    void longLoadShowsTextBackground_data();
    void longLoadShowsTextBackground();
    void sampleRecordFile();
};

void TestScreen::initTestCase()
{
    useOwnHome();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(u"cache"_s)));
}

void TestScreen::init()
{
    openMainWindow();
}

void TestScreen::cleanup()
{
    closeMainWindow();
}

void TestScreen::goToMessagesShowWhole_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such line") << u"1234567"_s << u"There is no line 1,234,567: the lines are 1 to 3."_s;
    QTest::newRow("no such column")
        << u"2:1234567"_s << u"There is no column 1,234,567 in line 2: its columns are 1 to 12."_s;
    QTest::newRow("not a number") << u"second"_s << u"Type a number from 1 to 3, or line:column."_s;
}

// A number out of range is refused with a message that shows whole, and
// the dialog stays open for another.
void TestScreen::goToMessagesShowWhole()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TfrmViewForm *view = nullptr;
    window->openFiles({file(u"goto.txt"_s, "first line\nsecond line\nthird line\n")});
    view = viewInFront(*window);
    QVERIFY(view && focusEditor(view));

    bool answered = false;
    answerNextDialogAndClose<QDialog>([&](QDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog, windowStepTimeout));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), dialog->findChild<QLineEdit *>(), windowStepTimeout);
        QVERIFY(typeKeys(typed));
        QVERIFY(typeKey(Qt::Key_Return));
        auto *shown = dialog->findChild<QLabel *>(u"message"_s);
        QTRY_COMPARE(shown->text(), message);
        QVERIFY(dialog->isVisible());
        QTRY_VERIFY2(showsWhole(shown), qPrintable(shown->text()));
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            QVERIFY2(!label->isVisible() || showsWhole(label), qPrintable(label->text()));
        answered = true;
        QVERIFY(typeKey(Qt::Key_Escape));
    });
    QVERIFY(typeKey(Qt::Key_G, Qt::ControlModifier));
    QVERIFY(answered);
}

// The open dialog's list tells each file's size and kind whole, under
// headers that show whole.
void TestScreen::openDialogColumnsShowWhole()
{
    const QString folder = dir.filePath(u"valdrenn"_s);
    file(u"valdrenn/bio.dat"_s, QByteArray(164, 'x'));
    bool answered = false;
    answerNextDialogAndClose<QFileDialog>([&](QFileDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog, windowStepTimeout));
        auto *list = dialog->findChild<QTreeView *>(u"treeView"_s);
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        QAbstractItemModel *model = list->model();
        QModelIndex bio;
        QTRY_VERIFY((bio = model->index(0, 0, list->rootIndex())).isValid());
        QTRY_COMPARE(bio.data().toString(), u"bio.dat"_s);
        const QHeaderView *header = list->header();
        for (int column = 0; column < model->columnCount(list->rootIndex()); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            const QString text = model->index(bio.row(), column, list->rootIndex()).data().toString();
            const int textWidth = list->fontMetrics().horizontalAdvance(text);
            QVERIFY2(list->visualRect(model->index(bio.row(), column, list->rootIndex())).width() > textWidth +
                                                                                                   (column == 0 ? 20 : 4),
                     qPrintable(text));
            QVERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(title) + 8,
                     qPrintable(title));
            QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <= list->viewport()->width(),
                     qPrintable(title));
        }
        answered = true;
        dialog->reject();
    });
    QVERIFY(typeKey(Qt::Key_O, Qt::ControlModifier));
    QVERIFY(answered);
    QVERIFY(QDir(folder).exists());
}

// A path too long for a line of the crash copy's question goes on in the
// next after one of its "/" (or, in a copy's name in the cache folder, the
// "%" that stands for one), never inside a name; the question shows whole.
void TestScreen::crashCopyQuestionBreaksPathsAtSlashes()
{
    const QString folder = u"valdrenn/records-of-the-fen-and-the-marches/second-edition-with-notes"_s;
    const QString path = file(folder + u"/bio.dat"_s, "record\0\0"_ba);
    QVERIFY(QDir().mkpath(dir.filePath(u"cache/bioedit"_s)));
    const QString copy =
        file(u"cache/bioedit/"_s + QString(path).replace(u'/', u'%') + u".crash-copy-Ab12Cd"_s, "old\0\0"_ba);
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));

    SeenBox question;
    QStringList lines;
    bool whole = false;
    answerNextMessageBox(&question, [&](QMessageBox *box) {
        QVERIFY(QTest::qWaitForWindowExposed(box, windowStepTimeout));
        const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
        lines = wrappedLines(label);
        whole = showsWhole(label);
        pressKey(box, Qt::Key_Escape);
    });
    window->openFiles({path});
    QVERIFY(question.shown);
    QVERIFY(whole);
    QVERIFY2(lines.size() > 3, qPrintable(lines.join(u'|')));
    for (qsizetype at = 0; at + 1 < lines.size(); ++at) {
        const QString line = QString(lines[at]).remove(QChar(0x2060));
        const QChar last = line.isEmpty() ? QChar(u' ') : line.back();
        QVERIFY2(last == QChar(0x200B) || last == QChar::LineSeparator || last == u' ', qPrintable(lines.join(u'|')));
    }
}

// The text does not touch the window's left edge.
void TestScreen::editorKeepsRoomBeforeText()
{
    window->openFiles({file(u"room.txt"_s, "Wide text")});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view);
    QsciScintilla *memo = view->Memo1();
    QVERIFY(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, 0L) >= 3);
    memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QVERIFY(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, 0L) >= 3);
}

void TestScreen::longLoadShowsTextBackground_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("percent");
    // A record file is measured first and then decoded into the editor.
    QTest::newRow("record file, decoding") << u"long/bio.dat"_s << recordFile(20000) << 80;
    QTest::newRow("plain text") << u"long/notes.txt"_s << recordFile(20000).replace('\0', '\n') << 50;
}

// While a long file loads, its window's text area shows the text's
// background.
void TestScreen::longLoadShowsTextBackground()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, percent);
    // As files named on the command line do, the file opens before the
    // window is on the screen, which shows it while the file loads.
    closeMainWindow();
    window = std::make_unique<TfrmMain>(nullptr, OpeningOptions{LoadOptions{16384}, ProgressTiming{0, 0}});
    const QString path = file(name, content);
    QColor seen;
    QColor paper;
    whenProgressReaches(window.get(), percent, [&] {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), windowStepTimeout));
        QsciScintilla *memo = viewInFront(*window)->Memo1();
        paper = memo->paper();
        const auto centre = [memo] {
            const QImage image = onScreen(memo->viewport());
            return image.pixelColor(image.width() / 2, image.height() / 2);
        };
        static_cast<void>(QTest::qWaitFor([&] { return (seen = centre()) == paper; }, windowStepTimeout));
    });
    window->openFiles({path});
    QVERIFY(paper.isValid());
    QCOMPARE(seen, paper);
}

// The sample file that README's first command opens is a record file with
// escapes, a look-alike of one and a byte of Windows' 8-bit text.
void TestScreen::sampleRecordFile()
{
    const QString sample = QStringLiteral(SAMPLES_DIR "/bio.dat");
    window->openFiles({sample});
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view);
    QVERIFY(view->isLoaded());
    QCOMPARE(view->kind().format, TextFormat::Records);
    QCOMPARE(view->lines(), (QByteArrayList{
                                "Aldric Venn, born in the winter of 1104 at Harrow Fen.<10>",
                                "Served the Margrave of Valdrenn as<9>scribe<9>and cartographer.",
                                "A note in the margin reads <60>12> in red ink.",
                                "His motto, <147>Ink outlasts iron<148>, is carved over the door.",
                                "Died 1171<13><10>buried at St. Orm<233>'s.",
                            }));
    QVERIFY(!view->isModified());
}

QTEST_MAIN(TestScreen)
#include "tst_screen.moc"
