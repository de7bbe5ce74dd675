#include "library/extractprotocol.h"

#include <QTest>

using namespace ExtractProtocol;

// The frames between the indexer and its workers: whole when they arrive in pieces, refused
// when they are not frames, so a worker that writes garbage only loses its current file.
class tst_ExtractProtocol : public QObject {
    Q_OBJECT

private slots:
    void framesArriveInPieces()
    {
        const QByteArray stream = EncodePage(1, QStringLiteral("first page \u00b5A")) + EncodeScan(2) + EncodePage(3, QString())
            + EncodeDone(FileState::Text, 3);
        QByteArray buffer;
        QList<Frame> frames;
        for (char c : stream) { // one byte at a time, the worst a pipe can do
            buffer.append(c);
            QVERIFY(Decode(buffer, frames));
        }
        QVERIFY(buffer.isEmpty());
        QCOMPARE(frames.size(), 4);
        QCOMPARE(frames[0].Type, Frame::Page);
        QCOMPARE(frames[0].PageNumber, 1);
        QCOMPARE(frames[0].Text, QStringLiteral("first page \u00b5A"));
        QCOMPARE(frames[1].Type, Frame::Scan);
        QCOMPARE(frames[1].PageNumber, 2);
        QCOMPARE(frames[2].PageNumber, 3);
        QCOMPARE(frames[3].Type, Frame::Done);
        QCOMPARE(frames[3].State, FileState::Text);
        QCOMPARE(frames[3].PageCount, 3);
    }

    // A page made ready by the worker and its file's counts come back as sent.
    void splitPagesAndCounts()
    {
        const QHash<QByteArray, qint64> counts{{"ldo", 3}, {"\xc2\xb5" "a", 1}, {"#4700", 2}};
        QByteArray buffer = EncodeSplit(2, 11, QByteArray("\0\0\0\x0bpacked", 10), "\x01ldo #4700") + EncodeCounts(counts)
            + EncodeDone(FileState::Text, 2);
        QList<Frame> frames;
        QVERIFY(Decode(buffer, frames));
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[0].Type, Frame::Split);
        QCOMPARE(frames[0].PageNumber, 2);
        QCOMPARE(frames[0].TextSize, 11);
        QCOMPARE(frames[0].Body, QByteArray("\0\0\0\x0bpacked", 10));
        QCOMPARE(frames[0].Forms, QByteArray("\x01ldo #4700"));
        QCOMPARE(frames[1].Type, Frame::Counts);
        QCOMPARE(frames[1].FormPages, counts);
        QVERIFY(EncodeSplit(1, 1, QByteArray(MaxFrame, 'x'), "\x01x").isNull()); // never cut: the forms must match the text
    }

    void oversizedTextIsCutToFit()
    {
        const QString huge(MaxFrame, QChar(u'\u00e9')); // two bytes each in UTF-8
        QByteArray buffer = EncodePage(2, huge);
        QVERIFY(buffer.size() <= MaxFrame + 4);
        QList<Frame> frames;
        QVERIFY(Decode(buffer, frames));
        QCOMPARE(frames.size(), 1);
        QVERIFY(frames[0].Text.size() > 1000);
        QVERIFY(!frames[0].Text.contains(QChar::ReplacementCharacter));
    }

    void notFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zero length") << QByteArray("\0\0\0\0", 4);
        QTest::newRow("beyond the limit") << QByteArray("\x7f\0\0\0\x01", 5);
        QTest::newRow("unknown kind") << QByteArray("\0\0\0\x01\x09", 5);
        QTest::newRow("done too short") << QByteArray("\0\0\0\x02\x02\0", 6);
        QTest::newRow("unknown state") << QByteArray("\0\0\0\x06\x02\x07\0\0\0\x01", 10);
        QTest::newRow("scan with text") << QByteArray("\0\0\0\x06\x05\0\0\0\x01x", 10);
        QTest::newRow("negative page") << QByteArray("\0\0\0\x05\x01\xff\xff\xff\xff", 9);
        QTest::newRow("split body beyond the frame") << QByteArray("\0\0\0\x0e\x03\0\0\0\x01\0\0\0\x01\0\0\0\x02x", 18);
        QTest::newRow("counts entry cut short") << QByteArray("\0\0\0\x05\x04\0\0\0\x01", 9);
        QTest::newRow("counts form beyond the frame") << QByteArray("\0\0\0\x0a\x04\0\0\0\x01\0\0\0\x05x", 14);
        QTest::newRow("counts form empty") << QByteArray("\0\0\0\x09\x04\0\0\0\x01\0\0\0\0", 13);
        QTest::newRow("text output") << QByteArray("Syntax Error: Couldn't find trailer dictionary\n");
    }
    void notFrames()
    {
        QFETCH(QByteArray, bytes);
        QByteArray buffer = EncodePage(1, QStringLiteral("kept")) + bytes;
        QList<Frame> frames;
        QVERIFY(!Decode(buffer, frames));
        QCOMPARE(frames.size(), 1); // what came before is still good
    }
};

QTEST_GUILESS_MAIN(tst_ExtractProtocol)
#include "tst_extractprotocol_core.moc"
