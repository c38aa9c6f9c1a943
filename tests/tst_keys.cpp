#include "dialogs.h"
#include "editortext.h"
#include "mainbio.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Keys with Alt, typed where a user types them: in a view window's editor
// and in the close question.
class TestKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void altKeysInEditor_data();
    void altKeysInEditor();
    void closeQuestionKeys_data();
    void closeQuestionKeys();

private:
    QMdiArea *area() const { return window->findChild<QMdiArea *>(); }
    TfrmViewForm *open(const QString &name, const QByteArray &content);

    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> window;
};

void TestKeys::initTestCase()
{
    QVERIFY(dir.isValid());
    qputenv("HOME", QFile::encodeName(dir.path()));
}

void TestKeys::init()
{
    window = std::make_unique<TfrmMain>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get(), windowStepTimeout));
}

void TestKeys::cleanup()
{
    closeUnasked(window);
}

TfrmViewForm *TestKeys::open(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    writeContent(path, content);
    window->OpenFiles({path});
    TfrmViewForm *view = viewInFront(*window);
    return view && focusEditor(view) ? view : nullptr;
}

void TestKeys::altKeysInEditor_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("opensMenu");
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    QTest::newRow("Alt+F, the File menu") << Qt::Key_F << alt << "mnuFile";
    QTest::newRow("Alt+E, the Edit menu") << Qt::Key_E << alt << "mnuEdit";
    QTest::newRow("Alt+W: the Windows menu has no mnemonic") << Qt::Key_W << alt << "";
    for (const Qt::Key key : {Qt::Key_Q, Qt::Key_A, Qt::Key_Z, Qt::Key_1})
        QTest::addRow("Alt+%c", char(key)) << key << alt << "";
    QTest::newRow("Alt+Shift+Q") << Qt::Key_Q << (Qt::AltModifier | Qt::ShiftModifier) << "";
}

// An Alt key that no menu takes types nothing; the menus' own open them.
void TestKeys::altKeysInEditor()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, opensMenu);
    TfrmViewForm *view = open(QStringLiteral("alt.txt"), "text");
    QVERIFY(view);

    QVERIFY(typeKey(key, modifiers));
    if (!opensMenu.isEmpty()) {
        auto *menu = window->findChild<QMenu *>(opensMenu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(visiblePopups(), QWidgetList{menu});
        QVERIFY(typeKey(Qt::Key_Escape));
        QTRY_VERIFY(!menu->isVisible());
    } else {
        QCOMPARE(visiblePopups(), QWidgetList());
    }
    QCOMPARE(editorText(view), "text"_ba);
    QVERIFY(!view->Memo1()->isModified());
}

void TestKeys::closeQuestionKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Alt+Y") << Qt::Key_Y << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    QTest::newRow("Alt+N") << Qt::Key_N << Qt::KeyboardModifiers(Qt::AltModifier) << false;
    QTest::newRow("Y") << Qt::Key_Y << Qt::KeyboardModifiers() << true;
    QTest::newRow("N") << Qt::Key_N << Qt::KeyboardModifiers() << false;
}

// The answers' mnemonics, with Alt or without, answer the question once.
void TestKeys::closeQuestionKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, saved);
    TfrmViewForm *view = open(QStringLiteral("question.txt"), "text");
    QVERIFY(view);
    typeAtEnd(view, QStringLiteral("!"));
    const QPointer<TfrmViewForm> closing = view;

    SeenBox question;
    bool answeredByKey = false;
    answerNextMessageBox(&question, [&](QMessageBox *box) {
        static_cast<void>(QTest::qWaitFor([box] { return box->isActiveWindow(); }));
        QVERIFY(typeKey(key, modifiers));
        answeredByKey = QTest::qWaitFor([box] { return !box->isVisible(); });
        if (!answeredByKey)
            box->reject();
    });
    QVERIFY(typeKey(Qt::Key_F4, Qt::ControlModifier));
    QVERIFY(question.shown);
    QVERIFY(answeredByKey);
    QCOMPARE(question.title, QStringLiteral("Confirm"));
    QTRY_VERIFY(closing.isNull());
    QCOMPARE(contentOf(dir.filePath(QStringLiteral("question.txt"))), saved ? "text!"_ba : "text"_ba);
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
