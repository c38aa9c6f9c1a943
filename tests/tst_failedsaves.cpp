// SPDX-License-Identifier: GPL-3.0-or-later
#include "editortext.h"
#include "keptfile.h"
#include "savecases.h"
#include "steps.h"
#include "testfiles.h"
#include "viewchld.h"
#include "viewareacase.h"

#include <Qsci/qsciscintilla.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <sys/resource.h>

// A view window's save that the disk takes only part of: renamed into place,
// where a record file's text goes to the disk in one pass, or written in
// place, where it is measured first. The old file stays as it was and the
// editor keeps the edited text, unsaved.
class TestFailedSaves : public QObject, private ViewAreaCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileSizeLimitMidway_data();
    void fileSizeLimitMidway();
};

namespace {

// While it lives, the files that the process writes end at `bytes`, as
// under ulimit -f; the limit before comes back afterwards.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before);
        const rlimit lowered{bytes, before.rlim_max};
        set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &before); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return set; }

private:
    rlimit before{};
    bool set = false;
};

} // namespace

void TestFailedSaves::init()
{
    openArea();
}

void TestFailedSaves::cleanup()
{
    closeArea();
}

void TestFailedSaves::fileSizeLimitMidway_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inPlace");

    QTest::newRow("record file, renamed") << "bio.dat" << false;
    QTest::newRow("record file, in place") << "bio.dat" << true;
    QTest::newRow("plain file, renamed") << "notes.txt" << false;
    QTest::newRow("plain file, in place") << "notes.txt" << true;
}

// The new content is three times what the limit lets the process write, so
// that the save fails after pieces of it are on disk.
void TestFailedSaves::fileSizeLimitMidway()
{
    QFETCH(QString, name);
    QFETCH(bool, inPlace);
    const QString folder = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray old = randomBytes(3 * Megabyte);
    writeContent(path, old);
    QStringList names{name};
    if (inPlace) {
        QCOMPARE(link(path8(path).constData(), path8(folder + QStringLiteral("/other name")).constData()), 0);
        names.append(QStringLiteral("other name"));
        names.sort();
    }
    const KeptFile kept(path);
    TfrmViewForm *view = openView(path);
    typeAtEnd(view, QStringLiteral("+"));
    const QByteArray edited = editorText(view);

    QString outcome;
    {
        const FileSizeLimit limit{rlim_t(Megabyte)};
        QVERIFY(limit.isSet());
        outcome = errorOf([&] { view->SaveFile(); });
    }

    QCOMPARE(outcome, QStringLiteral("Stream write error"));
    QVERIFY(kept.isAsItWas());
    QCOMPARE(filesIn(folder), names);
    QVERIFY(editorText(view) == edited);
    QVERIFY(view->Memo1()->isModified());
    QVERIFY(view->SaveFile());
    QVERIFY(contentOf(path) != old);
}

QTEST_MAIN(TestFailedSaves)
#include "tst_failedsaves.moc"
