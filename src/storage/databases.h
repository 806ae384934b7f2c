#pragma once
// Start-up of the three databases.
#include "storage/horoscopes.h"

namespace orvelle {

class Databases {
public:
    // Logs "DB init", finds the folder (DB::initPath), installs or repairs the gazetteer (a
    // failure there is logged and start-up goes on) and prepares the chart database
    // (Horoscopes::init with the question) and the filter database. A chart database that
    // cannot be opened or created throws.
    // Without `withCities` the gazetteer is left to initCities.
    static void init(const Horoscopes::KeepAsideQuestion& ask = {}, bool withCities = true);
    // Installs or repairs the gazetteer; a failure is logged and kept as a start-up notice.
    // Any thread, after DB::initPath.
    static void initCities();
};

} // namespace orvelle
