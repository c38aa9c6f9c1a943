#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QtTest>

namespace {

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
        if (equals > 0)
            keys.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return keys;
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
    void editorOfferedForItsTypes();
    void recordFileType_data();
    void recordFileType();
};

// The MIME database is read from the installed tree before the system's.
void TestDesktopFiles::initTestCase()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(installed.filePath(QStringLiteral("no-user-data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(installed.path() + QStringLiteral(":/usr/share")));
    QVERIFY(installed.exists(QStringLiteral("mime/packages/bioedit.xml")));
}

void TestDesktopFiles::desktopEntryValidates()
{
    QProcess validate;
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
    const QStringList types = entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY(types.contains(QStringLiteral("text/plain")));
    QVERIFY(types.contains(QStringLiteral("application/x-valdrenn-bio")));
}

// The cache from which file managers choose the programs that open a type.
void TestDesktopFiles::editorOfferedForItsTypes()
{
    const QMap<QString, QString> cache = keysOf(installed.filePath(QStringLiteral("applications/mimeinfo.cache")));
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
    QTest::newRow("mybio.dat") << "mybio.dat" << false;
    QTest::newRow("bio.dat.bak") << "bio.dat.bak" << false;
    QTest::newRow("bio.txt") << "bio.txt" << false;
}

void TestDesktopFiles::recordFileType()
{
    QFETCH(QString, name);
    QFETCH(bool, recordFile);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QCOMPARE(type.name() == QLatin1String("application/x-valdrenn-bio"), recordFile);
    if (recordFile)
        QCOMPARE(type.comment(), QStringLiteral("Valdrenn biography file"));
}

QTEST_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
