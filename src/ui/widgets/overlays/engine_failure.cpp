/*
 * Sorts an engine's error message into one of two bilingual sentences by a phrase found in it, and
 * logs the raw message when asked to report.
 */
#include "ui/widgets/overlays/engine_failure.h"

#include "core/log.h"
#include "core/text/texts.h"

namespace orvelle::EngineFailure {

bool beyondEphemeris(const QString& engineMessage)
{
    // A case-sensitive match on the engine's wording: should that wording change, text() falls
    // back to the general sentence.
    return engineMessage.contains(QLatin1String("outside the range of the ephemeris"));
}

QString text(const QString& engineMessage)
{
    if (beyondEphemeris(engineMessage))
        return Texts::pick(QStringLiteral("Ez az időpont kívül esik az efemerisz adatain, ezért nem számolható."),
                           QStringLiteral("This moment lies beyond the ephemeris data and cannot be computed."));
    return Texts::pick(QStringLiteral("A számítás nem sikerült. A részletek a naplóban olvashatók."),
                       QStringLiteral("The computation failed. The details are in the log."));
}

QString report(const QString& what, const QString& engineMessage)
{
    // Logged before the message is reduced to a sentence, which keeps none of its details.
    qCWarning(lcUi).noquote() << what + QStringLiteral(" failed: ") + engineMessage;
    return text(engineMessage);
}

} // namespace orvelle::EngineFailure
