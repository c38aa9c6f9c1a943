#include "biofile.h"
#include "dialogs.h"
#include "editortext.h"
#include "testfiles.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

class TestViewWindow : public QObject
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

private:
    TfrmViewForm *openView(const QString &path);
    QString file(const QString &name, const QByteArray &content);

    QTemporaryDir dir;
    QMdiArea *area = nullptr;
};

void TestViewWindow::init()
{
    area = new QMdiArea;
    area->resize(800, 600);
    area->show();
    QVERIFY(QTest::qWaitForWindowActive(area));
}

void TestViewWindow::cleanup()
{
    for (QMdiSubWindow *subWindow : area->subWindowList())
        subWindow->findChild<TfrmViewForm *>()->Memo1()->setModified(false);
    delete area;
}

TfrmViewForm *TestViewWindow::openView(const QString &path)
{
    auto *view = new TfrmViewForm;
    area->addSubWindow(view)->show();
    errorOf([&] { view->LoadFile(path); });
    return view;
}

QString TestViewWindow::file(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    writeContent(path, content);
    return path;
}

void TestViewWindow::recordFileByName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("record");
    QTest::newRow("BIO.DAT") << "BIO.DAT" << true;
    QTest::newRow("Bio.Dat") << "Bio.Dat" << true;
    QTest::newRow("folder") << "/games/bio.dat" << true;
    QTest::newRow("drive") << "C:bio.dat" << true;
    QTest::newRow("Windows folder") << "C:\\games\\bio.dat" << true;
    QTest::newRow("backup") << "bio.dat.bak" << false;
    QTest::newRow("prefix") << "mybio.dat" << false;
    QTest::newRow("other extension") << "bio.txt" << false;
    QTest::newRow("folder named bio.dat") << "/bio.dat/notes" << false;
}

void TestViewWindow::recordFileByName()
{
    QFETCH(QString, path);
    QFETCH(bool, record);
    QCOMPARE(TfrmViewForm::IsRecordFile(path), record);

    // The content does not decide: a record file under another name is text.
    const QString folder = dir.filePath(QStringLiteral("byname"));
    QDir().mkpath(folder);
    const QString name = path.section(QRegularExpression(QStringLiteral("[/\\\\:]")), -1);
    const QString real = folder + QLatin1Char('/') + name;
    writeContent(real, QByteArray("A\0B\0\0", 5));
    TfrmViewForm *view = openView(real);
    QCOMPARE(editorText(view), record ? QByteArray("A\r\nB\r\n") : QByteArray("A\0B\0\0", 5));
}

void TestViewWindow::storedSettings()
{
    TfrmViewForm view;
    QCOMPARE(view.windowTitle(), QStringLiteral("frmViewForm"));
    QCOMPARE(view.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(view.font().pixelSize(), 11);
    QCOMPARE(view.Memo1()->objectName(), QStringLiteral("Memo1"));
    QCOMPARE(view.Memo1()->wrapMode(), QsciScintilla::WrapNone);
    QCOMPARE(view.Memo1()->eolMode(), QsciScintilla::EolWindows);
    QVERIFY(!view.Memo1()->isUtf8());
    QCOMPARE(view.Memo1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(view.Memo1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(view.Memo1()->marginWidth(0) + view.Memo1()->marginWidth(1) + view.Memo1()->marginWidth(2), 0);
}

void TestViewWindow::recordFileThroughView()
{
    const QByteArray original("Gorm\0<10>\x0a\xff\0\0\0", 14);
    const QString path = file(QStringLiteral("bio.dat"), original);
    TfrmViewForm *view = openView(path);
    QCOMPARE(view->FileName(), path);
    QCOMPARE(view->windowTitle(), path);
    QCOMPARE(view->Lines(), (QByteArrayList{"Gorm", "<60>10><10><255>", ""}));
    QVERIFY(!view->Memo1()->isModified());

    view->SaveFile();
    QCOMPARE(contentOf(path), original);

    typeAtEnd(view, QStringLiteral("<9>x"));
    const QByteArray longLine(10000, 'L');
    view->Memo1()->append(QString::fromLatin1("\r\n" + longLine));
    view->SaveFile();
    QCOMPARE(contentOf(path), QByteArray("Gorm\0<10>\x0a\xff\0\0\x09x\0", 16) + longLine + QByteArray(2, '\0'));
    QVERIFY(view->Memo1()->isModified());
}

void TestViewWindow::linesRoundTrip_data()
{
    QTest::addColumn<QByteArrayList>("lines");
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
    WriteBioLines(path, lines);
    const QByteArray written = contentOf(path);
    TfrmViewForm *view = openView(path);
    QCOMPARE(view->Lines(), lines);
    view->SaveFile();
    QCOMPARE(contentOf(path), written);
}

void TestViewWindow::plainText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("LF") << QByteArray("one\ntwo\n") << QByteArrayList{"one", "two"} << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("CR") << QByteArray("one\rtwo\r") << QByteArrayList{"one", "two"} << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n") << QByteArrayList{"one", "two"}
                           << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("mixed") << QByteArray("a\n\rb\r\r\nc") << QByteArrayList{"a", "", "b", "", "c"}
                           << QByteArray("a\r\n\r\nb\r\n\r\nc");
    QTest::newRow("no final break") << QByteArray("last") << QByteArrayList{"last"} << QByteArray("last");
    QTest::newRow("empty") << QByteArray() << QByteArrayList() << QByteArray();
    QTest::newRow("0 and 8-bit bytes")
        << QByteArray("a\0b\x80\xff\n\0", 7) << QByteArrayList{QByteArray("a\0b\x80\xff", 5), QByteArray(1, '\0')}
        << QByteArray("a\0b\x80\xff\r\n\0", 8);
}

void TestViewWindow::plainText()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, saved);
    const QString path = file(QStringLiteral("notes.txt"), content);
    TfrmViewForm *view = openView(path);
    QCOMPARE(view->Lines(), lines);
    view->SaveFile();
    QCOMPARE(contentOf(path), saved);
}

void TestViewWindow::typedBytes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << QStringLiteral("Ab<") << QByteArray("Ab<");
    QTest::newRow("Latin-1") << QStringLiteral("é") << QByteArray("\xe9");
    QTest::newRow("outside the code page") << QStringLiteral("€") << QByteArray("?");
}

void TestViewWindow::typedBytes()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    const QString path = file(QStringLiteral("typed.txt"), QByteArray());
    TfrmViewForm *view = openView(path);
    typeAtEnd(view, typed);
    view->SaveFile();
    QCOMPARE(contentOf(path), bytes);
}

void TestViewWindow::tabIsNotTyped()
{
    TfrmViewForm *view = openView(file(QStringLiteral("tab.txt"), "x"));
    typeAtEnd(view, QString());
    QTest::keyClick(view->Memo1(), Qt::Key_Tab);
    QTest::keyClick(view->Memo1(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(editorText(view), QByteArray("x"));
}

void TestViewWindow::closeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Yes by Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("No") << int(Qt::Key_N) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

void TestViewWindow::closeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    const QString path = file(QStringLiteral("bio.dat"), QByteArray("old\0\0", 5));
    QPointer<TfrmViewForm> view = openView(path);
    QPointer<TfrmViewForm> other = openView(file(QStringLiteral("other.txt"), "x"));
    typeAtEnd(view, QStringLiteral("!"));
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(other->parentWidget()));
    QCOMPARE(area->activeSubWindow()->widget(), other.data());

    SeenBox seen;
    QMdiSubWindow *activeDuringQuestion = nullptr;
    answerNextMessageBox(&seen, [&](QMessageBox *box) {
        activeDuringQuestion = area->currentSubWindow();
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
    QVERIFY(activeDuringQuestion);
    QCOMPARE(activeDuringQuestion->widget(), view.data());
    QCOMPARE(contentOf(path), saved ? QByteArray("old\0!\0\0", 7) : QByteArray("old\0\0", 5));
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
    QVERIFY(QDir(folder).removeRecursively());

    SeenBox question, error;
    answerNextMessageBox(&question, [&](QMessageBox *box) {
        answerNextMessageBox(&error, [](QMessageBox *errorBox) { pressKey(errorBox, Qt::Key_Return); });
        pressKey(box, Qt::Key_Return);
    });
    QVERIFY(!view->parentWidget()->close());

    QVERIFY(question.shown);
    QVERIFY(error.shown);
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.text, QStringLiteral("Cannot create file %1.").arg(path));
    QVERIFY(!view.isNull());
    QVERIFY(view->isVisible());
    QCOMPARE(editorText(view), QByteArray("text!"));
    QVERIFY(view->Memo1()->isModified());
}

void TestViewWindow::failedLoad()
{
    const QString path = dir.filePath(QStringLiteral("missing/bio.dat"));
    auto *view = new TfrmViewForm;
    area->addSubWindow(view)->show();
    QCOMPARE(errorOf([&] { view->LoadFile(path); }), QStringLiteral("Cannot open file ") + path);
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
    for (const QString &name : {QStringLiteral("bio.dat"), QStringLiteral("notes.txt")}) {
        const QString folder = dir.filePath(QStringLiteral("vanishing"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + QLatin1Char('/') + name;
        writeContent(path, QByteArray("x\0\0", 3));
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
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(qint64(1) << 31 | 1));
    huge.close();

    TfrmViewForm *view = openView(file(QStringLiteral("before.txt"), "before"));
    QCOMPARE(errorOf([&] { view->LoadFile(path); }), QStringLiteral("Text exceeds memo capacity"));
    QCOMPARE(view->Memo1()->length(), 0);
    QVERIFY(!view->Memo1()->isModified());
    QFile::remove(path);
}

void TestViewWindow::windowsAreIndependent()
{
    const QString path = file(QStringLiteral("bio.dat"), QByteArray("same\0\0", 6));
    TfrmViewForm *first = openView(path);
    TfrmViewForm *second = openView(path);
    typeAtEnd(first, QStringLiteral("1"));
    QCOMPARE(editorText(second), QByteArray("same\r\n"));
    QVERIFY(!second->Memo1()->isModified());

    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(20);
    font.setItalic(true);
    first->setFont(font);
    QPalette palette = first->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    first->setPalette(palette);

    QCOMPARE(first->Memo1()->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(first->Memo1()->font().italic());
    QCOMPARE(first->Memo1()->color(), QColor(Qt::red));
    QCOMPARE(second->Memo1()->font().family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(second->Memo1()->color() != QColor(Qt::red));
    QCOMPARE(QFontInfo(second->Memo1()->font()).pixelSize(), 11);
}

void TestViewWindow::clipboardCommands()
{
    TfrmViewForm *source = openView(file(QStringLiteral("source.txt"), "copied\xe9"));
    TfrmViewForm *target = openView(file(QStringLiteral("target.txt"), QByteArray()));
    source->SelectAll();
    source->Copy();
    target->Paste();
    target->Paste();
    QCOMPARE(editorText(target), QByteArray("copied\xe9" "copied\xe9"));
    target->SelectAll();
    target->Cut();
    QCOMPARE(editorText(target), QByteArray());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copiedécopiedé"));
}

QTEST_MAIN(TestViewWindow)
#include "tst_viewchld.moc"
