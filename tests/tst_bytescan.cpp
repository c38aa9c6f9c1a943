// SPDX-License-Identifier: GPL-3.0-or-later
// The scans that find the next byte needing work: a word at a time, sixteen
// bytes at a time where SSE2 is there, and the one that the codec uses,
// each against a look at every byte, with the byte at every place of a word
// and of a vector and the scan started at every place of one.
#include "bytescan.h"

#include <QByteArray>
#include <QtTest>

#include <functional>

namespace {

using Find = std::function<const unsigned char *(const unsigned char *, const unsigned char *)>;
using IsStop = bool (*)(unsigned char);

struct ScanOf
{
    const char *name;
    IsStop isStop;
    QList<std::pair<const char *, Find>> finds;
};

template <typename Stops>
ScanOf scanOf(const char *name)
{
    QList<std::pair<const char *, Find>> finds{{"words", bytescan::findStopByWords<Stops>},
                                               {"chosen", bytescan::findStop<Stops>},
                                               {"copying", [](const unsigned char *p, const unsigned char *end) {
                                                    QByteArray out(end - p + bytescan::copySlack, '\0');
                                                    char *o = out.data();
                                                    const unsigned char *stop = bytescan::copyUntilStop<Stops>(p, end, o);
                                                    const bool copied = o - out.data() == stop - p &&
                                                                        std::memcmp(out.constData(), p, size_t(stop - p)) == 0;
                                                    return copied ? stop : nullptr;
                                                }}};
#if BIOEDIT_VECTOR_SCAN
    finds.append({"vectors", bytescan::findStopByVectors<Stops>});
#endif
    return {name, Stops::byte, finds};
}

QList<ScanOf> allScans()
{
    return {scanOf<bytescan::EditorTextStops>("editor text"), scanOf<bytescan::LineBreakStops>("line breaks"),
            scanOf<bytescan::RecordByteStops>("record bytes"), scanOf<bytescan::NonAsciiStops>("non-ASCII")};
}

const unsigned char *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

} // namespace

class TestByteScan : public QObject
{
    Q_OBJECT

private slots:
    void whichBytesStop_data();
    void whichBytesStop();
    void findsTheFirstStopWhereverItLies();
    void findsNoStopInARunWithout();
};

void TestByteScan::whichBytesStop_data()
{
    QTest::addColumn<int>("scan");
    QTest::addColumn<QByteArray>("stops");

    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray list;
        for (int value : values)
            list.append(char(value));
        return list;
    };
    QByteArray recordStops;
    QByteArray nonAscii;
    for (int value = 0; value < 256; ++value) {
        if (value < 32 || value > 126 || value == '<')
            recordStops.append(char(value));
        if (value >= 128)
            nonAscii.append(char(value));
    }
    QTest::newRow("editor text") << 0 << bytes({'\n', '\r', '<'});
    QTest::newRow("line breaks") << 1 << bytes({'\n', '\r'});
    QTest::newRow("record bytes") << 2 << recordStops;
    QTest::newRow("non-ASCII") << 3 << nonAscii;
}

// Each of the 256 bytes, alone among bytes that never stop a scan, at each
// place of a word and of a vector, is found exactly when it is in the set.
void TestByteScan::whichBytesStop()
{
    QFETCH(int, scan);
    QFETCH(QByteArray, stops);
    const ScanOf scanned = allScans()[scan];
    for (int value = 0; value < 256; ++value) {
        const bool stop = stops.contains(char(value));
        QCOMPARE(scanned.isStop(static_cast<unsigned char>(value)), stop);
        for (qsizetype at = 0; at < 40; ++at) {
            QByteArray run(40, 'a');
            run[at] = char(value);
            for (const auto &[how, find] : scanned.finds) {
                const unsigned char *found = find(bytesOf(run), bytesOf(run) + run.size());
                QVERIFY2(found == bytesOf(run) + (stop ? at : run.size()),
                         qPrintable(QStringLiteral("%1, byte %2 at %3").arg(QLatin1String(how)).arg(value).arg(at)));
            }
        }
    }
}

// Several stops of a run, the first one at every distance from the start,
// which is at every place of a vector: the first is found.
void TestByteScan::findsTheFirstStopWhereverItLies()
{
    for (const ScanOf &scanned : allScans()) {
        QByteArray stopBytes;
        for (int value = 0; value < 256; ++value)
            if (scanned.isStop(static_cast<unsigned char>(value)))
                stopBytes.append(char(value));
        for (qsizetype start = 0; start < 17; ++start) {
            for (qsizetype distance = 0; distance < 50; ++distance) {
                QByteArray run(start + distance + 20, 'a');
                run[start + distance] = stopBytes[distance % stopBytes.size()];
                run[start + distance + 1] = stopBytes.back();
                run[run.size() - 1] = stopBytes.front();
                for (const auto &[how, find] : scanned.finds) {
                    const unsigned char *found = find(bytesOf(run) + start, bytesOf(run) + run.size());
                    QVERIFY2(found == bytesOf(run) + start + distance,
                             qPrintable(QStringLiteral("%1, %2: from %3, %4 on")
                                            .arg(QLatin1String(scanned.name), QLatin1String(how))
                                            .arg(start)
                                            .arg(distance)));
                }
            }
        }
    }
}

void TestByteScan::findsNoStopInARunWithout()
{
    for (const ScanOf &scanned : allScans()) {
        for (qsizetype size = 0; size < 70; ++size) {
            const QByteArray run(size, 'a');
            for (const auto &[how, find] : scanned.finds)
                QVERIFY2(find(bytesOf(run), bytesOf(run) + size) == bytesOf(run) + size,
                         qPrintable(QStringLiteral("%1, %2: %3 bytes")
                                        .arg(QLatin1String(scanned.name), QLatin1String(how))
                                        .arg(size)));
        }
    }
}

QTEST_APPLESS_MAIN(TestByteScan)
#include "tst_bytescan.moc"
