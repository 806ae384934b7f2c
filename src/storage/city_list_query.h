#pragma once
// The cities settings page's reads of "cities.db": how many settlements match a search, and one
// page of them in name order. The search text is bound, never built into the statement.
#include "storage/city_dto.h"

#include <QList>

namespace orvelle {

// The name order index the pages read in; made once on a file that lacks it (the gazetteer
// tool ships it ready).
void ensureCityNameIndex(SQLite::Database& db);

// Empty search: every row. Otherwise ULIKE(name, "%" + search + "%"), so "%" and "_" typed by
// the user act as wildcards and case is ignored.
int countCities(SQLite::Database& db, const QString& search);
QList<CityDTO> citiesPage(SQLite::Database& db, const QString& search, int offset, int limit);

// How many settlements match a search and the first page of them, from one pass over the table:
// what a keystroke costs (the pattern is tested once a row, not once for the count and again
// for the page).
struct CitySearch {
    int count = 0;
    QList<CityDTO> rows;
};
CitySearch searchCities(SQLite::Database& db, const QString& search, int limit);

} // namespace orvelle
