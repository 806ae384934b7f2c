/*
 * Tells a pair from other charts by a runtime cast; a chart in the pair that is null or nameless
 * gets a localized placeholder, and a null current chart takes the radix branch.
 */
#include "ui/views/pair_labels.h"

#include "core/text/texts.h"
#include "wheel/astrogram_controller.h"

namespace orvelle {

namespace {

QString nameOrUnnamed(const RadixHoroscopePtr& chart)
{
    const QString name = chart ? chart->name() : QString();
    return name.isEmpty() ? Texts::pick(QStringLiteral("Névtelen"), QStringLiteral("Unnamed")) : name;
}

} // namespace

PairLabels pairLabels(const AstrogramController& controller, const HoroscopePtr& current)
{
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(current))
        return {nameOrUnnamed(pair->inner), nameOrUnnamed(pair->outer)};
    return {QStringLiteral("radix"), controller.title().toLower()};
}

} // namespace orvelle
