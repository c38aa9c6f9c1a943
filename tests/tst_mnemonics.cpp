// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "fontdialog.h"
#include "gotodialog.h"
#include "languages.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "opendialog.h"
#include "viewchld.h"
#include "viewwindows.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolBar>
#include <QtTest>


namespace {

// The texts of the widgets that the user sees in `scope`: buttons, labels
// and group boxes, hidden ones left out.
QStringList shownTexts(const QWidget *scope)
{
    QStringList texts;
    for (const QWidget *widget : scope->findChildren<QWidget *>()) {
        // isVisibleTo() asks whether the widget would show if `scope` were shown, so a dialog that
        // was never opened can be checked too. With isVisible() the children of such a dialog
        // would all be skipped, and the check would pass on an empty list.
        if (!widget->isVisibleTo(scope))
            continue;
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts.append(button->text());
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts.append(label->text());
        else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            texts.append(group->title());
    }
    return texts;
}

// Takes one level only: a submenu counts with its title, not with the items inside it.
QStringList shownItems(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            texts.append(action->text());
    return texts;
}

// Each Alt key that more than one of the texts offers, with those texts.
QString clashes(const QStringList &texts)
{
    QMap<QString, QStringList> byKey;
    // A text without a mnemonic gives an empty key and is left out, so plain labels never clash
    // with each other.
    for (const QString &text : texts)
        if (const QKeySequence key = QKeySequence::mnemonic(text); !key.isEmpty())
            byKey[key.toString()].append(text);
    QStringList found;
    // "&File" and "&Find" would both land under Alt+F and give "Alt+F: &File, &Find". An empty
    // result means no clash, which is what the callers test for.
    for (auto entry = byKey.cbegin(); entry != byKey.cend(); ++entry)
        if (entry->size() > 1)
            found.append(entry.key() + QStringLiteral(": ") + entry->join(QStringLiteral(", ")));
    return found.join(QStringLiteral("; "));
}

} // namespace

// Every command can be reached from the keyboard: no two items of a menu,
// and no two parts of a window or dialog, offer the same Alt key, in
// English and in each translation.
class TestMnemonics : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uniqueInEveryMenuAndDialog_data();
    void uniqueInEveryMenuAndDialog();
};

void TestMnemonics::initTestCase()
{
    useOwnHome();
}

// `fileMenu` is the title expected of the first menu. It proves that the language is in use;
// without it the German row could pass on English texts.
void TestMnemonics::uniqueInEveryMenuAndDialog_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fileMenu");
    QTest::newRow("English") << QString() << QStringLiteral("&File");
    QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("&Datei");
}

void TestMnemonics::uniqueInEveryMenuAndDialog()
{
    QFETCH(QString, language);
    QFETCH(QString, fileMenu);
    InstalledLanguage installed;
    QVERIFY(installed.install(language));

    // Made once the language is in place, and ended before it goes.
    RUN_STEP(openMainWindow());
    // A failed check returns from the test at once, so the window is closed by a guard. Locals go
    // in reverse order, which puts this before the end of `installed`.
    const auto closeWindow = qScopeGuard([this] { closeMainWindow(); });
    QList<QMdiSubWindow *> windows;
    const QStringList files{QStringLiteral("one.txt"), QStringLiteral("two.txt")};
    QVERIFY(openFilesIn(*window, dir.filePath(language), files, windows));
    TfrmViewForm *view = viewInFront(*window);
    QVERIFY(view);
    // The find bar in full, as Replace shows it.
    window->findChild<QAction *>(QStringLiteral("mnuReplace"))->trigger();
    // shownTexts() leaves out hidden widgets, so the bar must be up before the texts are
    // collected.
    QTRY_VERIFY(window->findChild<QToolBar *>(QStringLiteral("findBar"))->isVisible());

    QMenuBar *menuBar = window->menuBar();
    QCOMPARE(menuBar->actions().constFirst()->text(), fileMenu);
    // Menu titles are actions, not widgets, so the loop adds them to this list. They share the
    // window's Alt keys with its buttons and labels, and are compared with them after the loop.
    QStringList mainWindow = shownTexts(window.get());
    for (QAction *menu : menuBar->actions()) {
        mainWindow.append(menu->text());
        // Sent by hand, so that whatever is connected to it can update the items as it would
        // before a real popup.
        emit menu->menu()->aboutToShow();
        QVERIFY2(clashes(shownItems(menu->menu())).isEmpty(),
                 qPrintable(menu->text() + QStringLiteral(" menu: ") + clashes(shownItems(menu->menu()))));
    }
    QVERIFY2(clashes(mainWindow).isEmpty(), qPrintable(QStringLiteral("main window: ") + clashes(mainWindow)));

    GoToDialog goTo(view, window.get());
    const std::pair<const char *, QWidget *> dialogs[] = {
        {"Go To", &goTo}, {"Change View Font", window->FontDialog1()}, {"Open", window->OpenDialog1()}};
    for (const auto &[name, dialog] : dialogs)
        QVERIFY2(clashes(shownTexts(dialog)).isEmpty(),
                 qPrintable(QLatin1String(name) + QStringLiteral(" dialog: ") + clashes(shownTexts(dialog))));

    // Filled while a box is open and checked after it has closed: a failed check inside the lambda
    // would only leave the lambda, before the box was answered.
    QString boxClashes;
    SeenBox about;
    answerNextMessageBox(&about, [&](QMessageBox *box) {
        boxClashes = clashes(shownTexts(box));
        box->accept();
    });
    window->findChild<QAction *>(QStringLiteral("mnuAbout"))->trigger();
    QVERIFY(about.shown);
    QVERIFY2(boxClashes.isEmpty(), qPrintable(QStringLiteral("About: ") + boxClashes));

    // Changes the text, so that closing the view brings up the question.
    view->Memo1()->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 1, "x");
    SeenBox question;
    answerNextMessageBox(&question, [&](QMessageBox *box) {
        boxClashes = clashes(shownTexts(box));
        pressKey(box, Qt::Key_Escape);
    });
    window->findChild<QAction *>(QStringLiteral("mnuClose"))->trigger();
    // `boxClashes` still holds the empty result from the About box, so without this check a
    // question that never came would pass.
    QVERIFY(question.shown);
    QVERIFY2(boxClashes.isEmpty(), qPrintable(QStringLiteral("the question before closing: ") + boxClashes));
}

QTEST_MAIN(TestMnemonics)
#include "tst_mnemonics.moc"
