#include "wheel/astrogram.h"

#include "core/app.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/fonts.h"
#include "wheel/layers/aspects_layer.h"
#include "wheel/layers/decades_layer.h"
#include "wheel/layers/outer_planets_layer.h"
#include "wheel/layers/planets_layer.h"
#include "wheel/wheel_image_export.h"
#include "wheel/wheel_renderer.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <atomic>
#include <cmath>
#include <cstring>
#include <tuple>

namespace orvelle {

namespace {

constexpr double topBand = 56;
constexpr double minViewScale = 0.5;
constexpr double maxViewScale = 10;

QString glyphSpan(const QString& letter, const QString& style = {})
{
    return QStringLiteral("<span style=\"font-family:'%1'; font-size:17px; %2\">%3</span>")
        .arg(Fonts::glyphFamily(), style, letter.toHtmlEscaped());
}

// A believable chart of every classic body, its houses, aspects and a few stars, built from values
// alone: what the frame thread draws once before it draws a real wheel.
CalculationResult warmUpChart()
{
    const std::pair<Planet, double> bodies[] = {
        {Planet::SUN, 84.6},      {Planet::MOON, 217.3},   {Planet::MERCURY, 101.2},       {Planet::VENUS, 52.8},
        {Planet::MARS, 163.4},    {Planet::JUPITER, 312.9}, {Planet::SATURN, 10.4},        {Planet::URANUS, 248.1},
        {Planet::NEPTUNE, 276.5}, {Planet::PLUTO, 222.2},  {Planet::MOON_ASC_NODE, 140.7}, {Planet::MOON_DESC_NODE, 320.7},
    };
    const double cusps[] = {153.2, 178.9, 208.4, 241.7, 275.3, 305.1, 333.2, 358.9, 28.4, 61.7, 95.3, 125.1};
    CalculationResult r;
    r.ASC = std::make_shared<AstroObject>(QStringLiteral("n"), cusps[0]);
    r.MC = std::make_shared<AstroObject>(QStringLiteral("o"), cusps[9]);
    for (int i = 0; i < 12; ++i)
        r.houses.append(std::make_shared<HouseCuspInfo>(i + 1, cusps[i]));
    QList<AstroObjectPtr> points;
    for (const auto& [planet, longitude] : bodies) {
        r.planets.append(std::make_shared<PlanetInfo>(planet, NumExtension::toHouse(longitude, r.houses), longitude, 1.0));
        points.append(r.planets.back());
    }
    for (qsizetype i = 0; i < points.size(); ++i)
        for (qsizetype j = i + 1; j < points.size(); ++j)
            for (Aspect aspect : Aspect::values()) {
                if (aspect == Aspect::NONE)
                    continue;
                if (AspectInfoPtr info = AspectInfo::create(aspect, points[i], points[j]); info->strength > 0) {
                    r.aspects.append(info);
                    break;
                }
            }
    for (const auto& [name, longitude] : {std::pair{QStringLiteral("Regulus"), 150.3}, {QStringLiteral("Spica"), 204.3},
                                          {QStringLiteral("Aldebaran"), 70.2}})
        r.fixedStars.append(std::make_shared<FixedStarObject>(name, QStringList(), QString(), longitude));
    return r;
}

// A thread's first wheel costs about twice a later one: its font engines, glyph and shaping caches
// and the wheel's own text caches are all per thread. The frame thread makes them once, at about
// the size the window will show a wheel, before the first chart is opened.
void warmFrameThread(const QSize& area, qreal ratio)
{
    static bool warmed = false;
    if (warmed || !App::hasSettings() || area.isEmpty())
        return;
    warmed = true;
    // The theme is taken here: the UI thread may switch it while the frame thread draws.
    WheelRenderer::runRasterWorkLater([area, ratio, result = warmUpChart(), theme = ThemeData::current()] {
        // Memory for a recording as large as the window can show, paged in here, where its
        // pages would otherwise be faulted in by the first chart's recording while a frame
        // waits; the wheel below records into it first.
        AstrogramPainter::reserveRecordingMemory(area * ratio, 1);
        AstrogramRadixPainter painter(result, {}, {}, theme);
        const QSizeF shown = painter.fittedSize();
        const double scale = std::min(area.width() / shown.width(), (area.height() - topBand) / shown.height());
        QImage image(std::max(1, int(painter.width() * scale)), std::max(1, int(painter.height() * scale)),
                     QImage::Format_RGB32);
        QPainter canvas(&image);
        canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        canvas.scale(scale, scale);
        painter.paint(canvas, QSizeF(painter.width(), painter.height()));
    });
}

} // namespace

// --- PlanetTooltip -------------------------------------------------------------------------

PlanetTooltip::PlanetTooltip(const PlanetInfoPtr& planet, const QPoint& anchor, int durationMs, QWidget* overlay)
    : QWidget(overlay), m_planet(planet), m_anchor(anchor)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("planetTooltip"));
    const bool dark = ThemeData::current().brightness() == Brightness::dark;
    // The toolkit's tooltip look: a dark card with light text, inverted in the dark theme.
    setStyleSheet(dark ? QStringLiteral("#planetTooltip { background: rgba(255,255,255,230); border-radius: 6px; }"
                                        "QLabel { color: #1f1f1f; }")
                       : QStringLiteral("#planetTooltip { background: rgba(48,48,48,240); border-radius: 6px; }"
                                        "QLabel { color: white; }"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::RichText);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font(Fonts::textFamily());
    font.setPixelSize(14);
    m_label->setFont(font);
    m_label->setText(content(*planet));
    layout->addWidget(m_label);
    adjustSize();
    m_topLeft = place(anchor, size(), overlay ? overlay->size() : size());

    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(std::max(durationMs, 0));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_dismissing)
            close();
    });
    raise();
    show();
    if (durationMs <= 0) {
        apply(1.0);
    } else {
        apply(0.0);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        m_animation->start();
    }
}

void PlanetTooltip::apply(double t)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
        effect->setOpacity(t);
    // Slides up into place from 8% of its height below.
    move(m_topLeft + QPoint(0, int(std::lround((1 - t) * 0.08 * height()))));
}

void PlanetTooltip::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    if (m_animation->duration() <= 0) {
        close();
        return;
    }
    m_animation->stop();
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setDirection(QAbstractAnimation::Backward);
    m_animation->start();
}

QString PlanetTooltip::content(const PlanetInfo& planet)
{
    QString html;
    if (planet.house > 0)
        html += NumExtension::toHouseString(planet.house) + Texts::pick(QStringLiteral(". ház"), QStringLiteral(". house")) +
                QStringLiteral("<br>");
    html += glyphSpan(NumExtension::toZodiac(planet.longitude).toString());
    html += QStringLiteral(" ") + NumExtension::toZodiacAngle(planet.longitude).toString().toHtmlEscaped() +
            QStringLiteral(" ");
    html += glyphSpan(NumExtension::toDecade(planet.longitude).toString(), QStringLiteral("color:#43a047;"));
    if (planet.dignity) {
        const QColor color = App::settings().colors.dignities.value(*planet.dignity, QColor(Qt::gray));
        html += QStringLiteral("<br><span style=\"font-size:12px; color:%1;\">%2</span>")
                    .arg(color.name(), planet.dignity->toString().toHtmlEscaped());
    }
    return html;
}

QPoint PlanetTooltip::place(const QPoint& anchor, const QSize& size, const QSize& overlay)
{
    const int W = overlay.width();
    const int H = overlay.height();
    const int w = size.width();
    const int h = size.height();
    int left = anchor.x() + 12;
    if (anchor.x() + 12 + w > W - 8)
        left = anchor.x() - w - 12;
    int top = anchor.y() + 12;
    if (anchor.y() + 12 + h > H - 8)
        top = anchor.y() - h - 12;
    left = std::clamp(left, 8, std::max(8, W - w - 8));
    top = std::clamp(top, 8, std::max(8, H - h - 8));
    return {left, top};
}

// --- Astrogram -----------------------------------------------------------------------------

Astrogram::Astrogram(AstrogramController* controller, QWidget* parent, std::shared_ptr<ImageSaveTarget> imageTarget)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Every frame fills the whole widget: what lies beneath need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_imageSaver = new WheelImageSaver(this, std::move(imageTarget));
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    m_longPressTimer.setSingleShot(true);
    m_longPressTimer.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_longPressTimer, &QTimer::timeout, this, &Astrogram::longPress);
    m_settle.setSingleShot(true);
    m_settle.setInterval(150);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_zooming = false;
        update();
    });
    m_resizeRest.setSingleShot(true);
    m_resizeRest.setInterval(kResizeRestMs);
    connect(&m_resizeRest, &QTimer::timeout, this, [this] {
        m_resizing = false;
        update();
    });
    setController(controller);
    // After the window has taken its size; never within a frame.
    QTimer::singleShot(0, this, [this] {
        warmFrameThread(window()->size(), devicePixelRatioF());
        reservePixels(window()->size() * devicePixelRatioF());
    });
}

void Astrogram::fitImage(QImage& image, std::shared_ptr<Pixels>& store, const QSize& pixels, qreal ratio)
{
    if (image.size() == pixels && image.devicePixelRatio() == ratio)
        return;
    const size_t bytes = size_t(pixels.width()) * pixels.height() * 4;
    if (!store || store->size < bytes)
        store = std::make_shared<Pixels>(bytes);
    // The image holds the memory; it never leaves the widget, so one image draws into it at a time.
    image = QImage(store->data.get(), pixels.width(), pixels.height(), pixels.width() * 4, QImage::Format_RGB32,
                   [](void* hold) { delete static_cast<std::shared_ptr<Pixels>*>(hold); },
                   new std::shared_ptr<Pixels>(store));
    image.setDevicePixelRatio(ratio);
}

void Astrogram::reservePixels(const QSize& pixels)
{
    if (m_sharpPixels || pixels.isEmpty() || !App::hasSettings())
        return;
    m_sharpPixels = std::make_shared<Pixels>(size_t(pixels.width()) * pixels.height() * 4);
    // Touched on the frame thread, ahead of the frames that will fill it there.
    WheelRenderer::runRasterWorkLater([pixels = m_sharpPixels] { std::memset(pixels->data.get(), 0, pixels->size); });
}

struct Astrogram::PendingDraw {
    AstrogramPainterPtr painter;
    QImage image;
    QTransform transform;
    QSizeF area;
    QColor background;
    quint64 content = 0;
    // The frames drawn when it was asked for: one drawn since on this thread is newer.
    int drawsBefore = 0;
    bool failed = false;
    std::atomic<bool> done = false;
};

Astrogram::~Astrogram()
{
    // The frame thread may still be drawing into the spare image with this widget's painter.
    settleDrawing();
    if (m_tooltip)
        delete m_tooltip.data();
}

void Astrogram::setController(AstrogramController* controller)
{
    if (controller == m_controller && m_painter)
        return;
    disconnect(m_changedConnection);
    disconnect(m_transformConnection);
    m_controller = controller;
    if (!m_controller)
        return;
    m_changedConnection = connect(m_controller, &AstrogramController::changed, this, &Astrogram::onControllerChanged);
    // Only the wheel's place moved: the frame is drawn again from the painter's recorded
    // layers, or the last frame is scaled while a zoom runs.
    m_transformConnection = connect(m_controller, &AstrogramController::transformChanged, this, [this] {
        if (m_controller && m_controller->isZooming())
            zoomStepped();
        update();
    });
    // A new controller: its wheel is built afresh for this view.
    m_controller->setType(m_controller->type());
}

void Astrogram::setResult(std::optional<CalculationResult> result)
{
    m_result = std::move(result);
    if (m_controller)
        m_controller->setType(m_controller->type());
}

void Astrogram::setFixedFit(bool fixedFit)
{
    m_fixedFit = fixedFit;
    update();
}

bool Astrogram::isSideBySide() const
{
    return m_controller && m_controller->type() == AstrogramType::synastry &&
           m_controller->synastryPaintMode() == SynastryPaintMode::separated;
}

void Astrogram::rebuild()
{
    if (!m_controller)
        return;
    const std::optional<CalculationResult>& chart = m_result ? m_result : m_controller->result();
    AstrogramBuildOptions options;
    options.innerName = innerName;
    options.outerName = outerName;
    options.ingressChart = true;
    AstrogramPainterPtr painter = m_controller->buildPainter(m_controller->type(), chart, options);
    m_innerLayer.reset();
    m_outerLayer.reset();
    if (painter) {
        QPointer<AstrogramController> controller = m_controller;
        for (const LayerPtr& layer : painter->layers) {
            if (auto* planets = dynamic_cast<PlanetsLayer*>(layer.get()))
                planets->canHighlight = [controller] { return !controller || controller->canHighlight(); };
        }
        const bool sideBySide = isSideBySide();
        m_innerLayer = std::make_shared<AngleMeasurementLayer>(
            *chart, painter->themeData,
            sideBySide ? std::optional<QPointF>(QPointF(-AngleSnapping::sideBySideShift, 0)) : std::nullopt);
        painter->layers.append(m_innerLayer);
        if (sideBySide) {
            m_outerLayer = std::make_shared<AngleMeasurementLayer>(
                m_controller->outerResult().value_or(*chart), painter->themeData,
                QPointF(AngleSnapping::sideBySideShift, 0));
            painter->layers.append(m_outerLayer);
        }
        connect(painter->repaint.get(), &RepaintNotifier::changed, this, &Astrogram::redraw);
    }
    m_painter = painter;
    refreshMeasurementLayers();
    m_installing = true;
    m_controller->setPainter(painter);
    m_installing = false;
    redraw();
}

void Astrogram::redraw()
{
    ++m_content;
    update();
}

void Astrogram::onControllerChanged()
{
    // The view's own install notifies too; rebuilding on it would never end.
    if (m_installing || !m_controller)
        return;
    if (m_controller->painter() != m_painter) {
        rebuild();
        return;
    }
    // A painter still built from the state as it is (a reset to what the wheel shows) draws
    // the same: the last frame stays, and a size step may go on scaling it.
    if (!refreshMeasurementLayers() && m_controller->painterCurrent())
        return;
    redraw();
}

bool Astrogram::refreshMeasurementLayers()
{
    if (!m_controller)
        return false;
    const bool measuring = m_controller->isAngleMeasurementActive();
    if (!measuring) {
        m_innerHover.reset();
        m_outerHover.reset();
        m_innerSnapKey.reset();
        m_outerSnapKey.reset();
    }
    // The layers written below may be the ones the frame thread is drawing.
    const double aspectsOpacity = measuring ? 0.1 : 1.0;
    bool writes = false;
    if (m_painter) {
        for (const LayerPtr& layer : m_painter->layers)
            writes |= dynamic_cast<AspectsLayer*>(layer.get()) && layer->opacity != aspectsOpacity;
    }
    auto differs = [&](const std::shared_ptr<AngleMeasurementLayer>& layer, const QList<QPointF>& points,
                       const std::optional<QPointF>& hover) {
        return layer && std::make_tuple(layer->active, layer->points, layer->hoverPoint) !=
                            std::make_tuple(measuring, points, hover);
    };
    const QList<QPointF> innerPoints = m_controller->angleMeasurementPoints();
    const QList<QPointF> outerPoints = m_controller->outerAngleMeasurementPoints();
    const bool measured =
        differs(m_innerLayer, innerPoints, m_innerHover) || differs(m_outerLayer, outerPoints, m_outerHover);
    if (!writes && !measured)
        return false;
    settleDrawing(m_painter.get());
    if (m_painter) {
        for (const LayerPtr& layer : m_painter->layers)
            if (dynamic_cast<AspectsLayer*>(layer.get()))
                layer->opacity = aspectsOpacity;
    }
    if (m_innerLayer) {
        m_innerLayer->active = measuring;
        m_innerLayer->points = innerPoints;
        m_innerLayer->hoverPoint = m_innerHover;
    }
    if (m_outerLayer) {
        m_outerLayer->active = measuring;
        m_outerLayer->points = outerPoints;
        m_outerLayer->hoverPoint = m_outerHover;
    }
    return measured;
}

QTransform Astrogram::wheelTransform() const
{
    if (!m_controller)
        return {};
    if (!m_fixedFit)
        return m_controller->transform();
    const double w = m_painter ? m_painter->width() : m_controller->imageWidth;
    const double h = m_painter ? m_painter->height() : m_controller->imageHeight;
    // Room for what reaches past the drawing space (star names), centred on it as the fit is.
    const QSizeF shown = m_painter ? m_painter->fittedSize() : QSizeF(w, h);
    const double available = std::max(0.0, height() - topBand);
    const double s = std::min(width() / shown.width(), available / shown.height());
    QTransform t;
    t.translate((width() - w * s) / 2, topBand + (available - h * s) / 2);
    t.scale(s, s);
    return t;
}

QPointF Astrogram::toWheel(const QPointF& widgetPoint) const
{
    return wheelTransform().inverted().map(widgetPoint);
}

bool Astrogram::insideImage(const QPointF& p) const
{
    if (!m_painter)
        return false;
    return p.x() >= 0 && p.y() >= 0 && p.x() < m_painter->width() && p.y() < m_painter->height();
}

MeasuredWheel Astrogram::wheelAt(const QPointF& p) const
{
    MeasuredWheel wheel;
    wheel.sideBySide = isSideBySide();
    wheel.outer = wheel.sideBySide && m_painter && p.x() >= m_painter->width() / 2;
    return wheel;
}

bool Astrogram::isOnScreenPaint() const
{
    const QPaintDevice* target = redirected(nullptr);
    return !target || target->devType() != QInternal::Pixmap;
}

QSize Astrogram::devicePixels(qreal ratio) const
{
    return {int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))};
}

Astrogram::LastFrame Astrogram::lastFrameAt(const QSize& pixels, qreal ratio, const QColor& background,
                                            const QTransform& transform) const
{
    const AstrogramPainter* painter = m_painter.get();
    const bool sameWheel = painter && !m_sharp.isNull() && m_sharpPainter == painter &&
                           m_sharp.devicePixelRatio() == ratio && m_sharpBackground == background;
    // Nothing drawn has changed (the window exposed it again, a backdrop grabs it): the last
    // frame is shown as it is.
    const bool unchanged =
        sameWheel && m_sharp.size() == pixels && transform == m_sharpTransform && m_sharpContent == m_content;
    // While a gesture or an animation is zooming, or the size steps, the last sharp frame is
    // scaled into place; the painter draws afresh (recording its layers at the new scale) once
    // the zoom or the size rests.
    const bool zoomStep =
        m_zooming && sameWheel && m_sharp.size() == pixels && transform.m11() != m_sharpTransform.m11();
    // A size step scales the last frame only where it holds all of the wheel the new size shows:
    // a frame zoomed into part of the wheel is drawn afresh when a fit brings the rest into view.
    auto holdsShownWheel = [&] {
        const QRectF last(QPointF(0, 0), QSizeF(m_sharp.size()) / ratio);
        const QRectF held = (m_sharpTransform.inverted() * transform).mapRect(last);
        const QRectF shown = transform.mapRect(painter->contentBounds()) & QRectF(rect());
        return shown.isEmpty() || held.adjusted(-1, -1, 1, 1).contains(shown);
    };
    const bool sizeStep = m_resizing && sameWheel && m_sharpContent == m_content && holdsShownWheel();
    return {sameWheel, unchanged, zoomStep, sizeStep};
}

bool Astrogram::drawsAfresh() const
{
    if (m_pending)
        return true;
    if (!m_painter)
        return false;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = devicePixels(ratio);
    const LastFrame last =
        lastFrameAt(pixels, ratio, ThemeData::current().scaffoldBackgroundColor, wheelTransform());
    return !last.unchanged && !last.zoomStep && !last.sizeStep;
}

void Astrogram::paintEvent(QPaintEvent*)
{
    // A grab gets the wheel as it is: a drawing on its way is waited for and taken.
    if (m_pending && !isOnScreenPaint()) {
        settleDrawing();
        takeDrawing(m_pending.get());
    }
    // Frames are drawn into an image on a pool thread (where the raster engine fills inline,
    // see WheelRenderer) and copied to the screen in one blit.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = devicePixels(ratio);
    const QColor background = ThemeData::current().scaffoldBackgroundColor;
    const QTransform transform = wheelTransform();
    AstrogramPainter* painter = m_painter.get();

    const auto [sameWheel, unchanged, zoomStep, sizeStep] = lastFrameAt(pixels, ratio, background, transform);
    // On screen, with animations on, a drawing that records the wheel's layers anew (new
    // content, or a new scale: 5-15 ms) is made on the frame thread while this thread goes on;
    // until it is taken the last frame stays, scaled into place when it shows the same wheel.
    // The turn that asked for it (a frame opening, a chart) has mostly built a page too. A pan
    // replays the recordings and is drawn at once; a grab gets the drawing as it is now.
    const bool newContent = painter != m_sharpPainter || m_content != m_sharpContent;
    const bool rescaled = transform.m11() != m_sharpTransform.m11() || transform.m22() != m_sharpTransform.m22();
    // The first drawing too: the page shows its background until it is taken.
    const bool aside = (newContent || rescaled || m_pending) && !zoomStep && !sizeStep && painter &&
                       painter != m_failedAside &&
                       (m_sharp.isNull() || (m_sharp.devicePixelRatio() == ratio && m_sharpBackground == background)) &&
                       isOnScreenPaint() &&
                       App::animationDuration(std::chrono::milliseconds(kResizeRestMs)).count() > 0;
    if (aside && !m_pending && !unchanged)
        startDrawing(pixels, ratio, transform, background);
    const QImage* shown = &m_sharp;
    if (unchanged) {
    } else if (aside && !(sameWheel && m_sharpContent == m_content)) {
        QPainter screen(this);
        // Only what the last frame leaves uncovered is filled: a full fill under a full blit
        // cost a millisecond in the turn a frame opens.
        const QSizeF last = m_sharp.isNull() ? QSizeF() : m_sharp.deviceIndependentSize();
        const QRegion uncovered = QRegion(rect()).subtracted(QRect(0, 0, int(last.width()), int(last.height())));
        for (const QRect& r : uncovered)
            screen.fillRect(r, background);
        if (!m_sharp.isNull())
            screen.drawImage(QPointF(0, 0), m_sharp);
        return;
    } else if (aside || zoomStep || sizeStep) {
        if (!m_frameCurrent || m_frame.size() != pixels || m_frameTransform != transform) {
            fitImage(m_frame, m_framePixels, pixels, ratio);
            const QTransform map = m_sharpTransform.inverted() * transform;
            // Beside the frame thread, which may be busy with a drawing on its way.
            WheelRenderer::runRasterWorkAside([&] {
                QPainter canvas(&m_frame);
                canvas.fillRect(QRectF(0, 0, width(), height()), background);
                canvas.setTransform(map);
                canvas.drawImage(QPointF(0, 0), m_sharp);
            });
            m_frameTransform = transform;
            m_frameCurrent = true;
        }
        shown = &m_frame;
    } else {
        fitImage(m_sharp, m_sharpPixels, pixels, ratio);
        WheelRenderer::runRasterWork([&] {
            QPainter canvas(&m_sharp);
            canvas.fillRect(QRectF(0, 0, width(), height()), background);
            if (!painter)
                return;
            canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                  QPainter::SmoothPixmapTransform);
            canvas.setTransform(transform);
            painter->paint(canvas, QSizeF(painter->width(), painter->height()));
        });
        m_sharpTransform = transform;
        m_sharpPainter = painter;
        m_sharpContent = m_content;
        m_sharpBackground = background;
        m_frameCurrent = false;
        m_wheelDraws += painter != nullptr;
        if (painter)
            emit drawn();
    }
    QPainter screen(this);
    screen.drawImage(QPointF(0, 0), *shown);
}

void Astrogram::startDrawing(const QSize& pixels, qreal ratio, const QTransform& transform, const QColor& background)
{
    fitImage(m_spare, m_sparePixels, pixels, ratio);
    auto draw = std::make_shared<PendingDraw>();
    draw->painter = m_painter;
    draw->image = std::move(m_spare);
    m_spare = QImage();
    draw->transform = transform;
    draw->area = QSizeF(size());
    draw->background = background;
    draw->content = m_content;
    draw->drawsBefore = m_wheelDraws;
    m_pending = draw;
    // The work lets go of the drawing before it posts it: the painter is released here, on this
    // thread, never on the frame thread. The widget settles a drawing on its way before it goes.
    WheelRenderer::runRasterWorkLater([keep = draw, self = this]() mutable {
        PendingDraw* d = keep.get();
        try {
            QPainter canvas(&d->image);
            canvas.fillRect(QRectF(QPointF(0, 0), d->area), d->background);
            canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            canvas.setTransform(d->transform);
            d->painter->paint(canvas, QSizeF(d->painter->width(), d->painter->height()));
        } catch (const std::exception& e) {
            qCWarning(lcWheel).noquote() << QStringLiteral("Drawing the wheel failed: ") + QString::fromUtf8(e.what());
            d->failed = true;
        }
        d->done = true;
        keep.reset();
        QMetaObject::invokeMethod(self, [self, d] { self->takeDrawing(d); }, Qt::QueuedConnection);
    });
}

void Astrogram::takeDrawing(const PendingDraw* draw)
{
    if (!m_pending || m_pending.get() != draw || !m_pending->done)
        return;
    const std::shared_ptr<PendingDraw> d = std::move(m_pending);
    // A painter that failed to draw in the background draws here from now on.
    if (d->failed)
        m_failedAside = d->painter.get();
    // A frame drawn here since, or a painter replaced meanwhile, makes the drawing stale.
    if (d->failed || d->drawsBefore != m_wheelDraws || d->painter != m_painter) {
        m_spare = std::move(d->image);
        update();
        return;
    }
    m_spare = std::move(m_sharp);
    m_sharp = std::move(d->image);
    std::swap(m_sharpPixels, m_sparePixels);
    m_sharpTransform = d->transform;
    m_sharpPainter = d->painter.get();
    m_sharpContent = d->content;
    m_sharpBackground = d->background;
    m_frameCurrent = false;
    ++m_wheelDraws;
    update();
    emit drawn();
}

void Astrogram::settleDrawing(const AstrogramPainter* painter)
{
    // Held here alone and not done: the work was dropped unbegun as the application ended.
    if (!m_pending || m_pending->done || m_pending.use_count() == 1 ||
        (painter && m_pending->painter.get() != painter))
        return;
    WheelRenderer::settle();
}

void Astrogram::zoomStepped()
{
    m_zooming = true;
    m_settle.start();
}

void Astrogram::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_controller)
        return;
    const QSizeF now(size());
    const bool changed = m_controller->viewportSize != now;
    m_controller->viewportSize = now;
    // Each step of a size change (a panel sliding in beside the wheel, the window dragged wider)
    // shows the last frame scaled into place; the wheel draws afresh once, when the size rests.
    // Without animations every size is drawn as it comes.
    if (changed) {
        m_resizing = isVisible() && !m_sharp.isNull() && App::hasSettings() &&
                     App::animationDuration(std::chrono::milliseconds(kResizeRestMs)).count() > 0;
        if (m_resizing)
            m_resizeRest.start();
        else
            m_resizeRest.stop();
    }
    // A new area keeps the wheel fitted unless the user has zoomed or panned since the last fit.
    if (changed)
        m_controller->refit();
}

// --- Selection -----------------------------------------------------------------------------

void Astrogram::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The painter took the theme's colours when it was built; a theme switch needs a new one.
    if (event->type() == QEvent::PaletteChange && m_painter && m_painter->themeData.brightness() != ThemeData::current().brightness())
        rebuild();
    // The measuring hint is worded as it is painted.
    else if (event->type() == QEvent::LanguageChange)
        redraw();
}

void Astrogram::copySelectionIntoLayers()
{
    if (!m_painter || !m_controller)
        return;
    settleDrawing(m_painter.get());
    const AstrogramPainterSettings& s = *m_controller->settings();
    for (const LayerPtr& layer : m_painter->layers) {
        if (auto* planets = dynamic_cast<PlanetsLayer*>(layer.get())) {
            planets->selectedPlanet = s.selectedPlanet;
            planets->highlightedPlanets = s.highlightedPlanets;
        } else if (auto* aspects = dynamic_cast<AspectsLayer*>(layer.get())) {
            aspects->updateSelection(s);
        } else if (auto* slices = dynamic_cast<DecadeSlicesLayer*>(layer.get())) {
            slices->selectedDecade = s.selectedDecade;
        }
    }
    m_painter->requestRepaint();
    redraw();
}

void Astrogram::clearLayerSelections()
{
    if (!m_painter || !m_controller)
        return;
    const AstrogramPainterSettings& s = *m_controller->settings();
    const bool planetSelection = m_controller->canHighlight() && (s.selectedPlanet || s.highlightedPlanets);
    if (!planetSelection && !s.selectedDecade)
        return;
    settleDrawing(m_painter.get());
    for (const LayerPtr& layer : m_painter->layers)
        layer->onTapOutside();
    copySelectionIntoLayers();
}

void Astrogram::clearPlanetSelection()
{
    if (!m_painter || !m_controller)
        return;
    const AstrogramPainterSettings& s = *m_controller->settings();
    if (!s.selectedPlanet && !s.highlightedPlanets)
        return;
    settleDrawing(m_painter.get());
    // Each planets layer clears itself and the shared selection unless highlighting is held.
    for (const LayerPtr& layer : m_painter->layers)
        if (dynamic_cast<PlanetsLayer*>(layer.get()))
            layer->onTapOutside();
    copySelectionIntoLayers();
}

PlanetInfoPtr Astrogram::planetAt(const QPointF& wheelPoint) const
{
    if (!m_painter)
        return {};
    for (const LayerPtr& layer : m_painter->layers) {
        if (!dynamic_cast<PlanetsLayer*>(layer.get()) && !dynamic_cast<OuterPlanetsLayer*>(layer.get()))
            continue;
        for (const TouchableArea& area : layer->touchableAreas) {
            if (!area.contains(wheelPoint))
                continue;
            if (const auto* planet = std::any_cast<PlanetInfoPtr>(&area.item))
                return *planet;
        }
    }
    return {};
}

// --- Tooltip and cursor --------------------------------------------------------------------

void Astrogram::updateTooltip(const PlanetInfoPtr& planet, const QPoint& globalPosition)
{
    if (!planet) {
        m_tooltipPlanet.reset();
        dismissTooltip();
        return;
    }
    if (planet == m_tooltipPlanet && m_tooltip)
        return;
    if (m_tooltip)
        delete m_tooltip.data();
    m_tooltipPlanet = planet;
    QWidget* overlay = window();
    const int duration = int(App::animationDuration(std::chrono::milliseconds(220)).count());
    m_tooltip = new PlanetTooltip(planet, overlay->mapFromGlobal(globalPosition), duration, overlay);
}

void Astrogram::dismissTooltip()
{
    if (m_tooltip)
        m_tooltip->dismiss();
}

void Astrogram::setClickCursor(bool click)
{
    if (click == m_clickCursor)
        return;
    m_clickCursor = click;
    setCursor(click ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Astrogram::pointerMoved(const QPointF& position)
{
    if (!m_controller)
        return;
    const QPointF p = toWheel(position);
    if (!insideImage(p)) {
        // Outside the wheel image: the pointer has left it.
        m_tooltipPlanet.reset();
        dismissTooltip();
        setClickCursor(false);
        return;
    }
    const TouchableArea* area = m_controller->layerElementFromPoint(p);
    PlanetInfoPtr planet;
    if (area)
        if (const auto* item = std::any_cast<PlanetInfoPtr>(&area->item))
            planet = *item;
    updateTooltip(planet, mapToGlobal(position.toPoint()));
    const bool measuring = m_controller->isAngleMeasurementActive();
    setClickCursor(measuring || (area && area->onTap && m_controller->canHighlight()));
    if (!measuring)
        return;

    const MeasuredWheel wheel = wheelAt(p);
    std::optional<QString>& key = wheel.outer ? m_outerSnapKey : m_innerSnapKey;
    const QPointF snapped = AngleSnapping::snap(m_painter.get(), wheel, p, key);
    std::optional<QPointF>& hover = wheel.outer ? m_outerHover : m_innerHover;
    std::optional<QPointF>& other = wheel.outer ? m_innerHover : m_outerHover;
    if (hover == snapped && (!wheel.sideBySide || !other))
        return;
    hover = snapped;
    if (wheel.sideBySide)
        other.reset();
    refreshMeasurementLayers();
    redraw();
}

// --- Input ---------------------------------------------------------------------------------

void Astrogram::mousePressEvent(QMouseEvent* event)
{
    if (!m_controller) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        openContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->position();
    m_lastDrag = event->position();
    m_dragging = false;
    m_longPressed = false;
    m_longPressTimer.start();
    const QPointF p = toWheel(event->position());
    if (insideImage(p) && m_controller->canHighlight() && !m_controller->isAngleMeasurementActive()) {
        const TouchableArea* area = m_controller->layerElementFromPoint(p);
        if (area && area->onTap) {
            settleDrawing(m_painter.get());
            area->onTap();
            copySelectionIntoLayers();
        }
    }
}

void Astrogram::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
        if (!m_dragging && (event->position() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_longPressTimer.stop();
        }
        if (m_dragging && !m_fixedFit && m_controller) {
            const QPointF delta = event->position() - m_lastDrag;
            QTransform t = m_controller->transform();
            t *= QTransform::fromTranslate(delta.x(), delta.y());
            m_controller->setTransform(t);
        }
        m_lastDrag = event->position();
        if (m_dragging)
            return;
    }
    pointerMoved(event->position());
}

void Astrogram::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_longPressTimer.stop();
    const bool tap = !m_dragging && !m_longPressed;
    m_pressAt.reset();
    m_dragging = false;
    if (!tap || !m_controller)
        return;
    const QPointF p = toWheel(event->position());
    if (insideImage(p)) {
        tapUpOnImage(p);
    } else {
        m_tooltipPlanet.reset();
        dismissTooltip();
        clearLayerSelections();
    }
}

void Astrogram::tapUpOnImage(const QPointF& p)
{
    m_tooltipPlanet.reset();
    dismissTooltip();
    if (!m_controller->isAngleMeasurementActive()) {
        if (!planetAt(p))
            clearPlanetSelection();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const MeasuredWheel wheel = wheelAt(p);
    std::optional<QString>& key = wheel.outer ? m_outerSnapKey : m_innerSnapKey;
    const QPointF snapped = AngleSnapping::snap(m_painter.get(), wheel, p, key);
    (wheel.outer ? m_outerHover : m_innerHover) = snapped;
    if (wheel.sideBySide)
        (wheel.outer ? m_innerHover : m_outerHover).reset();
    m_controller->addAngleMeasurementPoint(snapped, wheel.outer);
    refreshMeasurementLayers();
    redraw();
}

void Astrogram::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_fixedFit || !m_controller || !m_painter)
        return;
    const double f = m_controller->getFitScreenScaleFactor();
    if (m_controller->currentScale >= 2 * f) {
        m_controller->fitScreen(AstrogramController::defaultInsets());
    } else {
        AstrogramController::ScaleOptions options;
        options.offset = event->position();
        m_controller->scale(true, 2 * f, options);
    }
}

void Astrogram::zoomBy(double factor, const QPointF& focus)
{
    if (m_fixedFit || !m_controller || factor <= 0)
        return;
    QTransform t = m_controller->transform();
    const double current = t.m11();
    const double next = std::clamp(current * factor, minViewScale, maxViewScale);
    const double applied = current > 0 ? next / current : 1.0;
    if (applied == 1.0)
        return;
    const QPointF scene = t.inverted().map(focus);
    t = QTransform(next, 0, 0, next, focus.x() - next * scene.x(), focus.y() - next * scene.y());
    zoomStepped();
    m_controller->setTransform(t);
    m_controller->currentScale *= applied;
}

void Astrogram::wheelEvent(QWheelEvent* event)
{
    if (m_fixedFit) {
        event->ignore();
        return;
    }
    const double steps = event->angleDelta().y() / 120.0;
    zoomBy(std::pow(1.2, steps), event->position());
}

bool Astrogram::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && !m_fixedFit) {
            zoomBy(1.0 + gesture->value(), gesture->position());
            return true;
        }
    }
    return QWidget::event(event);
}

void Astrogram::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_controller && m_controller->isAngleMeasurementActive() &&
        (!m_controller->angleMeasurementPoints().isEmpty() || !m_controller->outerAngleMeasurementPoints().isEmpty())) {
        m_controller->clearAngleMeasurements();
        event->accept();
        return;
    }
    event->ignore();
}

void Astrogram::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_tooltipPlanet.reset();
    dismissTooltip();
    setClickCursor(false);
}

void Astrogram::longPress()
{
    if (!m_pressAt || m_dragging)
        return;
    m_longPressed = true;
    const QPointF p = toWheel(*m_pressAt);
    const QPoint global = mapToGlobal(m_pressAt->toPoint());
    if (const PlanetInfoPtr planet = insideImage(p) ? planetAt(p) : PlanetInfoPtr())
        updateTooltip(planet, global);
    else
        openContextMenu(global);
}

void Astrogram::openContextMenu(const QPoint& globalPosition)
{
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 20px 0 34px; }"
                                       "QMenu::icon { padding-left: 8px; }"));
    QAction* save = menu->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                    Texts::pick(QStringLiteral("Mentés képként"), QStringLiteral("Save as image")));
    connect(save, &QAction::triggered, this, [this] { saveAsImage(); });
    m_menu = menu;
    if (App::animationDuration(std::chrono::milliseconds(250)).count() == 0)
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    menu->popup(globalPosition);
}

bool Astrogram::saveAsImage()
{
    if (!m_painter || !m_controller)
        return false;
    QString name = m_controller->title();
    if (const HoroscopePtr chart = m_controller->currentChart())
        name = chart->name();
    settleDrawing(m_painter.get());
    return m_imageSaver->start(*m_painter, name);
}

} // namespace orvelle
