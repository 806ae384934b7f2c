#pragma once
// The places the chart-view tests put their charts and life events at.
#include "core/db.h"
#include "core/places/geo_location.h"

#include <QFile>
#include <SQLiteCpp/SQLiteCpp.h>

namespace orvelle::test {

inline const GeoLocation kBudapest(QStringLiteral("Budapest"), GeoPosition(19.04, 47.5), QStringLiteral("HU"),
                                   QStringLiteral("Europe/Budapest"));

// Budapest as the primary-correction tests have it, a hundredth of a degree further east.
inline const GeoLocation kCorrectionBudapest(QStringLiteral("Budapest"), GeoPosition(19.05, 47.5), QStringLiteral("HU"),
                                             QStringLiteral("Europe/Budapest"));

inline const GeoLocation kNewYork(QStringLiteral("New York"), GeoPosition(-74.0, 40.7), QStringLiteral("US"),
                                  QStringLiteral("America/New_York"));

// A gazetteer of Budapest and Szeged in place of the run's own, given back at the end of the scope.
struct TwoSettlements {
    QString file = DB::path(DB::citiesFile);
    QString kept = file + QStringLiteral(".kept-by-test");
    TwoSettlements()
    {
        QFile::remove(kept);
        QFile::rename(file, kept);
        SQLite::Database db = DB::open(DB::citiesFile);
        db.exec("CREATE TABLE cities (id INTEGER PRIMARY KEY, name TEXT, country TEXT, time_zone_name TEXT, latitude "
                "REAL, longitude REAL);"
                "INSERT INTO cities VALUES (1, 'Budapest', 'Magyarország', 'Europe/Budapest', 47.4979, 19.0402),"
                " (2, 'Szeged', 'Magyarország', 'Europe/Budapest', 46.253, 20.1414)");
    }
    ~TwoSettlements()
    {
        QFile::remove(file);
        QFile::rename(kept, file);
    }
};

} // namespace orvelle::test
