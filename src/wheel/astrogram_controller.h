#pragma once
// The one view state of the chart wheel: which wheel is drawn and from which charts, the
// painter built for it, the zoom and pan transform of the wheel image, the selection shared
// with the painters and the angle-measurement points.
#include "calc/directions.h"
#include "calc/glahn_directions.h"
#include "calc/solar_ingress.h"
#include "core/chart/calculation_result.h"
#include "core/enums.h"
#include "wheel/touchable_area.h"
#include "storage/horoscope.h"
#include "wheel/astrogram_painter.h"
#include "wheel/themes.h"

#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace orvelle {

using AstrogramPainterPtr = std::shared_ptr<AstrogramPainter>;

// What the wheel view adds when it builds a painter from the controller's state.
struct AstrogramBuildOptions {
    QString innerName; // chart names above the side-by-side wheels
    QString outerName;
    // The solar-ingress wheel draws the return chart held in the result instead of the main chart.
    bool ingressChart = false;
};

// How AstrogramController::scale chooses the point that stays in place.
struct AstrogramScaleOptions {
    bool centering = false;              // about the image centre
    std::optional<QPointF> centerOffset; // added to the viewport centre when centering
    std::optional<QPointF> offset;       // viewport point whose scene point stays in place
};

class AstrogramController : public QObject {
    Q_OBJECT
public:
    // Where the current chart comes from; none: the open-chart manager.
    using ChartSource = std::function<HoroscopePtr()>;

    explicit AstrogramController(ChartSource currentChart = {});
    ~AstrogramController() override;

    // The one wheel state of the run, made on first use and never replaced. It belongs with the
    // open charts, but the chart storage layer cannot know the wheel, so it lives here.
    static AstrogramController& instance();

    // The insets every caller fits with: the band of the page's top bar.
    static QMarginsF defaultInsets() { return QMarginsF(0, 56, 0, 0); }

    // The scene-to-viewport transform of the wheel image.
    const QTransform& transform() const { return m_transform; }

    double currentScale = 1.0; // written directly by gestures and the zoom buttons
    double imageWidth = 800;
    double imageHeight = 800;
    std::optional<QSizeF> viewportSize; // written directly by the home screen and the view

    AstrogramType type() const { return m_type; }
    // Clears the points, builds the painter for the type and copies its size.
    void setType(AstrogramType type);

    const std::optional<CalculationResult>& result() const { return m_result; }
    void setResult(std::optional<CalculationResult> result);
    const std::optional<CalculationResult>& outerResult() const { return m_outerResult; }
    void setOuterResult(std::optional<CalculationResult> result);

    const QList<PlanetInfoPtr>& outerPlanets() const { return m_outerPlanets; }
    void setOuterPlanets(QList<PlanetInfoPtr> planets);
    const QList<FixedStarObjectPtr>& outerFixedStars() const { return m_outerFixedStars; }
    void setOuterFixedStars(QList<FixedStarObjectPtr> stars);

    const QList<TertiaryDirectionResult>& tertiaryDirections() const { return m_tertiaryDirections; }
    void setTertiaryDirections(QList<TertiaryDirectionResult> directions);
    const std::optional<SolarIngressResult>& solarIngress() const { return m_solarIngress; }
    void setSolarIngress(std::optional<SolarIngressResult> result);

    // The Glahn directions a chart holds under "glahnDirections", where the Glahn table leaves
    // them; none when it holds none.
    static std::optional<QList<GlahnDirection>> glahnDirectionsOf(const HoroscopePtr& chart);

    // The selection handed to every painter the controller or the view builds.
    const AstrogramPainterSettingsPtr& settings() const { return m_settings; }

    SynastryPaintMode synastryPaintMode() const { return m_synastryPaintMode; }
    void setSynastryPaintMode(SynastryPaintMode mode);
    // The type, the pair's paint mode and the title (as setTitle takes it) at once: the wheel is
    // built once and the change told once. A painter that would be built just as it stands is
    // kept, with the recordings it holds.
    void reset(AstrogramType type, SynastryPaintMode mode, const std::optional<QString>& title);
    // Whether the painter was built from the state as it is: nothing it draws has changed since.
    // The Glahn wheel also reads the chart's own directions, which change outside this state.
    bool painterCurrent() const
    {
        return m_painterCurrent && m_painterSettings == *m_settings &&
               (m_type != AstrogramType::glahn || m_painterGlahn == glahnDirectionsOf(currentChart()));
    }

    const QString& title() const { return m_title; }
    // None gives "RADIX".
    void setTitle(const std::optional<QString>& title);

    const AstrogramPainterPtr& painter() const { return m_painter; }
    void setPainter(AstrogramPainterPtr painter);

    bool canHighlight() const { return m_canHighlight; }
    void setCanHighlight(bool value);

    bool hasTransform() const { return m_hasTransform; }

    // The theme painters are built with; none: the current theme.
    const std::optional<ThemeData>& theme() const { return m_theme; }
    void setTheme(std::optional<ThemeData> theme);

    // The chart the wheel presents as the main one: `outerResult` in the modes not led by the
    // first chart while the wheel draws a pair (or a pair is current), else `result`; when that
    // is none, the result of the radix chart in use, if any.
    std::optional<CalculationResult> currentResult() const;
    // The current chart of the source given at construction, or null.
    HoroscopePtr currentChart() const;
    const ChartSource& chartSource() const { return m_chartSource; }

    // Fits the wheel into the viewport less the insets, animated or at once.
    void fitScreen(const QMarginsF& insets = defaultInsets());
    void fitScreenImmediately(const QMarginsF& insets = defaultInsets());
    // Whether the wheel still shows its last fit: no zoom or pan since.
    bool followsFit() const { return m_followsFit; }
    // Fits again at once with the last fit's insets, when the wheel still follows its fit; the
    // view calls it when its size changes.
    void refit();

    using ScaleOptions = AstrogramScaleOptions;
    // Zooms to the value, clamped to 0.05..10.
    void scale(bool animate, double value, const ScaleOptions& options = {});
    // Writes a transform directly (the view's pan and gesture updates).
    void setTransform(const QTransform& transform);

    // The scale at which the image just fits the whole viewport; 1 without a viewport.
    double getFitScreenScaleFactor() const;

    // The first touch area of the painter's layers holding the point, or null.
    const TouchableArea* layerElementFromPoint(const QPointF& point) const;

    void toggleAngleMeasurement();
    void clearAngleMeasurements();
    void addAngleMeasurementPoint(const QPointF& point, bool outer);
    QList<QPointF> angleMeasurementPoints() const { return m_innerPoints; }
    QList<QPointF> outerAngleMeasurementPoints() const { return m_outerPoints; }
    bool isAngleMeasurementActive() const { return m_measuring; }

    // A painter for the type from the controller's charts and technique results with `result`
    // as the main chart, or null without one (nothing to draw).
    AstrogramPainterPtr buildPainter(AstrogramType type, const std::optional<CalculationResult>& result,
                                     const AstrogramBuildOptions& options = {}) const;

    // Whether a zoom animation is running.
    bool isZooming() const;

signals:
    // A change of what the wheel shows (charts, type, painter, title, selection, measuring);
    // never sent for a zoom, pan or fit alone.
    void changed();
    // The transform alone changed: every zoom, pan and fit, each animation tick included.
    void transformChanged();

private:
    void fit(bool animate, const QMarginsF& insets);
    void copyPainterSize();
    // The size the fit shows about the drawing space's centre: that space and what reaches past it.
    QSizeF fittedSize() const;
    void writeTransform(const QTransform& transform);
    // A change of the state the painter was built from; its painter no longer follows it.
    void stateChanged();
    void painterBuilt();

    QTransform m_transform;
    AstrogramType m_type = AstrogramType::radix;
    std::optional<CalculationResult> m_outerResult;
    std::optional<CalculationResult> m_result;
    QList<PlanetInfoPtr> m_outerPlanets;
    QList<FixedStarObjectPtr> m_outerFixedStars;
    QList<TertiaryDirectionResult> m_tertiaryDirections;
    std::optional<SolarIngressResult> m_solarIngress;
    AstrogramPainterSettingsPtr m_settings;
    SynastryPaintMode m_synastryPaintMode = SynastryPaintMode::innerOuter;
    QString m_title;
    AstrogramPainterPtr m_painter;
    bool m_painterCurrent = false;
    // The selection the painter was built with.
    AstrogramPainterSettings m_painterSettings;
    // The chart's directions a Glahn painter was built with.
    std::optional<QList<GlahnDirection>> m_painterGlahn;
    bool m_canHighlight = true;
    bool m_hasTransform = false;
    std::optional<ThemeData> m_theme;
    QVariantAnimation* m_zoom = nullptr;
    QTransform m_zoomFrom;
    QTransform m_zoomTo;
    bool m_measuring = false;
    bool m_followsFit = false;
    QMarginsF m_fitInsets = defaultInsets();
    // What the last fit showed about the drawing space's centre.
    QSizeF m_fittedSize;
    QList<QPointF> m_innerPoints;
    QList<QPointF> m_outerPoints;
    ChartSource m_chartSource;
};

} // namespace orvelle
