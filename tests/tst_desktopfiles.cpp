// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Checks the desktop integration files in a finished install under INSTALLED_PREFIX. Most tests
// read an installed file through keysOf or metainfoValues and compare its values with fixed
// strings or with another installed file; the rest run a validator or man on the tree, or ask Qt's
// MIME database about file names. The helpers return empty results when a file can't be opened, so
// a missing file shows up as a failed comparison. initTestCase points the XDG variables at the
// tree before any test uses the MIME database.
const QDir installed(QStringLiteral(INSTALLED_PREFIX "/share"));

// The keys of a file of one group, as a desktop entry or the cache of them.
QMap<QString, QString> keysOf(const QString &path)
{
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // A group header such as "[Desktop Entry]" has no "=", so indexOf gives -1 and the line is
        // skipped, as is one that starts with "=". Only the first "=" divides: "a=b=c" gives key
        // "a" and value "b=c". A key that occurs twice keeps its last value.
        if (equals > 0)
            keys.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return keys;
}

// The outcome of a finished program. A status of -1 stands for no normal exit: not started,
// crashed or still running at the time limit.
struct Ran
{
    int status = -1;
    QByteArray output;
    QByteArray errors;
};

Ran run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    // Without an environment of its own the program inherits this process's, including the XDG
    // variables that initTestCase sets.
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // waitForFinished also returns true for a program that crashed, so the exit status is checked
    // as well. On failure the error string goes ahead of whatever the program wrote to its error
    // channel.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, process.readAllStandardOutput(), process.errorString().toUtf8() + process.readAllStandardError()};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

const QString metainfo = QStringLiteral("metainfo/" BIOEDIT_APP_ID ".metainfo.xml");

// The text of each element of that name in the AppStream file, and of the
// attribute when one is named.
QStringList metainfoValues(const QString &element, const QString &attribute = {})
{
    QFile file(installed.filePath(metainfo));
    QStringList values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&file);
    // Elements match by local name at any depth. readElementText moves the reader on to the
    // matching end tag, so an element nested in a match is not listed separately. Malformed XML
    // ends the loop, and the values read until then are returned.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element)
            values.append(attribute.isEmpty() ? xml.readElementText(QXmlStreamReader::IncludeChildElements)
                                              : xml.attributes().value(attribute).toString());
    return values;
}

} // namespace

// What a desktop learns of the editor from an installed tree: the menu entry
// that passes it files, and the record file's type.
class TestDesktopFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopEntryValidates();
    void desktopEntryOpensFiles();
    void desktopEntryForMenusAndLaunchers();
    void metadataValidates();
    void metadataNamesTheEditor();
    void manualShownAndRendersCleanly();
    void editorOfferedForItsTypes();
    void recordFileType_data();
    void recordFileType();
};

// The MIME database is read from the installed tree before the system's.
void TestDesktopFiles::initTestCase()
{
    // User data takes precedence over XDG_DATA_DIRS, so it is pointed into the tree too, to keep
    // the types of whoever runs the test out of the result.
    qputenv("XDG_DATA_HOME", QFile::encodeName(installed.filePath(QStringLiteral("no-user-data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(installed.path() + QStringLiteral(":/usr/share")));
    // A failure here makes Qt Test skip all the other tests.
    QVERIFY(installed.exists(QStringLiteral("mime/packages/bioedit.xml")));
}

void TestDesktopFiles::desktopEntryValidates()
{
    QProcess validate;
    // Error output is merged in, so the emptiness check below covers both channels and even a mere
    // hint with exit code 0 fails.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"),
                   {installed.filePath(QStringLiteral("applications/bioedit.desktop"))});
    QVERIFY(validate.waitForFinished());
    const QByteArray output = validate.readAll();
    QVERIFY2(output.isEmpty(), output.constData());
    QCOMPARE(validate.exitCode(), 0);
}

void TestDesktopFiles::desktopEntryOpensFiles()
{
    const QMap<QString, QString> entry = keysOf(installed.filePath(QStringLiteral("applications/bioedit.desktop")));
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("bioedit %F"));
    // Desktop entry lists usually end in ";", which would otherwise give an empty last part:
    // "a;b;" becomes "a" and "b".
    const QStringList types = entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY(types.contains(QStringLiteral("text/plain")));
    QVERIFY(types.contains(QStringLiteral("application/x-valdrenn-bio")));
}

// What menus and launchers search and show beside the name.
void TestDesktopFiles::desktopEntryForMenusAndLaunchers()
{
    const QMap<QString, QString> entry = keysOf(installed.filePath(QStringLiteral("applications/bioedit.desktop")));
    QCOMPARE(entry.value(QStringLiteral("GenericName")), QStringLiteral("Text Editor"));
    QCOMPARE(entry.value(QStringLiteral("StartupNotify")), QStringLiteral("true"));
    const QStringList keywords = entry.value(QStringLiteral("Keywords")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY(keywords.contains(QStringLiteral("bio.dat")));
    QVERIFY(keywords.contains(QStringLiteral("text")));
}

// Software centres take the AppStream file only when it validates: no
// error and no warning, without looking anything up on the network.
void TestDesktopFiles::metadataValidates()
{
    const Ran validate =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             installed.filePath(metainfo)});
    const QByteArray told = validate.output + validate.errors;
    QCOMPARE(validate.status, 0);
    for (const QByteArray &line : told.split('\n'))
        QVERIFY2(!line.startsWith("E:") && !line.startsWith("W:"), told.constData());
}

// The AppStream file speaks of the installed editor: its desktop entry, the
// types that entry opens, and this version as its newest release.
void TestDesktopFiles::metadataNamesTheEditor()
{
    QCOMPARE(metainfoValues(QStringLiteral("id")), QStringList{QStringLiteral(BIOEDIT_APP_ID)});
    const QStringList launchables = metainfoValues(QStringLiteral("launchable"));
    QCOMPARE(launchables, QStringList{QStringLiteral("bioedit.desktop")});
    QVERIFY(installed.exists(QStringLiteral("applications/") + launchables.value(0)));
    const QMap<QString, QString> entry = keysOf(installed.filePath(QStringLiteral("applications/bioedit.desktop")));
    // List comparison heeds order, so both files must name the same types in the same sequence.
    QCOMPARE(metainfoValues(QStringLiteral("mediatype")),
             entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    QCOMPARE(metainfoValues(QStringLiteral("binary")), QStringList{QStringLiteral("bioedit")});
    // The first release element in the file is the one compared, so a new release has to be put on
    // top; older ones are not looked at.
    QCOMPARE(metainfoValues(QStringLiteral("release"), QStringLiteral("version")).value(0),
             QStringLiteral(BIOEDIT_VERSION));
    QCOMPARE(metainfoValues(QStringLiteral("project_license")), QStringList{QStringLiteral("GPL-3.0-or-later")});
}

// "man bioedit" finds the installed page, which renders without a warning of
// any kind.
void TestDesktopFiles::manualShownAndRendersCleanly()
{
    // Starting from the system's environment keeps PATH, by which man and its helpers are found.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANPATH"), installed.filePath(QStringLiteral("man")));
    // A fixed width keeps line breaks the same on every terminal; the phrase looked for below must
    // stay on one line.
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    const QString page = installed.filePath(QStringLiteral("man/man1/bioedit.1.gz"));
    const Ran found = run(QStringLiteral("man"), {QStringLiteral("-w"), QStringLiteral("bioedit")}, environment);
    QCOMPARE(found.status, 0);
    QCOMPARE(found.output.trimmed(), QFile::encodeName(page));

    const Ran shown =
        run(QStringLiteral("man"), {QStringLiteral("--warnings=all"), QStringLiteral("bioedit")}, environment);
    // Checked before the status, so that a failure shows the warnings themselves.
    QVERIFY2(shown.errors.isEmpty(), shown.errors.constData());
    QCOMPARE(shown.status, 0);
    QVERIFY(shown.output.contains("bioedit - edit the Valdrenn biography file"));
    QVERIFY(shown.output.contains("EXIT STATUS"));
}

// The cache from which file managers choose the programs that open a type.
void TestDesktopFiles::editorOfferedForItsTypes()
{
    const QMap<QString, QString> cache = keysOf(installed.filePath(QStringLiteral("applications/mimeinfo.cache")));
    // Splitting at ";" compares whole entries, so a longer name that merely contains
    // "bioedit.desktop" does not count.
    for (const char *type : {"application/x-valdrenn-bio", "text/plain"})
        QVERIFY2(cache.value(QLatin1String(type)).split(QLatin1Char(';')).contains(QStringLiteral("bioedit.desktop")),
                 type);
}

void TestDesktopFiles::recordFileType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("recordFile");

    QTest::newRow("bio.dat") << "bio.dat" << true;
    QTest::newRow("BIO.DAT") << "BIO.DAT" << true;
    QTest::newRow("Bio.Dat in a folder") << "/home/user/valdrenn/Bio.Dat" << true;
    // The whole file name has to match, whatever its case or folder: neither a longer beginning
    // nor an added suffix passes.
    QTest::newRow("mybio.dat") << "mybio.dat" << false;
    QTest::newRow("bio.dat.bak") << "bio.dat.bak" << false;
    QTest::newRow("bio.txt") << "bio.txt" << false;
}

void TestDesktopFiles::recordFileType()
{
    QFETCH(QString, name);
    QFETCH(bool, recordFile);
    // MatchExtension goes by the name alone, so none of the files in the rows needs to exist.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QCOMPARE(type.name() == QLatin1String("application/x-valdrenn-bio"), recordFile);
    if (recordFile)
        QCOMPARE(type.comment(), QStringLiteral("Valdrenn biography file"));
}

QTEST_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
