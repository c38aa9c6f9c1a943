// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortext.h"
#include "steps.h"
#include "testfiles.h"
#include "textcodec.h"
#include "viewchld.h"
#include "viewareacase.h"

#include <Qsci/qsciscintilla.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Makes the two types known to Qt's meta-type system, through which the test data columns are
// stored and fetched.
Q_DECLARE_METATYPE(LineBreak)
Q_DECLARE_METATYPE(TextEncoding)

// What a view window's editor holds once a plain file is open, which goes
// into the editor as it is read: its text, the document kind that its
// longest line asks for, and the encoding and line break of its text, as
// set once the whole file has been seen. Read in small pieces, so that what
// decides comes in any piece.
class TestLoading : public QObject, private ViewAreaCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void plainTextOpensAsItsKind_data();
    void plainTextOpensAsItsKind();
};

void TestLoading::init()
{
    openArea();
}

void TestLoading::cleanup()
{
    closeArea();
}

void TestLoading::plainTextOpensAsItsKind_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("styled");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<LineBreak>("lineBreak");

    // The 2000 lines make 20890 bytes, which pieces of 4096 bytes split in six, so that anything
    // appended comes long after the first piece.
    QByteArray shortLines;
    for (int i = 0; i < 2000; ++i)
        shortLines += "line " + QByteArray::number(i) + "\r\n";
    const QByteArray enormous(30000, 'w');
    QTest::newRow("short lines") << shortLines << false << TextEncoding::utf8() << LineBreak::CrLf;
    // A lone 0xe9 as the last byte is not valid UTF-8. It settles the encoding of the whole text,
    // though all before it is ASCII.
    QTest::newRow("8-bit at the end") << shortLines + "caf\xe9" << false << TextEncoding::windows1252() << LineBreak::CrLf;
    // The first two bytes of a three-byte UTF-8 character with the file ending before the third,
    // so the text cannot be taken as UTF-8.
    QTest::newRow("UTF-8 cut at the end") << shortLines + "\xe2\x9c" << false << TextEncoding::windows1252()
                                          << LineBreak::CrLf;
    // The first break is CR LF, but 2000 LF breaks follow it, and the more frequent kind must win.
    QTest::newRow("LF most after the first piece")
        << "a\r\n" + "line\n"_ba.repeated(2000) << false << TextEncoding::utf8() << LineBreak::Lf;
    QTest::newRow("enormous line first") << enormous + '\n' + shortLines << true << TextEncoding::utf8()
                                         << LineBreak::CrLf;
    QTest::newRow("enormous line amid") << shortLines + enormous + "\r\n" + shortLines << true << TextEncoding::utf8()
                                        << LineBreak::CrLf;
    // The byte 0xff never occurs in UTF-8, and the line it begins has no break after it, so
    // encoding and styles are both decided at the file's end.
    QTest::newRow("enormous last line, 8-bit")
        << shortLines + "\xff" + enormous << true << TextEncoding::windows1252() << LineBreak::CrLf;
    // A line of 10000 bytes must still open without styles, unlike the lines of 30000 bytes above.
    QTest::newRow("longest line that keeps no styles")
        << shortLines + QByteArray(10000, 'w') << false << TextEncoding::utf8() << LineBreak::CrLf;
}

void TestLoading::plainTextOpensAsItsKind()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, styled);
    QFETCH(TextEncoding, encoding);
    QFETCH(LineBreak, lineBreak);
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    writeContent(path, file);
    TfrmViewForm *view = openView(path, LoadOptions{4096});

    QsciScintilla *memo = view->Memo1();
    // The text must equal the file's bytes, including the 8-bit and cut-off ones.
    QVERIFY(editorText(view) == file);
    QVERIFY(!memo->isModified());
    // The option is set on a document that keeps no styles, so it is negated to compare with
    // styled.
    QCOMPARE(!(memo->SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS) &
               QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE),
             styled);
    QCOMPARE(view->kind().encoding, encoding);
    QCOMPARE(view->kind().lineBreak, lineBreak);
    // Code page 0 makes the editor treat each byte as one character, as windows-1252 needs.
    QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE),
             encoding == TextEncoding::utf8() ? long(QsciScintillaBase::SC_CP_UTF8) : 0L);
    // Indexed by the value of LineBreak, so the order here has to match that of its enumerators.
    const long eolModes[] = {QsciScintillaBase::SC_EOL_LF, QsciScintillaBase::SC_EOL_CRLF, QsciScintillaBase::SC_EOL_CR};
    QCOMPARE(memo->SendScintilla(QsciScintillaBase::SCI_GETEOLMODE), eolModes[int(lineBreak)]);
}

QTEST_MAIN(TestLoading)
#include "tst_loading.moc"
