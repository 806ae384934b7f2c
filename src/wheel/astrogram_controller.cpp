/*
 * Keeps the state behind the chart wheel and turns it into a painter and a scene-to-viewport
 * transform. The chart setters store their value, mark the painter stale and emit changed()
 * without rebuilding; setType(), and the calls that end in it, build a new painter from the stored
 * state. Zooms and fits go through scale() and, like pans, end in writeTransform(), which emits
 * transformChanged() instead. A fit depends on the viewport and on the painter's size, so a new
 * painter has its size copied first and may then cause another fit.
 */
#include "wheel/astrogram_controller.h"

#include "core/app.h"
#include "storage/horoscope_manager.h"
#include "wheel/astrogram_decades_painter.h"
#include "wheel/astrogram_glahn_painter.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/astrogram_royal_transit_painter.h"
#include "wheel/astrogram_solar_ingress_painter.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/astrogram_tertiary_painter.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <algorithm>

namespace orvelle {

namespace {

const QString radixTitle = QStringLiteral("RADIX");

// Mixes the six affine entries separately: t = 0 gives a, t = 1 gives b, and an entry going from 1
// to 3 is 2 at t = 0.5. Scale and offset move linearly together, so a scene point that both ends
// show at the same viewport place stays there all the way.
QTransform lerp(const QTransform& a, const QTransform& b, double t)
{
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m21(), b.m21()), mix(a.m22(), b.m22()),
                      mix(a.dx(), b.dx()), mix(a.dy(), b.dy()));
}

} // namespace

AstrogramController::AstrogramController(ChartSource currentChart)
    : m_settings(std::make_shared<AstrogramPainterSettings>()), m_title(radixTitle),
      m_chartSource(std::move(currentChart))
{
}

AstrogramController::~AstrogramController() = default;

AstrogramController& AstrogramController::instance()
{
    // Held through a pointer that is not deleted, so the controller's destructor does not run
    // during static teardown at exit.
    static AstrogramController* controller = new AstrogramController();
    return *controller;
}

void AstrogramController::setType(AstrogramType type)
{
    // Stored before painterBuilt(), which reads m_type to decide whether to record Glahn
    // directions. An unchanged type still rebuilds; setSynastryPaintMode() depends on that.
    m_type = type;
    m_innerPoints.clear();
    m_outerPoints.clear();
    m_painter = buildPainter(type, m_result);
    copyPainterSize();
    painterBuilt();
    emit changed();
}

void AstrogramController::painterBuilt()
{
    m_painterCurrent = m_painter != nullptr;
    // A copy, not the shared pointer: painterCurrent() compares it with the live selection, which
    // can change in place without any setter being called.
    m_painterSettings = *m_settings;
    m_painterGlahn = m_type == AstrogramType::glahn ? glahnDirectionsOf(currentChart()) : std::nullopt;
    // Another chart's star names reach further or less far past the drawing: a wheel that still
    // follows its fit is fitted to the new drawing, or a name would run off the view's edge.
    if (m_followsFit && m_painter && viewportSize && fittedSize() != m_fittedSize)
        fit(isZooming(), m_fitInsets);
}

void AstrogramController::stateChanged()
{
    // The old painter stays in m_painter and can still be drawn; whoever handles changed() can ask
    // painterCurrent() whether a new one is due.
    m_painterCurrent = false;
    emit changed();
}

AstrogramPainterPtr AstrogramController::buildPainter(AstrogramType type,
                                                      const std::optional<CalculationResult>& result,
                                                      const AstrogramBuildOptions& options) const
{
    // Without a chart there is nothing to draw: no painter, and the views draw nothing.
    if (!result)
        return {};
    // A fresh notifier for this painter, so it is not shared with one built earlier.
    auto repaint = std::make_shared<RepaintNotifier>(true);
    switch (type) {
    case AstrogramType::synastry: {
        AstrogramSynastryPainter::Options synastry;
        synastry.innerName = options.innerName;
        synastry.outerName = options.outerName;
        synastry.mode = m_synastryPaintMode;
        synastry.repaint = repaint;
        synastry.settings = m_settings;
        synastry.theme = m_theme;
        // In outerInner mode the outer planets come from the main result; the other modes use the
        // list set through setOuterPlanets(). Without an outer result the main chart stands in for
        // it, so the painter gets two charts in either case.
        const QList<PlanetInfoPtr> outerPlanets =
            m_synastryPaintMode == SynastryPaintMode::outerInner ? result->planets : m_outerPlanets;
        return std::make_shared<AstrogramSynastryPainter>(*result, m_outerResult.value_or(*result), outerPlanets,
                                                          synastry);
    }
    case AstrogramType::royalTransit:
        return std::make_shared<AstrogramRoyalTransitPainter>(*result, m_outerResult.value_or(*result),
                                                              m_outerFixedStars, m_outerPlanets, repaint, m_settings,
                                                              m_theme);
    case AstrogramType::tertiary:
        return std::make_shared<AstrogramTertiaryPainter>(*result, repaint, m_settings, m_tertiaryDirections,
                                                          m_theme);
    case AstrogramType::decades:
        return std::make_shared<AstrogramDecadesPainter>(*result, repaint, m_settings, m_theme);
    case AstrogramType::solarIngress: {
        // Without a stored ingress the main chart is wrapped with an empty second member. The
        // return chart is drawn when the caller asks for it and one is stored; otherwise the main
        // chart is.
        const SolarIngressResult ingress = m_solarIngress.value_or(SolarIngressResult{*result, {}});
        const CalculationResult& chart = options.ingressChart && m_solarIngress ? ingress.chart : *result;
        return std::make_shared<AstrogramSolarIngressPainter>(chart, repaint, m_settings, ingress, m_theme);
    }
    case AstrogramType::glahn:
        // The directions come from the current chart, not from the result passed in, which is why
        // painterBuilt() records them for the later comparison.
        return std::make_shared<AstrogramGlahnPainter>(*result, repaint, m_settings,
                                                       glahnDirectionsOf(currentChart()), m_theme);
    default:
        return std::make_shared<AstrogramRadixPainter>(*result, repaint, m_settings, m_theme);
    }
}

std::optional<QList<GlahnDirection>> AstrogramController::glahnDirectionsOf(const HoroscopePtr& chart)
{
    if (!chart)
        return std::nullopt;
    const auto it = chart->extras.constFind(QStringLiteral("glahnDirections"));
    if (it == chart->extras.constEnd())
        return std::nullopt;
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // a wrong type reads the same as a missing key. A stored empty list is still returned as a
    // list, distinct from none.
    if (const auto* list = std::any_cast<QList<GlahnDirection>>(&*it))
        return *list;
    return std::nullopt;
}

void AstrogramController::setResult(std::optional<CalculationResult> result)
{
    m_result = std::move(result);
    // Points measured on the previous chart are dropped with it; the setters for outer planets,
    // stars and technique results leave them in place.
    m_innerPoints.clear();
    m_outerPoints.clear();
    stateChanged();
}

void AstrogramController::setOuterResult(std::optional<CalculationResult> result)
{
    m_outerResult = std::move(result);
    m_innerPoints.clear();
    m_outerPoints.clear();
    stateChanged();
}

void AstrogramController::setOuterPlanets(QList<PlanetInfoPtr> planets)
{
    m_outerPlanets = std::move(planets);
    stateChanged();
}

void AstrogramController::setOuterFixedStars(QList<FixedStarObjectPtr> stars)
{
    m_outerFixedStars = std::move(stars);
    stateChanged();
}

void AstrogramController::setTertiaryDirections(QList<TertiaryDirectionResult> directions)
{
    m_tertiaryDirections = std::move(directions);
    stateChanged();
}

void AstrogramController::setSolarIngress(std::optional<SolarIngressResult> result)
{
    m_solarIngress = std::move(result);
    stateChanged();
}

void AstrogramController::setSynastryPaintMode(SynastryPaintMode mode)
{
    m_synastryPaintMode = mode;
    // The mode is handed to the synastry painter when it is built, so a new painter is needed.
    // This also clears the measured points and emits changed().
    setType(m_type);
}

void AstrogramController::reset(AstrogramType type, SynastryPaintMode mode, const std::optional<QString>& title)
{
    // The frames reset the wheel as they open and close, mostly to what it already shows: a new
    // painter would record its layers again, at the width the wheel is leaving.
    const bool same = m_painter && painterCurrent() && type == m_type && mode == m_synastryPaintMode &&
                      m_painter->themeData.brightness() == (m_theme ? *m_theme : ThemeData::current()).brightness();
    // Mode and title are stored after the comparison above, which needs the old mode, and before
    // setType(), whose painter reads the new mode and whose changed() must find the new title.
    m_synastryPaintMode = mode;
    m_title = title.value_or(radixTitle);
    if (!same) {
        setType(type);
        return;
    }
    m_innerPoints.clear();
    m_outerPoints.clear();
    emit changed();
}

void AstrogramController::setTitle(const std::optional<QString>& title)
{
    m_title = title.value_or(radixTitle);
    // The tab bar shows it; the wheel draws no title.
    emit changed();
}

void AstrogramController::setPainter(AstrogramPainterPtr painter)
{
    // A painter handed in counts as built from the present state, and null counts as not current.
    // The type is left as it was.
    m_painter = std::move(painter);
    copyPainterSize();
    painterBuilt();
    emit changed();
}

void AstrogramController::setCanHighlight(bool value)
{
    m_canHighlight = value;
    stateChanged();
}

void AstrogramController::setTheme(std::optional<ThemeData> theme)
{
    m_theme = std::move(theme);
    stateChanged();
}

HoroscopePtr AstrogramController::currentChart() const
{
    return m_chartSource ? m_chartSource() : HoroscopeManager::current();
}

std::optional<CalculationResult> AstrogramController::currentResult() const
{
    // A frame's second chart is the main one only while the wheel draws the two: a chart opened
    // meanwhile puts its bare radix on the wheel, and a frame's paint mode left behind must not
    // put the frame's chart in its place.
    const HoroscopePtr current = currentChart();
    const bool pair = std::dynamic_pointer_cast<SynastryHoroscope>(current) != nullptr;
    const bool outerMain =
        m_synastryPaintMode != SynastryPaintMode::innerOuter && (m_type == AstrogramType::synastry || pair);
    // With outerInner left behind, a radix type and a single current chart, this picks m_result.
    // When the outer chart is chosen but absent, the search goes on to the radix chart in use, not
    // to m_result.
    const auto& own = outerMain ? m_outerResult : m_result;
    if (own)
        return own;
    const RadixHoroscopePtr chart = RadixHoroscope::inUse(current, m_synastryPaintMode);
    if (!chart)
        return std::nullopt;
    return chart->result;
}

void AstrogramController::copyPainterSize()
{
    // Without a painter the last known size stays, so fits and zooms still have an image size to
    // work with.
    if (!m_painter)
        return;
    imageWidth = m_painter->width();
    imageHeight = m_painter->height();
}

QSizeF AstrogramController::fittedSize() const
{
    return m_painter ? m_painter->fittedSize() : QSizeF(imageWidth, imageHeight);
}

void AstrogramController::fitScreen(const QMarginsF& insets)
{
    fit(true, insets);
}

void AstrogramController::fitScreenImmediately(const QMarginsF& insets)
{
    fit(false, insets);
}

void AstrogramController::fit(bool animate, const QMarginsF& insets)
{
    if (!viewportSize)
        return;
    copyPainterSize();
    const QSizeF shown = fittedSize();
    m_fittedSize = shown;
    // The tighter direction decides. A 1000 by 856 viewport with a top inset of 56 and a shown
    // size of 800 by 800 gives min(1.25, 1.0) = 1.0.
    const double s = std::min((viewportSize->width() - (insets.left() + insets.right())) / shown.width(),
                              (viewportSize->height() - (insets.top() + insets.bottom())) / shown.height());
    currentScale = s;
    ScaleOptions options;
    options.centering = true;
    // Half the difference of opposite insets moves the centre to the middle of the free area: a
    // top inset of 56 moves it down by 28.
    options.centerOffset =
        QPointF((insets.left() - insets.right()) / 2, (insets.top() - insets.bottom()) / 2);
    scale(animate, s, options);
    // Set after scale(), which clears the flag as it does for any zoom.
    m_followsFit = true;
    m_fitInsets = insets;
}

void AstrogramController::refit()
{
    if (m_followsFit)
        fit(false, m_fitInsets);
}

void AstrogramController::scale(bool animate, double value, const ScaleOptions& options)
{
    m_followsFit = false;
    value = std::clamp(value, 0.05, 10.0);
    const QSizeF viewport = viewportSize.value_or(QSizeF(imageWidth, imageHeight));
    QPointF focal(viewport.width() / 2, viewport.height() / 2);
    QPointF scene;
    if (options.centering) {
        scene = QPointF(imageWidth / 2, imageHeight / 2);
        focal += options.centerOffset.value_or(QPointF());
    } else {
        const QPointF at = options.offset.value_or(focal);
        // Finds the scene point now under the chosen viewport point, so the new transform can put
        // it back there. From the identity, zooming to 2 about (100, 100) gives an offset of -100,
        // and 100 * 2 - 100 is 100 again.
        scene = m_transform.inverted().map(at);
        focal = at;
    }
    // The same transform as composeMatrixFromOffsets, kept in doubles: the 4x4 matrix holds
    // floats, which would put the fitted centre off by thousandths of a pixel.
    const QTransform target(value, 0, 0, value, focal.x() - value * scene.x(), focal.y() - value * scene.y());
    // The wheel already stands there (a fit after a resize that refitted it): nothing moves,
    // so nothing is drawn again.
    if (m_hasTransform && target == m_transform && !isZooming()) {
        currentScale = value;
        return;
    }

    if (animate && m_hasTransform) {
        if (!m_zoom) {
            m_zoom = new QVariantAnimation(this);
            m_zoom->setStartValue(0.0);
            m_zoom->setEndValue(1.0);
            m_zoom->setEasingCurve(QEasingCurve::OutCubic);
            connect(m_zoom, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
                writeTransform(lerp(m_zoomFrom, m_zoomTo, t.toDouble()));
            });
        }
        // Stopped before m_transform is read as the new start, so an interrupted zoom continues
        // from where the wheel stands. currentScale takes the final value at once, ahead of the
        // transform.
        m_zoom->stop();
        currentScale = value;
        const auto duration = App::animationDuration(std::chrono::milliseconds(250));
        if (duration.count() <= 0) {
            writeTransform(target);
            return;
        }
        // Both ends are set before start(), since the tick handler reads them.
        m_zoomFrom = m_transform;
        m_zoomTo = target;
        m_zoom->setDuration(int(duration.count()));
        m_zoom->start();
        return;
    }
    if (m_zoom)
        m_zoom->stop();
    currentScale = value;
    m_hasTransform = true;
    // A zoom or a fit changes where the wheel stands, not what it draws: only the transform
    // is told, so nothing that rebuilds on a change of the state does it for a zoom.
    writeTransform(target);
}

void AstrogramController::setTransform(const QTransform& transform)
{
    m_followsFit = false;
    // A zoom left running would overwrite this transform on its next tick. currentScale is not
    // touched here.
    if (m_zoom)
        m_zoom->stop();
    writeTransform(transform);
}

void AstrogramController::writeTransform(const QTransform& transform)
{
    m_transform = transform;
    emit transformChanged();
}

bool AstrogramController::isZooming() const
{
    return m_zoom && m_zoom->state() == QAbstractAnimation::Running;
}

double AstrogramController::getFitScreenScaleFactor() const
{
    if (!viewportSize)
        return 1.0;
    const QSizeF shown = fittedSize();
    // Ignores the insets and the clamp, unlike a fit: 1000 by 856 with a shown size of 800 by 800
    // gives 1.07, where a top inset of 56 would give 1.0.
    return std::min(viewportSize->width() / shown.width(), viewportSize->height() / shown.height());
}

const TouchableArea* AstrogramController::layerElementFromPoint(const QPointF& point) const
{
    return m_painter ? m_painter->areaAt(point) : nullptr;
}

void AstrogramController::toggleAngleMeasurement()
{
    m_measuring = !m_measuring;
    m_innerPoints.clear();
    m_outerPoints.clear();
    stateChanged();
}

void AstrogramController::clearAngleMeasurements()
{
    m_innerPoints.clear();
    m_outerPoints.clear();
    stateChanged();
}

void AstrogramController::addAngleMeasurementPoint(const QPointF& point, bool outer)
{
    if (!m_measuring)
        return;
    QList<QPointF>& points = outer ? m_outerPoints : m_innerPoints;
    // A third point starts a new pair: after A and B, adding C leaves C alone. The inner and outer
    // lists fill independently.
    if (points.size() >= 2)
        points.clear();
    points.append(point);
    stateChanged();
}

} // namespace orvelle
