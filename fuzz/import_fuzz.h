#pragma once
// A whole chart file through its importer: no importable chart may carry a place the store
// refuses, and only what the rules allow may refuse the file.
#include "fuzz_support.h"
#include "io/import/import_error.h"
#include "io/import/legacy_import_models.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvelle::fuzz {

struct ImportRules {
    // A format error may refuse the whole file; otherwise nothing may escape the importer.
    bool formatErrorRefuses = true;
    // Besides the bounds: finite coordinates and a zone offset of at most a day.
    bool strictPlace = true;
    // How an escaped failure is reported.
    const char* escaped = "not a format error";
};

// The importer's call over the input, the problem lines and a zone lookup that always answers.
template <class Parse>
int importCharts(const QByteArray& input, Parse parse, const ImportRules& rules = {})
{
    const ZoneLookup zone = [](const GeoPosition&) { return QStringLiteral("Europe/Budapest"); };
    QStringList problems;
    const auto placeOk = [&](const ImportedChart& c) {
        const GeoPosition& p = c.horoscope->location.position;
        if (!rules.strictPlace)
            return std::abs(p.latitude) <= 90 && std::abs(p.longitude) <= 180;
        return std::isfinite(p.latitude) && std::isfinite(p.longitude) && std::abs(p.latitude) <= 90
            && std::abs(p.longitude) <= 180 && std::abs(c.horoscope->location.timezoneOffset) <= 86400;
    };
    try {
        try {
            for (const ImportedChart& c : parse(input, problems, zone))
                if (c.importable && !placeOk(c))
                    std::abort();
        } catch (const FormatError&) {
            if (!rules.formatErrorRefuses)
                throw;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", rules.escaped, e.what());
        std::abort();
    }
    return 0;
}

} // namespace orvelle::fuzz
