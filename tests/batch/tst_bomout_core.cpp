#include "batch/bomout.h"

#include <QTest>

namespace {
BatchItem item(const QString &name, BatchState state, const QString &file = {})
{
    BatchItem i{name};
    i.State = state;
    i.File = file;
    return i;
}
} // namespace

class tst_BomOut : public QObject {
    Q_OBJECT
private slots:
    // Every row and cell comes back in its place, quoted cells and blank cells included, with
    // the two columns after them.
    void rowsAsRead()
    {
        PartsTable table;
        table.Headers = {"Ref", "Qty", "Manufacturer\nPart Number", "Note"};
        table.Rows = {{"U1, U2", "2", "LM317DCYR", "=1+1"},
                      {"R1", "1", "", "pull-up, \"weak\""},
                      {"U3", "1", "NE5532DR;TL072CDR", ""},
                      {"U4", "1", "TLV1117", "DNP"},
                      {"U5", "1", "XYZ123", ""}};
        table.Names = {{"LM317DCYR"}, {}, {"NE5532DR", "TL072CDR"}, {}, {"XYZ123"}};
        table.Skipped = {"", "", "", "not fitted", ""};
        const QList<BatchItem> items = {
            item("LM317DCYR", BatchState::Saved, "/p/datasheets/LM317DCYR.pdf"),
            item("ne5532dr", BatchState::NotFound),
            item("TL072CDR", BatchState::AlreadyHave, "/p/docs/TL072.pdf"),
        };
        const QByteArray csv = BomOut::Csv(table, items);
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "Ref,Qty,\"Manufacturer\nPart Number\",Note,Datasheet file,Datasheet state\r\n"
                                    "\"U1, U2\",2,LM317DCYR,'=1+1,/p/datasheets/LM317DCYR.pdf,saved\r\n"
                                    "R1,1,,\"pull-up, \"\"weak\"\"\",,skipped\r\n"
                                    "U3,1,NE5532DR;TL072CDR,,/p/docs/TL072.pdf,not found; already have\r\n"
                                    "U4,1,TLV1117,DNP,,skipped (not fitted)\r\n"
                                    "U5,1,XYZ123,,,not fetched\r\n";
        QCOMPARE(csv, expected);
    }

    // Two rows of one part share its file; the added columns stay in line after a short row and
    // a long one.
    void sharedPartAndShortRow()
    {
        PartsTable table;
        table.Headers = {"Ref", "MPN", "Extra"};
        table.Rows = {{"U1", "LM317"}, {"U2", "LM317", "x"}, {"U3", "LM317", "x", "y"}};
        table.Names = {{"LM317"}, {"LM317"}, {"LM317"}};
        table.Skipped = {"", "", ""};
        const QByteArray csv = BomOut::Csv(table, {item("LM317", BatchState::Saved, "/d/LM317.pdf")});
        QCOMPARE(csv, QByteArray("\xEF\xBB\xBFRef,MPN,Extra,,Datasheet file,Datasheet state\r\n"
                                 "U1,LM317,,,/d/LM317.pdf,saved\r\nU2,LM317,x,,/d/LM317.pdf,saved\r\n"
                                 "U3,LM317,x,y,/d/LM317.pdf,saved\r\n"));
    }
};

QTEST_GUILESS_MAIN(tst_BomOut)
#include "tst_bomout_core.moc"
