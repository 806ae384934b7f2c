// The stored settings text: read as start-up reads it, and what was read survives its own form.
#include "core/errors.h"
#include "core/json.h"
#include "core/settings/settings.h"
#include "fuzz_support.h"

#include <cstdlib>

using namespace orvelle;

int fuzz::testOne(const uint8_t* data, size_t size)
{
    Json map;
    try {
        map = parseJson(fuzz::text(data, size));
    } catch (const Error&) {
        return 0;
    }
    if (!map.is_object())
        return 0;
    Settings settings;
    try {
        settings = Settings::fromMap(map);
    } catch (const Error&) {
        return 0;
    }
    if (!(Settings::fromMap(parseJson(jsonText(settings.toMap()))) == settings))
        std::abort(); // the saved form reads back as other settings
    return 0;
}
