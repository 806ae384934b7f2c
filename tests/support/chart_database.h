#pragma once
// An empty chart database with the full schema, in the run's own folder.
#include "core/db.h"
#include "storage/horoscopes.h"

#include <QFile>

namespace orvelle::test {

inline void freshChartDatabase()
{
    DB::initPath();
    QFile::remove(DB::path(DB::horoscopesFile));
    Horoscopes::init();
}

} // namespace orvelle::test
