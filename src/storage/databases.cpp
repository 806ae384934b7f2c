#include "storage/databases.h"

#include "core/db.h"
#include "core/log.h"
#include "storage/cities.h"
#include "storage/filters.h"
#include "storage/horoscopes.h"
#include "storage/startup_notices.h"
#include "core/text/texts.h"

namespace orvelle {

void Databases::init(const Horoscopes::KeepAsideQuestion& ask, bool withCities)
{
    qCInfo(lcStorage).noquote() << QStringLiteral("DB init");
    DB::initPath();
    // It is installed before the charts so no place query finds it half-way.
    if (withCities)
        initCities();
    Horoscopes::init(ask);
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
