// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs.h"
#include "mainbio.h"
#include "mainwindowcase.h"
#include "testfiles.h"
#include "viewchld.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// Reads column 0 of the top rows in the model's order, so two results are equal only when the same
// texts stand in the same order.
QStringList rowsOf(const QListView *list)
{
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        rows.append(list->model()->index(row, 0).data().toString());
    return rows;
}

// The dialog's list that shows these rows.
QListView *listShowing(QFontDialog *dialog, const QStringList &rows)
{
    // The search goes through children at any depth and tells the lists apart by their rows alone,
    // as families, styles and the like are all shown in list views. Rows that differ in one text
    // or in order are no match, and then the caller gets nullptr.
    for (QListView *list : dialog->findChildren<QListView *>())
        if (rowsOf(list) == rows)
            return list;
    return nullptr;
}

void clickRow(QListView *list, const QString &text)
{
    // A text that is not in the list gives row -1 and so an invalid index, which fails the check
    // below with the text in the message. That failure leaves this function only; the caller goes
    // on.
    const QModelIndex index = list->model()->index(int(rowsOf(list).indexOf(text)), 0);
    QVERIFY2(index.isValid(), qPrintable(text));
    // A row scrolled out of view has its rectangle outside the viewport, where the click would
    // miss it.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

} // namespace

// The font dialog of Change View Font as the user works it: a family clicked
// or typed into its list, perhaps a style clicked, then OK.
class TestFontDialog : public QObject, private MainWindowCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void styleOfChosenFamily_data();
    void styleOfChosenFamily();
};

void TestFontDialog::initTestCase()
{
    useOwnHome();
}

void TestFontDialog::init()
{
    openMainWindow();
    window->openFiles({file(QStringLiteral("font.txt"), "text")});
}

void TestFontDialog::cleanup()
{
    closeMainWindow();
}

void TestFontDialog::styleOfChosenFamily_data()
{
    // An empty firstFamily skips the clicks on family and style; an empty family skips the typing,
    // so that the first family stays.
    QTest::addColumn<QString>("firstFamily");
    QTest::addColumn<QString>("pickedStyle");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<int>("weight");

    QTest::newRow("no style picked") << "" << "" << "DejaVu Sans Mono" << false << int(QFont::Normal);
    QTest::newRow("bold picked, family changed after")
        << "DejaVu Sans" << "Bold" << "DejaVu Serif" << false << int(QFont::Bold);
    // The style is picked as Oblique in one family and must come out as italic in the next.
    QTest::newRow("oblique picked, a family with italics after")
        << "DejaVu Sans Mono" << "Oblique" << "DejaVu Serif" << true << int(QFont::Normal);
    QTest::newRow("bold oblique picked, family kept")
        << "DejaVu Sans Mono" << "Bold Oblique" << "" << true << int(QFont::Bold);
}

// A family comes in its regular style unless the user picks another, which
// the next family keeps as near as it has it.
void TestFontDialog::styleOfChosenFamily()
{
    QFETCH(QString, firstFamily);
    QFETCH(QString, pickedStyle);
    QFETCH(QString, family);
    QFETCH(bool, italic);
    QFETCH(int, weight);
    // In the last row family is empty, so DejaVu Sans Mono is expected at the end; in the others
    // it is the typed one.
    const QString chosenFamily = family.isEmpty() ? firstFamily : family;

    // Set up before the action below opens the dialog. The function refers to this test's locals,
    // and a check that fails in it ends only the function, not the test.
    answerNextDialogAndClose<QFontDialog>([&](QFontDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog, windowStepTimeout));
        QListView *families = listShowing(dialog, QFontDatabase::families());
        QVERIFY(families);
        if (!firstFamily.isEmpty()) {
            clickRow(families, firstFamily);
            // Looked up only after the click on the family, as the style list is recognised by
            // holding just that family's styles.
            QListView *styles = listShowing(dialog, QFontDatabase::styles(firstFamily));
            QVERIFY(styles);
            clickRow(styles, pickedStyle);
        }
        if (!family.isEmpty()) {
            // The keys go to the widget with the focus, so the list must have it before the
            // family's name is typed.
            families->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), families, windowStepTimeout);
            QVERIFY(typeKeys(family));
            QCOMPARE(families->currentIndex().data().toString(), family);
        }
        QTRY_COMPARE(dialog->currentFont().family(), chosenFamily);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    window->findChild<QAction *>(QStringLiteral("mnuFont"))->trigger();

    const QMdiSubWindow *front = window->findChild<QMdiArea *>()->currentSubWindow();
    QVERIFY(front);
    auto *view = qobject_cast<TfrmViewForm *>(front->widget());
    // QFontInfo tells the font really in use, not the one asked for, so a family replaced by
    // another would show here.
    const QFontInfo shown(view->font());
    QCOMPARE(shown.family(), chosenFamily);
    QCOMPARE(shown.italic(), italic);
    QCOMPARE(shown.weight(), weight);
}

QTEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
