// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandoptions.h"
#include "keptfile.h"
#include "realprogram.h"

#include <QtTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The real program, started as from a shell: the files it is given, and what
// it answers without a window.
class TestProgram : public QObject, private RealProgram
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void helpNamesFiles();
    void opensFilesNamedOnCommandLine();
    void missingFileGivesErrorBox();
    void altKeys();
    void endsWithNothingKeepingIt();
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void optionMistakes_data();
    void optionMistakes();
    void versionInGnuForm();
    void noDisplayToOpen();
    void helpAndManualNameEveryOption();
    void argumentsAfterDashesAreFiles_data();
    void argumentsAfterDashesAreFiles();
    void dotsAfterALink();
    void nameNotUtf8();

};

void TestProgram::initTestCase()
{
    setUp();
}

void TestProgram::cleanup()
{
    tearDown();
}

void TestProgram::helpNamesFiles()
{
    QVERIFY(start({QStringLiteral("--help")}));
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(program.readAllStandardOutput().contains("[FILE]..."));
}

// Relative names open against the working folder, each in its own window,
// in order: the last one is active, and the one before it comes next.
void TestProgram::opensFilesNamedOnCommandLine()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("first.txt")), "first");
    writeContent(work.filePath(QStringLiteral("sub/second.txt")), "second");
    QVERIFY(start({QStringLiteral("first.txt"), QStringLiteral("sub/second.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(type(QStringLiteral("2")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("sub/second.txt"))), "2second"_ba,
                              windowStepTimeout);
    QVERIFY(closeChangedWindow());
    QVERIFY(type(QStringLiteral("1")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("first.txt"))), "1first"_ba, windowStepTimeout);
    QVERIFY(closeChangedWindow());

    QVERIFY(endsOnCtrlF4());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
}

// The error box of a missing file comes first; the file after it opens all
// the same.
void TestProgram::missingFileGivesErrorBox()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("present.txt")), "present");
    QVERIFY(start({QStringLiteral("missing.txt"), QStringLiteral("present.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("bioedit")));
    QVERIFY(keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(type(QStringLiteral("+")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("present.txt"))), "+present"_ba,
                              windowStepTimeout);
    QVERIFY(closeChangedWindow());
    QVERIFY(keys({QStringLiteral("ctrl+F4")}));
    QVERIFY(endsOnCtrlF4());
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("missing.txt"))));
}

// An Alt key that no menu takes types nothing, and the close question takes
// Alt with its answers' letters.
void TestProgram::altKeys()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("yes.txt")), "yes");
    writeContent(work.filePath(QStringLiteral("no.txt")), "no");
    const KeptFile no(work.filePath(QStringLiteral("no.txt")));
    QVERIFY(start({QStringLiteral("no.txt"), QStringLiteral("yes.txt")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));

    QVERIFY(keys({QStringLiteral("alt+q"), QStringLiteral("alt+w"), QStringLiteral("alt+n")}) &&
            type(QStringLiteral("+")) && keys({QStringLiteral("ctrl+F4")}));
    QVERIFY(hasKeyboard(QStringLiteral("Confirm")) && keys({QStringLiteral("alt+y")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(QStringLiteral("yes.txt"))), "+yes"_ba, windowStepTimeout);

    QVERIFY(type(QStringLiteral("-")) && keys({QStringLiteral("ctrl+F4")}));
    QVERIFY(hasKeyboard(QStringLiteral("Confirm")) && keys({QStringLiteral("alt+n")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(endsOnCtrlF4());
    QVERIFY(no.isAsItWas());
}

// The program ends when its window closes, also after the open dialog has
// listed folders and the clipboard holds its text: nothing it started
// keeps it waiting.
void TestProgram::endsWithNothingKeepingIt()
{
    const QDir work(program.workingDirectory());
    writeContent(work.filePath(QStringLiteral("sub/bio.dat")), "record\0\0"_ba);
    QVERIFY(start({}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(keys({QStringLiteral("ctrl+o")}));
    QVERIFY(hasKeyboard(QStringLiteral("Load Bio.dat file")));
    QVERIFY(type(work.filePath(QStringLiteral("sub/bio.dat"))) && keys({QStringLiteral("Return")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"), QStringLiteral("ctrl+F4")}));

    QVERIFY(endsOnCtrlF4());
}

namespace {

const QByteArray usage = "Usage: bioedit [OPTION]... [FILE]... [-- FILE...]\n"_ba;
const QByteArray version = "bioedit (Valdrenn Bio Editor) " BIOEDIT_VERSION "\n"_ba;

struct Ended
{
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs the program to its end with these arguments, with the display of the
// suite's X server or without any.
Ended runAlone(const QProcess &program, const QStringList &arguments, bool withDisplay)
{
    QProcessEnvironment environment = program.processEnvironment();
    if (!withDisplay)
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
    QProcess alone;
    alone.setProcessEnvironment(environment);
    alone.setWorkingDirectory(program.workingDirectory());
    alone.start(QStringLiteral(BIOEDIT_PROGRAM), arguments);
    if (!alone.waitForFinished(30000)) {
        alone.kill();
        alone.waitForFinished();
        return {};
    }
    if (alone.exitStatus() != QProcess::NormalExit)
        return {-1, alone.readAllStandardOutput(), alone.readAllStandardError()};
    return {alone.exitCode(), alone.readAllStandardOutput(), alone.readAllStandardError()};
}

// The left column of the option lines of --help: "-h, --help", "-style NAME".
QByteArrayList helpOptions(const QByteArray &help)
{
    QByteArrayList options;
    static const QRegularExpression line(QStringLiteral("^  (-\\S.*?)(  |$)"));
    for (const QByteArray &text : help.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch())
            options.append(match.captured(1).toUtf8());
    }
    return options;
}

// The tags of the paragraphs of the manual page's OPTIONS section, in the
// same form: the arguments of the font macro that starts the line after
// each .TP, joined, with the page's escaped hyphens as hyphens.
QByteArrayList manualOptions(const QByteArray &page)
{
    QByteArrayList options;
    bool inOptions = false;
    bool tag = false;
    static const QRegularExpression argument(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    for (const QByteArray &line : page.split('\n')) {
        if (line.startsWith(".SH "))
            inOptions = line == ".SH OPTIONS";
        if (!inOptions)
            continue;
        if (tag && line.startsWith(".B")) {
            QString joined;
            const QString macroArguments = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
            QRegularExpressionMatchIterator arguments = argument.globalMatch(macroArguments);
            while (arguments.hasNext()) {
                const QRegularExpressionMatch match = arguments.next();
                joined += match.captured(1) + match.captured(2);
            }
            options.append(joined.replace(QStringLiteral("\\-"), QStringLiteral("-")).toUtf8());
        }
        tag = line == ".TP";
    }
    return options;
}

} // namespace

void TestProgram::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << usage;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << usage;
    QTest::newRow("--help after a file") << QStringList{QStringLiteral("a.txt"), QStringLiteral("--help")} << usage;
    QTest::newRow("--help after a toolkit's option")
        << QStringList{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--help")} << usage;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << version;
    QTest::newRow("--version before an unknown option")
        << QStringList{QStringLiteral("--version"), QStringLiteral("--bogus")} << version;
}

// What asks for text alone is answered before the toolkit starts: no display
// is needed, and the program ends with success.
void TestProgram::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, answer);
    const Ended ended = runAlone(program, arguments, false);

    QCOMPARE(ended.status, 0);
    QVERIFY2(ended.output.startsWith(answer), ended.output.constData());
    QCOMPARE(ended.errors, QByteArray());
}

void TestProgram::optionMistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withDisplay");
    QTest::addColumn<QByteArray>("mistake");

    const QByteArray unknown = "bioedit: unknown option '--bogus'\n"_ba;
    for (const bool withDisplay : {false, true}) {
        const char *where = withDisplay ? " with a display" : " without a display";
        QTest::addRow("--bogus%s", where) << QStringList{QStringLiteral("--bogus")} << withDisplay << unknown;
        QTest::addRow("--bogus after a file%s", where)
            << QStringList{QStringLiteral("a.txt"), QStringLiteral("--bogus")} << withDisplay << unknown;
        QTest::addRow("--bogus before --help%s", where)
            << QStringList{QStringLiteral("--bogus"), QStringLiteral("--help")} << withDisplay << unknown;
        QTest::addRow("-x%s", where) << QStringList{QStringLiteral("-x")} << withDisplay
                                     << "bioedit: unknown option '-x'\n"_ba;
        QTest::addRow("-style without its name%s", where)
            << QStringList{QStringLiteral("a.txt"), QStringLiteral("-style")} << withDisplay
            << "bioedit: option '-style' requires an argument\n"_ba;
    }
}

// A mistake in the options ends the program as GNU programs end, before any
// window opens: its line and the way to help on standard error, status 2.
void TestProgram::optionMistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withDisplay);
    QFETCH(QByteArray, mistake);
    const Ended ended = runAlone(program, arguments, withDisplay);

    QCOMPARE(ended.status, 2);
    QCOMPARE(ended.errors, mistake + "Try 'bioedit --help' for more information.\n"_ba);
    QCOMPARE(ended.output, QByteArray());
}

// Without a display the program says so and ends, rather than letting the
// toolkit abort.
void TestProgram::noDisplayToOpen()
{
    const Ended ended = runAlone(program, {QStringLiteral("a.txt")}, false);
    QCOMPARE(ended.status, 1);
    QCOMPARE(ended.errors, "bioedit: no display to open: DISPLAY and WAYLAND_DISPLAY are not set\n"_ba);
    QCOMPARE(ended.output, QByteArray());
    QVERIFY(!QFileInfo::exists(QDir(program.workingDirectory()).filePath(QStringLiteral("a.txt"))));
}

void TestProgram::versionInGnuForm()
{
    const Ended ended = runAlone(program, {QStringLiteral("--version")}, false);
    QCOMPARE(ended.status, 0);
    QCOMPARE(ended.output, version + BIOEDIT_COPYRIGHT "\n"
                                     "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                                     "This is free software: you are free to change and redistribute it.\n"
                                     "There is NO WARRANTY, to the extent permitted by law.\n"_ba);
    QVERIFY(QByteArray(BIOEDIT_COPYRIGHT).startsWith("Copyright (C) 20"));
}

// --help and the manual page name the options that the program takes, each
// with the name of its value, in the same order, and --help where bugs go.
void TestProgram::helpAndManualNameEveryOption()
{
    QByteArrayList taken;
    for (const CommandOption::Owner owner : {CommandOption::Program, CommandOption::Toolkit}) {
        for (const CommandOption &option : commandOptions) {
            if (option.owner != owner)
                continue;
            QByteArray named = option.shortName ? QByteArray(option.shortName) + ", " : QByteArray();
            named += option.name;
            if (option.value)
                named += QByteArray(" ") + option.value;
            taken.append(named);
        }
        if (owner == CommandOption::Program)
            taken.append(endOfOptions);
    }
    const Ended help = runAlone(program, {QStringLiteral("--help")}, false);
    QCOMPARE(help.status, 0);
    QCOMPARE(helpOptions(help.output), taken);
    QVERIFY2(help.output.contains("\nReport bugs to: <" BIOEDIT_BUG_ADDRESS ">\n"), help.output.constData());
    QCOMPARE(manualOptions(contentOf(QStringLiteral(BIOEDIT_MANUAL))), taken);
}

void TestProgram::argumentsAfterDashesAreFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("active");

    QTest::newRow("-reverse") << QStringList{QStringLiteral("--"), QStringLiteral("-reverse")} << "-reverse";
    QTest::newRow("-style fusion")
        << QStringList{QStringLiteral("--"), QStringLiteral("-style"), QStringLiteral("fusion")} << "fusion";
    QTest::newRow("--help") << QStringList{QStringLiteral("--"), QStringLiteral("--help")} << "--help";
}

// After "--" an argument that looks like an option of the toolkit's or the
// program's own is a file's name: it opens, and the last one has the keys.
void TestProgram::argumentsAfterDashesAreFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, active);
    const QDir work(program.workingDirectory());
    for (const QString &name : arguments.mid(1))
        writeContent(work.filePath(name), "file");
    QVERIFY(start(arguments));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("x")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(work.filePath(active)), "xfile"_ba, windowStepTimeout);
    for (const QString &name : arguments.mid(1))
        QFile::remove(work.filePath(name));
}

// The file opened is the one the shell reads under that name: after a link to
// a folder, ".." is the parent of the folder it leads to.
void TestProgram::dotsAfterALink()
{
    const QDir work(program.workingDirectory());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("elsewhere/target")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere/target")), work.filePath(QStringLiteral("link-dir"))));
    writeContent(dir.filePath(QStringLiteral("elsewhere/bio.dat")), "elsewhere\0\0"_ba);
    writeContent(work.filePath(QStringLiteral("bio.dat")), "here\0\0"_ba);
    QVERIFY(start({QStringLiteral("link-dir/../bio.dat")}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("x")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentOf(dir.filePath(QStringLiteral("elsewhere/bio.dat"))), "xelsewhere\0\0"_ba,
                              windowStepTimeout);
    QCOMPARE(contentOf(work.filePath(QStringLiteral("bio.dat"))), "here\0\0"_ba);
}

// A name that is not UTF-8, as a shell passes it: that file opens and is
// saved, and the file whose name reads the same as text stays as it is.
void TestProgram::nameNotUtf8()
{
    const QByteArray work = QFile::encodeName(program.workingDirectory());
    writeExactly(work + "/\xfe.txt", "exact");
    writeExactly(work + "/\xef\xbf\xbd.txt", "look-alike");
    program.setProgram(QStringLiteral("/bin/sh"));
    QVERIFY(start({QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '\\376.txt')\""),
                   QStringLiteral(BIOEDIT_PROGRAM)}));
    QVERIFY(hasKeyboard(QStringLiteral("Valdrenn Bio Editor")));
    QVERIFY(type(QStringLiteral("!")) && keys({QStringLiteral("ctrl+s")}));
    QTRY_COMPARE_WITH_TIMEOUT(contentAt(work + "/\xfe.txt"), "!exact"_ba, windowStepTimeout);
    QCOMPARE(contentAt(work + "/\xef\xbf\xbd.txt"), "look-alike"_ba);
    unlink((work + "/\xfe.txt").constData());
    unlink((work + "/\xef\xbf\xbd.txt").constData());
}



QTEST_MAIN(TestProgram)
#include "tst_bioedit.moc"
