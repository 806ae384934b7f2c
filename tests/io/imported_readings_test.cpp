// An imported chart stands for the instant its file names: a reading its zone repeats (the hour
// after the clocks go back) is the one whose clock the file's offset, or its daylight flag, names,
// and it is stored and read back as that one.
#include "byte_writer.h"
#include "calc/calc.h"
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "io/import/formats/astrologos4free/astrologos4free_importer.h"
#include "io/import/formats/janus4/janus4_importer.h"
#include "io/import/formats/janus6/janus6_importer.h"
#include "io/import/formats/morinus/morinus_importer.h"
#include "io/import/formats/placidus/placidus_importer.h"
#include "io/import/formats/regiomontanus/regiomontanus_importer.h"
#include "io/import/formats/solar_fire/solar_fire_importer.h"
#include "io/import/formats/sym_solon/sym_solon_importer.h"
#include "io/import/formats/tatimus/tatimus_importer.h"
#include "io/import/formats/timepassages/timepassages_importer.h"
#include "io/import/formats/zet/zet_importer.h"
#include "storage/horoscope_manager.h"
#include "support/chart_database.h"

#include <QHash>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// One reading of a repeated hour as a file gives it: the clock's offset (seconds east) and, for
// the formats that carry one, whether that clock kept daylight-saving time.
struct Named {
    // The zone name is handed to the importer through a fixed lookup, so no reading depends on
    // finding a zone from the coordinates.
    const char* zone;
    int lonDeg, lonMin, latDeg, latMin; // signed degrees, minutes of the same sign
    int year, month, day, hour, minute;
    int offset;
    bool dst;
    ChartDateTime instant; // the UTC instant the file names
};

// Degrees and minutes are simply added, which is why both must carry the same sign. The latitudes
// have to be northern, since several of the writers below put a fixed N or an unsigned minute in
// the file.
double lonOf(const Named& n) { return n.lonDeg + n.lonMin / 60.0; }
double latOf(const Named& n) { return n.latDeg + n.latMin / 60.0; }
// Whole hours come out without a decimal point: 14400 gives "4", while 19800 would give "5.5".
QString hoursOf(int seconds) { return QString::number(seconds / 3600.0); }
QString flagOf(bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); }

// Throws because an ASSERT macro cannot be used in a function that returns a value. The test then
// fails with the count in its message, instead of calling first() on an empty list.
ImportedChart only(const QList<ImportedChart>& charts)
{
    if (charts.size() != 1)
        throw std::runtime_error("expected one chart, got " + std::to_string(charts.size()));
    return charts.first();
}

ImportedChart astrologos4free(const Named& n)
{
    // This row has no daylight flag, so the offset in the eleventh field is all that tells the two
    // readings apart. Each arg() call fills the lowest marker left, so the values must follow the
    // numbers of the markers.
    const QString row = QStringLiteral("Anna,%1,%2,%3,%4,%5,%6,%7,%8,%9,x,%10,d\r\n")
                            .arg(n.year).arg(n.month).arg(n.day).arg(n.hour).arg(n.minute)
                            .arg(n.latDeg).arg(n.latMin).arg(n.lonDeg).arg(n.lonMin)
                            .arg(hoursOf(n.offset));
    return only(Astrologos4freeHoroscopeImporter::parse(ByteWriter().latin2(row), QStringLiteral("/x/a.ast"),
                                                        fixedZone(QLatin1String(n.zone))));
}

ImportedChart regiomontanus(const Named& n)
{
    // The zone hours are the clock's full offset, with summer time already in it, and the flag
    // only says which kind of clock it was. Budapest in summer is written as TZoneHour=2 with the
    // flag T. The size and the direction are separate keys, so New York gives 4 with TZoneWest=T.
    const QString ini =
        QStringLiteral("[BirthInfo]\nName=Anna\nYear=%1\nMonth=%2\nDay=%3\nHour=%4\nMinute=%5\nTZoneHour=%6\n"
                       "TZoneMinute=0\nTZoneWest=%7\nIsDayLightSavingTime=%8\nLocLongDegree=%9\nLocLongMinute=%10\n"
                       "LocLongWest=%11\nLocLatDegree=%12\nLocLatMinute=%13\nLocLatSouth=F\n")
            .arg(n.year).arg(n.month).arg(n.day).arg(n.hour).arg(n.minute)
            .arg(std::abs(n.offset) / 3600).arg(flagOf(n.offset < 0), flagOf(n.dst))
            .arg(std::abs(n.lonDeg)).arg(std::abs(n.lonMin)).arg(flagOf(n.lonDeg < 0))
            .arg(n.latDeg).arg(n.latMin);
    return only(RegiomontanusHoroscopeImporter::parse(ByteWriter().latin2(ini), QStringLiteral("/x/a.szk"),
                                                      fixedZone(QLatin1String(n.zone))));
}

ImportedChart janus6(const Named& n)
{
    // Starts as a record of zero bytes at full length, and each field is then written over its own
    // place.
    QByteArray record(int(Janus6HoroscopeImporter::kRecordBytes), '\0');
    // Replaces exactly as many bytes as it writes, so the record keeps its length and the later
    // positions stay right.
    auto put = [&record](int at, const QByteArray& bytes) { record.replace(at, bytes.size(), bytes); };
    auto real = [](double v) {
        QByteArray b(8, '\0');
        std::memcpy(b.data(), &v, 8); // little-endian, as the machine
        return b;
    };
    put(0, ByteWriter().int32(5));
    put(94, ByteWriter().latin2(QStringLiteral("Anna")));
    put(214, ByteWriter().int32(n.day));
    put(218, ByteWriter().int32(n.month));
    put(222, ByteWriter().int32(n.year));
    // The time is one number in hours, so 2:30 is stored as 2.5.
    put(234, real(n.hour + n.minute / 60.0));
    put(317, real(-n.offset / 3600.0)); // west of Greenwich positive
    // Longitude is turned round like the offset: New York's -74 is stored as +74.
    put(325, real(-lonOf(n)));
    put(333, real(latOf(n)));
    QStringList problems;
    return only(Janus6HoroscopeImporter::parse(record, QStringLiteral("/x/a.chd"), problems,
                                               fixedZone(QLatin1String(n.zone))));
}

ImportedChart morinus(const Named& n)
{
    // The reader goes by position, so the order is the format. Offset and longitude are written as
    // sizes, each with a separate value that is 1 for east and 0 for west: New York in summer
    // gives 0 and 4.
    const QList<QVariant> values = {QStringLiteral("Anna"), 0, 0, 0, n.year, n.month, n.day, n.hour, n.minute, 0,
                                    0, 0, n.offset >= 0 ? 1 : 0, std::abs(n.offset) / 3600, 0, 0,
                                    QStringLiteral("x"), std::abs(n.lonDeg), std::abs(n.lonMin), 0,
                                    n.lonDeg >= 0 ? 1 : 0, n.latDeg, n.latMin, 0, 1, 0, QStringLiteral("x")};
    QByteArray pickle;
    for (const QVariant& v : values)
        pickle += v.typeId() == QMetaType::QString ? "V" + v.toString().toLatin1() + "\np0\n."
                                                   : "I" + v.toByteArray() + "\n.";
    return only(MorinusHoroscopeImporter::parse(pickle, QStringLiteral("/x/a.hor"), fixedZone(QLatin1String(n.zone))));
}

ImportedChart placidus(const Named& n)
{
    ByteWriter w;
    // The fields have fixed widths and no separators, so one byte too many or too few here would
    // shift everything after it.
    w.fixed(QStringLiteral("PLACIDUS v4.0 Horoscope File"), 28).zeros(4).fixed(QStringLiteral("Anna"), 41)
        .fixed(QStringLiteral("x"), 11);
    w.zeros(3).int8(0).int16(0).zeros(4).float64(0);
    // The sign sits on the degrees alone and the minutes are unsigned, so a western place needs at
    // least one whole degree.
    w.int8(n.lonDeg).int8(0).int8(std::abs(n.lonMin)).float64(0);
    w.int8(n.latDeg).int8(0).int8(n.latMin).float64(0);
    // The offset is split into whole hours without a sign and a later byte that is 1 for west: -4
    // h is written as 4 and 1.
    w.int8(2).int8(std::abs(n.offset) / 3600).int8(0).int8(n.offset < 0 ? 1 : 0).int8(1);
    w.int16(n.year).int8(n.month).int8(n.day).int8(n.hour).int8(n.minute).float64(0);
    w.fixed(QStringLiteral("x"), 31).int8(0).fixed(QString(), 2001);
    return only(PlacidusHoroscopeImporter::parse(w, QStringLiteral("/x/a.hor"), std::nullopt,
                                                 fixedZone(QLatin1String(n.zone))));
}

ImportedChart symSolon(const Named& n)
{
    // The offset is given in signed hours east. The longitude keeps its sign on the degrees, as in
    // the Placidus record, so New York reads -74:0.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<SymSolonClient version=\"2\">\n<name>Anna</name>"
                                       "<birthdate>%1.%2.%3</birthdate><birthtime>%4:%5</birthtime>"
                                       "<longitude>%6:%7</longitude><latitude>%8:%9</latitude><zone>%10</zone>\n"
                                       "</SymSolonClient>\n")
                            .arg(n.year).arg(n.month).arg(n.day).arg(n.hour).arg(n.minute)
                            .arg(n.lonDeg).arg(std::abs(n.lonMin)).arg(n.latDeg).arg(n.latMin)
                            .arg(hoursOf(n.offset));
    return only(SymSolonHoroscopeImporter::parse(ByteWriter().utf8(xml), QStringLiteral("/x/a.sol"),
                                                 fixedZone(QLatin1String(n.zone))));
}

// The place of a Tatimus chart carries the offset, in hours and tens of minutes.
ImportedChart tatimus(const Named& n)
{
    // A text is a length byte followed by a field of fixed width, so it takes one byte more than
    // the width given. An empty text still fills its whole field.
    auto text = [](ByteWriter& w, const QString& s, int width) { w.int8(int(s.size())).fixed(s, width); };
    ByteWriter adb;
    // Date and time are packed as decimal digits: 26 October 2014 becomes 20141026, and 1:30
    // becomes 13000000.
    adb.int32(100).int32(n.year * 10000 + n.month * 100 + n.day).int32(n.hour * 10000000 + n.minute * 100000)
        .int32(1000000000) // Gregorian, zone time, no category, events or notes
        .zeros(56);
    text(adb, {}, 42);
    text(adb, {}, 29);
    text(adb, QStringLiteral("Anna"), 39);
    // The chart gives only the name of its place. The same name has to stand in the second file,
    // where the coordinates and the offset are.
    text(adb, QStringLiteral("Hely"), 29);
    text(adb, {}, 10);
    text(adb, {}, 29);
    ByteWriter hel;
    text(hel, QStringLiteral("Hely"), 29);
    text(hel, QStringLiteral("X"), 29);
    // Coordinates are whole seconds of arc: 37 degrees 37 minutes is 2257 minutes, or 135420.
    const int lon = (n.lonDeg * 60 + n.lonMin) * 60, lat = (n.latDeg * 60 + n.latMin) * 60;
    // Four hours are written as 40. The division drops any part of an hour, so only readings with
    // whole-hour offsets can be written this way.
    hel.int32(n.offset / 3600 * 10).int32(lon).int32(lat);
    // The contents of both files are passed in under their extensions, so the paths need not
    // exist.
    return only(TatimusHoroscopeImporter::parse(QStringLiteral("/x/DATA.ADB"), {{"adb", adb}, {"hel", hel}},
                                                fixedZone(QLatin1String(n.zone))));
}

// The formats whose offset is a manual one name the instant by themselves.
ImportedChart janus4(const Named& n)
{
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The coordinates put the letter between degrees and minutes, as in 37E37 or 74W00, with the
    // minutes padded to two digits. The offset is the clock's full one with an explicit sign.
    const QString line = QStringLiteral("Anna^%1 %2 %3 AD GC^%4:%5:00^GMT%6^Hely^X^%7%8%9^%10N%11\r\n")
                             .arg(n.day).arg(QLatin1String(months[n.month - 1])).arg(n.year)
                             .arg(n.hour, 2, 10, QLatin1Char('0')).arg(n.minute, 2, 10, QLatin1Char('0'))
                             .arg((n.offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) + hoursOf(std::abs(n.offset)))
                             .arg(std::abs(n.lonDeg)).arg(n.lonDeg < 0 ? QStringLiteral("W") : QStringLiteral("E"))
                             .arg(std::abs(n.lonMin), 2, 10, QLatin1Char('0'))
                             .arg(n.latDeg).arg(n.latMin, 2, 10, QLatin1Char('0'));
    QStringList problems;
    return only(Janus4HoroscopeImporter::parse(ByteWriter().latin2(line), QStringLiteral("/x/a.txt"), problems,
                                               fixedZone(QLatin1String(n.zone))));
}

// TimePassages gives the zone's standard hours west of Greenwich and a daylight flag.
ImportedChart timePassages(const Named& n)
{
    // The hour of daylight time is taken off before the sign is turned. New York at -4 h in summer
    // gives 5 with yes, and at -5 h in winter 5 with no, so only the flag tells those two apart.
    // Moscow's readings have no flag and give -4 and -3.
    const QString text = QStringLiteral("x\nAnna\n%1/%2/%3\n%4:%5\n%6\n%7\nHely\nX\n%8N%9\n%10%11%12\n")
                             .arg(n.month).arg(n.day).arg(n.year).arg(n.hour).arg(n.minute)
                             .arg(hoursOf(-(n.offset - (n.dst ? 3600 : 0))), n.dst ? QStringLiteral("yes") : QStringLiteral("no"))
                             .arg(n.latDeg).arg(n.latMin).arg(std::abs(n.lonDeg))
                             .arg(n.lonDeg < 0 ? QStringLiteral("W") : QStringLiteral("E")).arg(std::abs(n.lonMin));
    QStringList problems;
    return only(TimePassagesHoroscopeImporter::parse(ByteWriter().utf8(text), QStringLiteral("/x/a.chw"), problems,
                                                     fixedZone(QLatin1String(n.zone))));
}

ImportedChart solarFireDat(const Named& n)
{
    // The two signs run opposite ways in this row: the offset counts east as positive, the
    // longitude counts west.
    const QString row = QStringLiteral("Anna,%1,%2,%3,%4,%5,0,x,x,x,%6,Hely,X,%7,%8\r\n")
                            .arg(n.year).arg(n.month).arg(n.day).arg(n.hour).arg(n.minute)
                            .arg(hoursOf(n.offset)).arg(-lonOf(n)).arg(latOf(n));
    QStringList problems;
    return only(SolarFireImportedDatHoroscopeImporter::parse(ByteWriter().latin2(row), QStringLiteral("/x/a.dat"),
                                                             problems, fixedZone(QLatin1String(n.zone))));
}

struct Format {
    // Pairs a label for failure messages with the function that writes a reading in that format
    // and parses it back.
    const char* name;
    ImportedChart (*read)(const Named&);
};

// Takes the UTC time that the chart calculation itself arrives at, so the tests judge what a chart
// would be computed for and not merely the fields it holds.
ChartDateTime instantOf(const RadixHoroscope& h)
{
    return Calc::radixFromHoroscope(h.chartFields(), false, false).gmt.time;
}

class ImportedReadings : public ::testing::Test {
protected:
    // Runs before each test, so both the settings and the database start from the same state.
    void SetUp() override
    {
        App::setSettings(Settings());
        freshChartDatabase();
    }
};

} // namespace

TEST_F(ImportedReadings, EachReadingOfARepeatedHourIsTheOneTheFileNames)
{
    // The readings come in pairs with the same place and wall clock, so an importer that ignored
    // the offset or flag would give both the same instant and fail on one of them. The instant is
    // the clock less its offset: 1:30 in Moscow less 4 h is 21:30 of the day before, less 3 h it
    // is 22:30.
    const Named readings[] = {
        // Moscow left +4 h for +3 h for good: neither clock is daylight saving.
        {"Europe/Moscow", 37, 37, 55, 45, 2014, 10, 26, 1, 30, 4 * 3600, false, ChartDateTime(2014, 10, 25, 21, 30)},
        {"Europe/Moscow", 37, 37, 55, 45, 2014, 10, 26, 1, 30, 3 * 3600, false, ChartDateTime(2014, 10, 25, 22, 30)},
        {"Europe/Budapest", 19, 3, 47, 30, 2014, 10, 26, 2, 30, 2 * 3600, true, ChartDateTime(2014, 10, 26, 0, 30)},
        {"Europe/Budapest", 19, 3, 47, 30, 2014, 10, 26, 2, 30, 1 * 3600, false, ChartDateTime(2014, 10, 26, 1, 30)},
        {"America/New_York", -74, 0, 40, 43, 2014, 11, 2, 1, 30, -4 * 3600, true, ChartDateTime(2014, 11, 2, 5, 30)},
        {"America/New_York", -74, 0, 40, 43, 2014, 11, 2, 1, 30, -5 * 3600, false, ChartDateTime(2014, 11, 2, 6, 30)},
    };
    const Format formats[] = {
        {"Astrologos4free", astrologos4free}, {"Regiomontanus", regiomontanus}, {"Janus 6", janus6},
        {"Morinus", morinus},            {"Placidus", placidus},           {"SymSolon", symSolon},
        {"Tatimus", tatimus},            {"Janus 4", janus4},              {"Solar Fire .dat", solarFireDat},
        {"TimePassages", timePassages},
    };
    // The two lists run in step: the chart at an index belongs to the label and instant at the
    // same index. The checks after the save rely on that.
    QList<RadixHoroscopePtr> charts;
    QList<std::pair<std::string, ChartDateTime>> expected;
    for (const Format& f : formats)
        for (const Named& n : readings) {
            const std::string label = std::string(f.name) + " " + n.zone + " " + std::to_string(n.offset / 3600) + " h";
            SCOPED_TRACE(label);
            const ImportedChart imported = f.read(n);
            // A chart that is only marked as not importable would still have an instant, so the
            // mark is checked first and its reason printed.
            ASSERT_TRUE(imported.importable) << imported.problem.value_or(QString()).toStdString();
            EXPECT_EQ(instantOf(*imported.horoscope).toIsoString(), n.instant.toIsoString());
            charts << imported.horoscope;
            expected.append({label, n.instant});
        }
    // All charts are saved together, and the save puts an id into each of them. The reads below
    // find them by those ids.
    RadixHoroscope::saveAll(charts);

    // Stored as that reading: it opens, and the chart list lists it, at the instant the file named.
    QHash<qint64, RadixHoroscopePtr> listed;
    // Opening one chart and listing them all are separate calls, so each is checked against the
    // instant. The hash gives access by id whatever order the list comes in.
    for (const RadixHoroscopePtr& h : HoroscopeManager::all())
        listed.insert(*h->id, h);
    for (qsizetype i = 0; i < charts.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(instantOf(*RadixHoroscope::open(*charts[i]->id)).toIsoString(), expected[i].second.toIsoString());
        // Checked before the lookup, because operator[] on a missing key would insert a null
        // pointer that is then dereferenced.
        ASSERT_TRUE(listed.contains(*charts[i]->id));
        EXPECT_EQ(instantOf(*listed[*charts[i]->id]).toIsoString(), expected[i].second.toIsoString());
    }
}

// A file whose offset names neither clock of the repeated hour: its daylight flag chooses, and a
// file that names neither way gets the earlier reading, as the zone database takes it.
TEST_F(ImportedReadings, ADaylightFlagChoosesWhereTheOffsetNamesNeitherClock)
{
    // Budapest's 2:30 occurs at +2 h and again at +1 h. Zone hour 5 matches neither, so T picks
    // the summer clock (0:30 UTC), F the winter one (1:30), and no flag the earlier, 0:30. In the
    // last case 1 does name the winter clock, and it outranks the flag that says summer.
    struct Case {
        const char* tzHour; // Regiomontanus' zone hours
        const char* dst;    // its daylight flag, or none
        ChartDateTime instant;
    } const cases[] = {
        {"5", "T", ChartDateTime(2014, 10, 26, 0, 30)},
        {"5", "F", ChartDateTime(2014, 10, 26, 1, 30)},
        {"5", nullptr, ChartDateTime(2014, 10, 26, 0, 30)},
        {"1", "T", ChartDateTime(2014, 10, 26, 1, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tzHour) + " " + (c.dst ? c.dst : "-"));
        QString ini = QStringLiteral("[BirthInfo]\nName=Anna\nYear=2014\nMonth=10\nDay=26\nHour=2\nMinute=30\n"
                                     "TZoneHour=%1\nLocLongDegree=19\nLocLatDegree=47\n")
                          .arg(QLatin1String(c.tzHour));
        // Without a flag the whole key is left out, which is a different case from F: the two lead
        // to different instants above.
        if (c.dst)
            ini += QStringLiteral("IsDayLightSavingTime=%1\n").arg(QLatin1String(c.dst));
        const ImportedChart chart = only(RegiomontanusHoroscopeImporter::parse(
            ByteWriter().latin2(ini), QStringLiteral("/x/a.szk"), fixedZone(QStringLiteral("Europe/Budapest"))));
        EXPECT_EQ(instantOf(*chart.horoscope).toIsoString(), c.instant.toIsoString());
    }
}
