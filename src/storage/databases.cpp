#include "storage/databases.h"

#include "core/db.h"
#include "core/log.h"
#include "storage/cities.h"
#include "storage/filters.h"
#include "storage/horoscopes.h"
#include "storage/startup_notices.h"
#include "core/text/texts.h"

#include <QFileInfo>

namespace orvelle {

void Databases::init(const Horoscopes::KeepAsideQuestion& ask, bool withCities)
{
    qCInfo(lcStorage).noquote() << QStringLiteral("DB init");
    DB::initPath();
    // It is installed before the charts so no place query finds it half-way.
    if (withCities)
        initCities();
    // The filter database is made at every start: beside it a missing chart database is one
    // that went away, not a first start.
    const QFileInfo charts(DB::path(DB::horoscopesFile));
    const bool lost = !charts.exists() && !charts.isSymLink() && QFileInfo::exists(DB::path(DB::filtersFile));
    Horoscopes::init(ask);
    if (lost) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Chart database %1 was missing; a new, empty one was created")
                                              .arg(charts.filePath());
        StartupNotices::add(Texts::pick(
            QStringLiteral("A horoszkóp-adatbázis hiányzott (%1), ezért új, üres adatbázis készült.").arg(charts.filePath()),
            QStringLiteral("The chart database was missing (%1), so a new, empty one was created.").arg(charts.filePath())));
    }
    Filters::init();
}

void Databases::initCities()
{
    // A gazetteer that cannot be installed must not stop start-up; the cities settings page
    // can restore it later.
    try {
        Cities::init();
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote() << QStringLiteral("Cities init failed: ") + QString::fromUtf8(e.what());
        StartupNotices::add(Texts::pick(QStringLiteral("A településadatbázis nem használható: "),
                                        QStringLiteral("The gazetteer cannot be used: "))
                            + QString::fromUtf8(e.what()));
    }
}

} // namespace orvelle
