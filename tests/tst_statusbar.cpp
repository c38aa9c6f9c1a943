#include "dialogs.h"
#include "editortext.h"
#include "loading.h"
#include "loadprogressbar.h"
#include "mainbio.h"
#include "testfiles.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keys pressed in turn, each written as a QKeySequence names it.
void pressKeys(QWidget *widget, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QKeyCombination combination = QKeySequence(key)[0];
        QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
    }
}

QStringList repeated(const QString &key, int times)
{
    return QStringList(times, key);
}

} // namespace

// What the status bar tells of the active view window.
class TestStatusBar : public QObject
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
    void modified();
    void longLoadShowsProgressAndCancels();

private:
    QStringList shownTexts() const;
    TfrmViewForm *open(const QString &name, const QByteArray &content);
    QMdiArea *area() const { return window->findChild<QMdiArea *>(); }

    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> window;
};

void TestStatusBar::initTestCase()
{
    QVERIFY(dir.isValid());
    qputenv("HOME", QFile::encodeName(dir.path()));
}

void TestStatusBar::init()
{
    window = std::make_unique<TfrmMain>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestStatusBar::cleanup()
{
    for (QMdiSubWindow *subWindow : area()->subWindowList())
        static_cast<TfrmViewForm *>(subWindow->widget())->Memo1()->setModified(false);
    window.reset();
}

QStringList TestStatusBar::shownTexts() const
{
    QStringList texts;
    for (const char *name : {"placeLabel", "columnLabel", "escapeLabel", "kindLabel", "modifiedLabel"})
        texts.append(window->statusBar()->findChild<QLabel *>(QLatin1String(name))->text());
    return texts;
}

TfrmViewForm *TestStatusBar::open(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    writeContent(path, content);
    window->OpenFiles({path});
    auto *view = static_cast<TfrmViewForm *>(area()->currentSubWindow()->widget());
    view->Memo1()->setFocus();
    return view;
}

void TestStatusBar::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("shown");

    const QByteArray records("Gorm\0A\x0a" "B\xe9\0\0", 10); // "Gorm", "A<10>B<233>"
    const auto row = [&](const char *name, const QStringList &keys, const QString &place, const QString &column,
                         const QString &escape) {
        QTest::newRow(name) << "records/bio.dat" << records << keys
                            << QStringList{place, column, escape, "Record file", ""};
    };
    row("start", {}, "Record 1 of 2", "Column 1", "");
    row("before an escape", {"Down", "Right"}, "Record 2 of 2", "Column 2", "byte 10 = 0x0A, line feed");
    // Right steps over a whole escape.
    row("just after an escape", QStringList{"Down"} + repeated("Right", 2), "Record 2 of 2", "Column 6",
        "byte 10 = 0x0A, line feed");
    row("on the next escape", QStringList{"Down"} + repeated("Right", 3), "Record 2 of 2", "Column 7",
        "byte 233 = 0xE9");
    row("end of the last record", {"Down", "End"}, "Record 2 of 2", "Column 12", "byte 233 = 0xE9");
    row("row after the last record", {"Ctrl+End"}, "Record 3 of 2", "Column 1", "");

    QTest::newRow("look-alikes are no escapes")
        << "alike/bio.dat" << QByteArray("<010> <65>\0\0", 12) << repeated("Right", 7)
        << QStringList{"Record 1 of 1", "Column 8", "", "Record file", ""};
    QTest::newRow("escape of <") << "less/bio.dat" << QByteArray("<10>\0\0", 6) << QStringList{"Right"}
                                 << QStringList{"Record 1 of 1", "Column 5", "byte 60 = 0x3C", "Record file", ""};
    QByteArray many;
    for (int i = 0; i < 1234; ++i)
        many += QByteArray("r\0", 2);
    QTest::newRow("counts grouped") << "many/bio.dat" << many + '\0' << QStringList{"Ctrl+End", "Up"}
                                    << QStringList{"Record 1,234 of 1,234", "Column 1", "", "Record file", ""};
    QTest::newRow("plain text") << "notes.txt" << QByteArray("one <10>\ntwo\n") << repeated("Right", 5)
                                << QStringList{"Line 1 of 2", "Column 6", "", "Plain text, UTF-8, LF", ""};
}

void TestStatusBar::texts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, shown);
    TfrmViewForm *view = open(name, content);
    pressKeys(view->Memo1(), keys);
    QTRY_COMPARE(shownTexts(), shown);
}

void TestStatusBar::emptyWithoutWindows()
{
    const QStringList empty(5, QString());
    QCOMPARE(shownTexts(), empty);
    TfrmViewForm *view = open(QStringLiteral("closed/bio.dat"), QByteArray("x\0\0", 3));
    QTRY_COMPARE(shownTexts().first(), QStringLiteral("Record 1 of 1"));
    QTest::keyClick(view->Memo1(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_COMPARE(shownTexts(), empty);
}

void TestStatusBar::followsWindowSwitches()
{
    open(QStringLiteral("switch/bio.dat"), QByteArray("a\0b\0\0", 5));
    TfrmViewForm *plain = open(QStringLiteral("switch/notes.txt"), "one\ntwo\nthree");
    QTRY_COMPARE(shownTexts().first(), QStringLiteral("Line 1 of 3"));
    QTest::keyClick(plain->Memo1(), Qt::Key_F6, Qt::ControlModifier);
    QTRY_COMPARE(shownTexts().first(), QStringLiteral("Record 1 of 2"));
    QCOMPARE(shownTexts()[3], QStringLiteral("Record file"));
}

// Modified shows while the text differs from what was loaded; undoing the
// change takes it away again.
void TestStatusBar::modified()
{
    TfrmViewForm *view = open(QStringLiteral("modified.txt"), "text");
    QTRY_COMPARE(shownTexts()[4], QString());
    typeAtEnd(view, QStringLiteral("!"));
    QTRY_COMPARE(shownTexts()[4], QStringLiteral("Modified"));
    QTRY_COMPARE(shownTexts()[1], QStringLiteral("Column 6"));
    QTest::keyClick(view->Memo1(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(shownTexts()[4], QString());
}

// A long load shows its progress and keeps the windows painted; meanwhile
// the other windows take no input, and the Cancel button ends the load as a
// load that failed.
void TestStatusBar::longLoadShowsProgressAndCancels()
{
    window = std::make_unique<TfrmMain>(nullptr, OpeningOptions{LoadOptions{1024}, 0});
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    TfrmViewForm *other = open(QStringLiteral("long/other.txt"), "other");
    QByteArray records;
    for (int i = 0; i < 100000; ++i)
        records += "record " + QByteArray::number(i) + '\0';
    const QString path = dir.filePath(QStringLiteral("long/bio.dat"));
    writeContent(path, records);

    auto *progress = window->statusBar()->findChild<QProgressBar *>(QStringLiteral("loadProgress"));
    auto *cancel = window->statusBar()->findChild<QPushButton *>(QStringLiteral("cancelLoad"));
    QVERIFY(progress && cancel && !progress->isVisible());
    int seenPercent = -1;
    QTimer whileLoading;
    connect(&whileLoading, &QTimer::timeout, this, [&] {
        if (!cancel->isVisible() || progress->value() < 20)
            return;
        whileLoading.stop();
        seenPercent = progress->value();
        QTest::keyClicks(other->Memo1(), QStringLiteral("typed"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    whileLoading.start(1);
    window->OpenFiles({path});

    QVERIFY(seenPercent >= 20 && seenPercent < 100);
    QVERIFY(!progress->isVisible() && !cancel->isVisible());
    auto *view = static_cast<TfrmViewForm *>(area()->currentSubWindow()->widget());
    QCOMPARE(view->FileName(), path);
    QVERIFY(!view->IsLoaded());
    QCOMPARE(view->Memo1()->length(), 0);
    QCOMPARE(editorText(other), QByteArray("other"));

    SeenBox error;
    answerNextMessageBox(&error, [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
    QTest::keyClick(view->Memo1(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(error.text, QStringLiteral("Cannot save file %1: it was not loaded.").arg(path));
    QCOMPARE(contentOf(path), records);
}

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
