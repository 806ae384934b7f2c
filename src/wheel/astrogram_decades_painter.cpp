/*
 * Sets up a radix painter for the decan wheel by fixing its start point, turning off the inner
 * circle and appending its own layers in order. The ascendant position is read once, after the
 * start point is set, and shared by the layers.
 */
#include "wheel/astrogram_decades_painter.h"

#include "core/app.h"
#include "core/color_extension.h"
#include "core/settings/settings.h"
#include "wheel/layers/decades_layer.h"
#include "wheel/layers/ring_layers.h"

namespace orvelle {

AstrogramDecadesPainter::AstrogramDecadesPainter(CalculationResult result, RepaintNotifierPtr repaint,
                                                 AstrogramPainterSettingsPtr settings, std::optional<ThemeData> theme)
    : AstrogramRadixPainter(WithoutLayers{}, std::move(result), std::move(repaint), std::move(settings),
                            std::move(theme))
{
    chartStartPoint = ChartStartPoint::ARIES;
    drawInnerCircle = false;
    const double asc = ascPosition();
    if (App::settings().showElementColors)
        layers.append(std::make_shared<ElementColorsLayer>(m_result, themeData, asc));
    UnitsLayer::Options units;
    units.showSteps = false;
    layers.append(std::make_shared<UnitsLayer>(ColorExtension::darken(themeData.colorScheme.outlineVariant, 50),
                                               m_result, themeData, asc, units));
    // The constructor's own settings parameter has been moved from by now, so the member must be
    // named through this.
    layers.append(std::make_shared<DecadesLayer>(m_result, themeData, asc, this->settings));
    // The selected decade is read at construction, so another selection needs a new painter.
    layers.append(std::make_shared<DecadeSlicesLayer>(m_result, this->settings->selectedDecade, themeData, asc,
                                                      this->settings));
}

} // namespace orvelle
