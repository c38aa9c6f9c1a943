// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontdialog.h"
#include "memo.h"
#include "opendialog.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The warnings of the program's own logging categories while one of these
// lives: each says which detail of the toolkit is missing and what the
// program does without it.
class ProgramWarnings
{
public:
    ProgramWarnings()
    {
        gathered().clear();
        previous() = qInstallMessageHandler(note);
    }
    ~ProgramWarnings() { qInstallMessageHandler(previous()); }

    bool none() const { return gathered().isEmpty(); }
    QString text() const { return gathered().join(QLatin1Char('\n')); }

private:
    static QStringList &gathered()
    {
        static QStringList warnings;
        return warnings;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void note(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
            QByteArrayView(context.category).startsWith("bioedit."))
            gathered().append(message);
        previous()(type, context, message);
    }
};

} // namespace

// The program relies on a few details of how Qt and QScintilla build their
// widgets, which their interfaces do not promise. Each still holds in the Qt
// and QScintilla built against; where a new version changes one, the program
// does without it and warns, and these tests fail naming it.
class TestToolkitDetails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void editorSlotOfTheCaretColumn();
    void openDialogParts();
    void fontDialogParts();

private:
    QTemporaryDir home;
};

void TestToolkitDetails::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
}

void TestToolkitDetails::editorSlotOfTheCaretColumn()
{
    const ProgramWarnings warnings;
    const MemoEditor memo;
    QVERIFY2(warnings.none(), qPrintable(warnings.text()));
}

void TestToolkitDetails::openDialogParts()
{
    const ProgramWarnings warnings;
    const TOpenDialog dialog;
    QVERIFY2(warnings.none(), qPrintable(warnings.text()));
}

// The style list is looked for each time the dialog shows a font.
void TestToolkitDetails::fontDialogParts()
{
    const QString first = QStringLiteral("DejaVu Sans Mono"), second = QStringLiteral("DejaVu Serif");
    QVERIFY(QFontDatabase::hasFamily(first) && QFontDatabase::hasFamily(second));
    const ProgramWarnings warnings;
    TFontDialog dialog(QFont(first, 10), Qt::black);
    QTimer::singleShot(0, &dialog, [&] {
        dialog.setCurrentFont(QFont(second, 10));
        dialog.reject();
    });
    dialog.execute();
    QVERIFY2(warnings.none(), qPrintable(warnings.text()));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("colorButton")));
}

QTEST_MAIN(TestToolkitDetails)
#include "tst_toolkitdetails.moc"
