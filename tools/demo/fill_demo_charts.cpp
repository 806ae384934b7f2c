// Fills the chart database of the current profile (HOME / XDG folders) with generated, computed
// charts through the storage layer, for looking at the chart browser by hand.
//
//     fill_demo_charts [count]     (default 300)
#include "core/app.h"
#include "core/db.h"
#include "core/settings/settings.h"
#include "calc/calc.h"
#include "storage/horoscope.h"
#include "storage/horoscopes.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

using namespace orvelle;

int main(int argc, char** argv)
{
    // Qt builds its per-application folders from the organisation and application names, so both
    // are set before DB::initPath runs.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvelle"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));
    // atoi gives 0 for text that is not a number, and max lifts that and negative values to 1:
    // "abc" and "-5" both make one generated chart.
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 300;

    // Default settings, the database path and the chart store are set up in this order before the
    // first chart is calculated or saved.
    App::setSettings(Settings());
    DB::initPath();
    Horoscopes::init();

    // Holds names that differ only in case, such as Anna and anna, and names with accented
    // initials. The strings are read with fromUtf8, so this source has to stay UTF-8.
    static const char* const first[] = {"Anna", "anna", "Ágnes", "Béla", "Csaba", "Dóra", "Éva", "Ferenc", "Gábor",
                                        "Hanna", "Ildikó", "János", "Katalin", "László", "Márta", "Noémi", "Ödön",
                                        "Péter", "Réka", "Sándor", "Tamás", "Ürsula", "Viktor", "Zsófia", "Oliver",
                                        "Emma", "Walter", "Quentin", "Yvonne", "Xavér"};
    static const char* const last[] = {"Kovács", "Szabó", "Tóth", "Nagy", "Horváth", "Varga", "Smith", "Brown",
                                       "Kiss", "Molnár", "Németh", "Farkas"};
    // Longitude comes before latitude, as GeoPosition takes them here; west is negative, as in New
    // York's -74.01. The zone is an IANA name.
    struct City {
        const char* name;
        const char* country;
        double lng, lat;
        const char* zone;
    };
    static const City cities[] = {{"Budapest", "Magyarország", 19.04, 47.50, "Europe/Budapest"},
                                  {"Debrecen", "Magyarország", 21.63, 47.53, "Europe/Budapest"},
                                  {"Szeged", "Magyarország", 20.15, 46.25, "Europe/Budapest"},
                                  {"Wien", "Österreich", 16.37, 48.21, "Europe/Vienna"},
                                  {"London", "United Kingdom", -0.13, 51.51, "Europe/London"},
                                  {"New York", "USA", -74.01, 40.71, "America/New_York"}};
    static const char* const tags[] = {"work", "Work", "family", "család", "friends", "clients", "celebrities",
                                       "Barátok", "school"};

    // A fixed seed repeats the same number sequence on each run. Charts take their numbers from it
    // in turn, so adding or removing a draw inside the loop changes the charts that follow.
    QRandomGenerator random(20240305);
    QList<RadixHoroscopePtr> charts;
    for (int i = 0; i < count; ++i) {
        RadixHoroscope::Options o;
        // Some indexes get special names: 5 and 102 have none, 3 becomes "4 napos", 7 becomes
        // "1907". The year-like names run from 1900 to 2019. The first matching test wins, but
        // below index 1438 no two of them match together, so their order matters only for large
        // counts.
        if (i % 97 == 5)
            o.name = QString();
        else if (i % 41 == 3)
            o.name = QStringLiteral("%1 napos").arg(1 + i % 9);
        else if (i % 53 == 7)
            o.name = QStringLiteral("%1").arg(1900 + i % 120);
        else
            o.name = QString::fromUtf8(first[random.bounded(int(std::size(first)))]) + QLatin1Char(' ')
                + QString::fromUtf8(last[random.bounded(int(std::size(last)))]);
        const City& c = cities[random.bounded(int(std::size(cities)))];
        o.location = GeoLocation(QString::fromUtf8(c.name), GeoPosition(c.lng, c.lat), QString::fromUtf8(c.country),
                                 QString::fromUtf8(c.zone));
        const int tagCount = random.bounded(4); // 0..3
        for (int k = 0; k < tagCount; ++k) {
            const QString tag = QString::fromUtf8(tags[random.bounded(int(std::size(tags)))]);
            // A tag drawn twice is kept once, so a chart can end with fewer than tagCount tags.
            // The comparison is case-sensitive: work, work, Work leaves two.
            if (!o.tags.contains(tag))
                o.tags.append(tag);
        }
        // Years run from 1930 to 2019, and days stop at 28 so that each one exists in any month.
        // The options are moved into the chart, so o must not be read after this.
        auto chart = std::make_shared<RadixHoroscope>(
            ChartDateTime(1930 + random.bounded(90), 1 + random.bounded(12), 1 + random.bounded(28), random.bounded(24),
                          random.bounded(60)),
            std::move(o));
        // The calculation reads the chart's own fields, so it has to follow construction; the
        // result is attached before the chart joins the list to be saved.
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        charts.append(chart);
    }
    // One chart with a life's events, for the rectification frame.
    {
        const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("Magyarország"),
                                   QStringLiteral("Europe/Budapest"));
        // One row per event; the hour is given without minutes, and all events are placed in
        // Budapest when the rows become LifeEvent objects.
        struct Event {
            const char* name;
            int year, month, day, hour, priority;
            QList<int> analogies;
        };
        const Event events[] = {{"Érettségi", 1986, 6, 15, 10, 2, {3, 9}}, {"Házasság", 1992, 8, 22, 15, 1, {7}},
                                {"Első gyermek", 1995, 3, 10, 8, 1, {5}}, {"Költözés", 2001, 9, 1, 12, 3, {4}},
                                {"Apa halála", 2005, 11, 30, 20, 1, {8, 9}}};
        RadixHoroscope::Options o;
        o.name = QStringLiteral("Életút Anna");
        o.location = budapest;
        // The events must be in the options before the chart is made, because the constructor call
        // below moves o away.
        for (const Event& e : events) {
            LifeEvent::Options eo;
            eo.name = QString::fromUtf8(e.name);
            eo.priority = e.priority;
            eo.analogies = e.analogies;
            o.lifeEvents << std::make_shared<LifeEvent>(ChartDateTime(e.year, e.month, e.day, e.hour), budapest, eo);
        }
        auto chart = std::make_shared<RadixHoroscope>(ChartDateTime(1968, 3, 21, 6, 30), std::move(o));
        chart->result = Calc::radixFromHoroscope(chart->chartFields());
        charts.append(chart);
    }
    // Two charts that crowd the wheel: seven bodies in Aquarius, and the same group at the ascendant.
    {
        const GeoLocation budapest(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("Magyarország"),
                                   QStringLiteral("Europe/Budapest"));
        // Same day and place, 7 hours 20 minutes apart. In that time the Moon moves only about 4
        // degrees while the sky turns about 110, so the group stays together but lands elsewhere
        // relative to the ascendant.
        const struct {
            const char* name;
            ChartDateTime time;
        } crowded[] = {{"Vízöntő 1962", ChartDateTime(1962, 2, 4, 15, 30)},
                       {"Aszcendens csoport", ChartDateTime(1962, 2, 4, 8, 10)}};
        for (const auto& c : crowded) {
            RadixHoroscope::Options o;
            o.name = QString::fromUtf8(c.name);
            o.location = budapest;
            auto chart = std::make_shared<RadixHoroscope>(c.time, std::move(o));
            chart->result = Calc::radixFromHoroscope(chart->chartFields());
            charts.append(chart);
        }
    }
    // The whole list goes to storage in one call, after all results are calculated: the generated
    // charts first, then the three fixed ones, 303 in all with the default count.
    RadixHoroscope::saveAll(charts);
    std::printf("%d charts stored in %s\n", count, qPrintable(DB::path(DB::horoscopesFile)));
    return 0;
}
