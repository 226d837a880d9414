/*
 * Tests the three map readers and their writers: WLED ledmap JSON, a JSON list of x, y pairs, and
 * CSV lines of index, x, y. Each reader returns a layout, or on bad input nothing plus an error
 * that the tests match by fragment. Round trips write a layout and read it back, expecting an
 * equal layout. Writers refuse a layout their format cannot hold.
 */
#include "layout/LedMaps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

namespace {

// An unparsable or non-object document gives an empty QJsonObject, so the comparisons fail instead
// of crashing.
QJsonObject JsonObject(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

// A 3 x 2 panel with two places left empty, and LEDs not in grid order.
TEST(WledLedmap, GapsReadAndWrittenBackTheSame) {
    // The map is row-major by place and holds an LED number or -1 for an empty place. Places (0,
    // 0), (2, 0), (0, 1) and (1, 1) hold LEDs 0, 1, 3 and 2, and (1, 0) and (2, 1) are empty.
    const QByteArray file = R"({"n": "panel", "width": 3, "height": 2, "map": [0, -1, 1, 3, 2, -1]})";
    QString error;
    const auto layout = ReadWledLedmap(file, &error);
    ASSERT_TRUE(layout.has_value()) << error.toStdString();
    EXPECT_EQ(layout->Kind(), LedLayout::Category::Custom);
    EXPECT_EQ(layout->LedCount(), 4);
    EXPECT_EQ(layout->Grid(), (GridSize{3, 2}));
    EXPECT_EQ(layout->GridPlaceOf(1), (GridPlace{2, 0}));
    EXPECT_EQ(layout->GridPlaceOf(2), (GridPlace{1, 1}));
    EXPECT_EQ(layout->GridPlaceOf(3), (GridPlace{0, 1}));
    EXPECT_FALSE(layout->LedAt({1, 0}).has_value());

    const auto written = WledLedmapBytes(*layout, &error);
    ASSERT_TRUE(written.has_value()) << error.toStdString();
    const QJsonObject back = JsonObject(*written);
    // Matching maps show that the writer puts the -1 gaps back in the same places.
    EXPECT_EQ(back.value(QLatin1String("map")), JsonObject(file).value(QLatin1String("map")));
    EXPECT_EQ(back.value(QLatin1String("width")).toInt(), 3);
    EXPECT_EQ(back.value(QLatin1String("height")).toInt(), 2);
    // Compares std::optional against std::optional, so this uses LedLayout's equality.
    EXPECT_EQ(ReadWledLedmap(*written), layout);

    // Without a size the map is one row; with one side the other follows from the length.
    EXPECT_EQ(ReadWledLedmap(R"({"map": [2, 0, 1]})")->GridPlaceOf(2), (GridPlace{0, 0}));
    // Width 2 with three entries gives a second row. LED 1 is at index 2, which is column 0 of row
    // 1.
    EXPECT_EQ(ReadWledLedmap(R"({"width": 2, "map": [2, 0, 1]})")->GridPlaceOf(1), (GridPlace{0, 1}));

    // A matrix goes out as its grid; a ring has no grid to write.
    const auto matrix = *LedLayout::Matrix({4, 2, MatrixWiring::Corner::TopLeft, false, true});
    // In a 4 x 2 serpentine matrix row 1 runs back, so its places from the left hold LEDs 7, 6, 5,
    // 4.
    EXPECT_EQ(JsonObject(*WledLedmapBytes(matrix)).value(QLatin1String("map")),
              (QJsonArray{0, 1, 2, 3, 7, 6, 5, 4}));
    EXPECT_FALSE(WledLedmapBytes(*LedLayout::Ring({8, 0, true}), &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("plane"))) << error.toStdString();
}

TEST(CoordinateMaps, ListAndCsvRoundTrip) {
    QString error;
    // 4e2 reads as 400. The fractional and negative coordinates make the list a plane, not a grid.
    const auto list = ReadCoordinateList("[[0.5, 0], [1.25, -2], [3, 4e2]]", &error);
    ASSERT_TRUE(list.has_value()) << error.toStdString();
    EXPECT_EQ(list->LedCount(), 3);
    EXPECT_EQ(list->Place(1), QPointF(1.25, -2));
    EXPECT_FALSE(list->IsGrid());
    EXPECT_EQ(ReadCoordinateList(*CoordinateListBytes(*list)), list);

    // The header line, a CRLF ending, a blank line, spaces around fields and LEDs out of order are
    // all taken. The highest index, 3, gives four LEDs.
    const auto csv = ReadCsvMap("index,x,y\r\n0, 1, 1\n\n3,0.5,3\n2,0,0\n", &error);
    ASSERT_TRUE(csv.has_value()) << error.toStdString();
    EXPECT_EQ(csv->LedCount(), 4);
    EXPECT_FALSE(csv->Place(1).has_value()); // not listed: no place
    EXPECT_EQ(csv->Place(3), QPointF(0.5, 3));
    EXPECT_EQ(ReadCsvMap(CsvMapBytes(*csv)), csv);
    // CSV can also carry a layout first read from a coordinate list.
    EXPECT_EQ(ReadCsvMap(CsvMapBytes(*list)), list);

    // A list has no way to leave an LED out.
    EXPECT_FALSE(CoordinateListBytes(*csv, &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("LED 1"))) << error.toStdString();
}

TEST(LedMaps, HostileFilesAreRefusedWithAReason) {
    using Reader = std::optional<LedLayout> (*)(const QByteArray&, QString*);
    const Reader wled = ReadWledLedmap, list = ReadCoordinateList, csv = ReadCsvMap;
    // 70000 entries, past the 65536-place limit named in the expected message.
    QByteArray longMap = "{\"map\": [0";
    for (int i = 1; i < 70000; ++i)
        longMap += ",-1";
    longMap += "]}";
    // A height of 1 forces all 257 places into one row, which is wider than 256.
    QByteArray wideRow = R"({"height": 1, "map": [0)"; // 257 places in one row
    for (int i = 1; i < 257; ++i)
        wideRow += ",-1";
    wideRow += "]}";
    QByteArray longList = "[[0,0]";
    for (int i = 1; i < 257; ++i)
        longList += ",[" + QByteArray::number(i) + ",0]";
    longList += "]";
    // MaxMapBytes spaces plus two brackets, just over the size limit, which is checked before any
    // parsing.
    const QByteArray huge = "[" + QByteArray(int(MaxMapBytes), ' ') + "]";
    struct TestCase {
        Reader Read;
        QByteArray Bytes;
        const char* Says;
    };
    // 1e999 overflows a double, and the JSON parser itself rejects it.
    const TestCase cases[] = {
        {wled, "{\"map\": [0, 1", "no valid JSON"},
        {wled, "[0, 1]", "no \"map\""},
        {wled, R"({"map": "0,1"})", "no \"map\""},
        {wled, R"({"map": []})", "empty"},
        {wled, R"({"map": [0, "1"]})", "place 1 of the ledmap holds \"1\""},
        {wled, R"({"map": [0, -2]})", "holds -2"},
        {wled, R"({"map": [0, 256]})", "holds 256"},
        {wled, R"({"map": [0, 1.5]})", "holds 1.5"},
        {wled, R"({"map": [0, null]})", "place 1"},
        {wled, R"({"map": [1, 0, 1]})", "LED 1 is at two places"},
        {wled, R"({"map": [-1, -1]})", "places no LED"},
        {wled, R"({"width": 0, "map": [0]})", "\"width\" and \"height\""},
        {wled, R"({"width": "3", "map": [0]})", "\"width\" and \"height\""},
        {wled, R"({"width": 300, "height": 1, "map": [0]})", "\"width\" and \"height\""},
        {wled, R"({"width": 2, "height": 1, "map": [0, 1, 2]})", "more than its 2 x 1 grid"},
        {wled, wideRow, "larger than 256 x 256"},
        {wled, longMap, "more than the 65536"},
        {wled, huge, "more than the 1048576"},
        {list, R"({"map": [0]})", "no JSON array"},
        {list, "[[0, 0], [1]]", "LED 1 of the coordinate list"},
        {list, R"([[0, 0], [1, "2"]])", "LED 1 of the coordinate list"},
        {list, "[[0, 0], [1, 2, 3]]", "LED 1 of the coordinate list"},
        {list, "[[0, 0], 5]", "LED 1 of the coordinate list"},
        {list, "[[0, 0], [1, 1e999]]", "no valid JSON"},
        {list, "[[0, 0], [0, 0]]", "LEDs 0 and 1 share"},
        {list, longList, "257 LEDs"},
        {list, huge, "more than the 1048576"},
        {csv, "", "lists no LED"},
        {csv, "a,b,c\n", "line 1 of the CSV map: \"a\" is no LED"},
        {csv, "0,0,0\n-1,1,1\n", "line 2 of the CSV map: \"-1\""},
        {csv, "256,0,0\n", "\"256\" is no LED"},
        {csv, "1.5,0,0\n", "\"1.5\" is no LED"},
        {csv, "0,nan,0\n", "x and y must be numbers"},
        {csv, "0,0,inf\n", "x and y must be numbers"},
        {csv, "0,0,zero\n", "x and y must be numbers"},
        {csv, "0,1\n", "has 2 fields"},
        {csv, "0,1,1\n0,2,2\n", "line 2 of the CSV map lists LED 0 again"},
        {csv, "0,1,1\n1,1,1\n", "LEDs 0 and 1 share"},
        {csv, QByteArray(int(MaxMapBytes) + 1, '\n'), "more than the 1048576"},
    };
    for (const TestCase& c : cases) {
        // Only the first 60 bytes are shown, so failures on the huge inputs stay readable.
        const std::string input = c.Bytes.left(60).toStdString();
        QString error;
        EXPECT_FALSE(c.Read(c.Bytes, &error).has_value()) << input;
        EXPECT_TRUE(error.contains(QLatin1String(c.Says))) << input << " -> " << error.toStdString();
    }
}
