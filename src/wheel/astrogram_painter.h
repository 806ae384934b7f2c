#pragma once
// The base of every wheel painter: an ordered stack of layers (index 0 painted first), the
// recorded pictures of the layers that do not follow the selection, the theme switch, the
// repaint trigger and the hit test over the layers' touch areas.
#include "core/enums.h"
#include "wheel/layer.h"

#include <QObject>
#include <QImage>
#include <QTransform>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace orvelle {

// The wheel's selection state; one instance belongs to the wheel view controller and is
// shared with every painter it builds and with the pages that filter or highlight planets.
struct AstrogramPainterSettings {
    std::optional<QList<Planet>> allowedPlanets; // none: every planet may appear
    std::optional<QList<Planet>> highlightedPlanets;
    std::optional<Planet> selectedPlanet;
    std::optional<int> selectedDecade; // sign number 1..12 on the decan wheel
    bool operator==(const AstrogramPainterSettings&) const = default;
};
using AstrogramPainterSettingsPtr = std::shared_ptr<AstrogramPainterSettings>;

// A boolean whose every change asks the view to repaint the painter.
class RepaintNotifier : public QObject {
    Q_OBJECT
public:
    explicit RepaintNotifier(bool value = true) : m_value(value) {}
    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit changed();
    }

signals:
    void changed();

private:
    bool m_value;
};
using RepaintNotifierPtr = std::shared_ptr<RepaintNotifier>;

using LayerPtr = std::shared_ptr<Layer>;

class AstrogramPainter {
public:
    AstrogramPainter(RepaintNotifierPtr repaint = {}, AstrogramPainterSettingsPtr settings = {},
                     std::optional<ThemeData> theme = {});
    virtual ~AstrogramPainter();
    AstrogramPainter(const AstrogramPainter&) = delete;
    AstrogramPainter& operator=(const AstrogramPainter&) = delete;

    ThemeData themeData;
    RepaintNotifierPtr repaint;
    AstrogramPainterSettingsPtr settings;
    bool drawBackground = true;
    QList<LayerPtr> layers;

    double chartSize() const { return 600; }
    virtual double width() const { return 800; }
    virtual double height() const { return 800; }

    // Draws into the canvas in the painter's drawing space (width x height); the caller sets
    // the transform that fits that space to its device. `size` is not used.
    virtual void paint(QPainter& canvas, const QSizeF& size) = 0;

    using PaintLayer = std::function<void(QPainter& canvas, Layer& layer, int index)>;
    using PaintBackground = std::function<void(QPainter& canvas)>;
    // Paints the layers, replaying the recordings of all but the live kinds. The painter's
    // fixed background shapes, when given, go beneath the first layer and are recorded with
    // it (`backgroundKey` names their variant, such as whether the disc is drawn).
    void paintLayersWithCache(QPainter& canvas, const PaintLayer& paintLayer,
                              const PaintBackground& background = {}, int backgroundKey = 0);

    // Switches painter and layers to another theme; the recordings are dropped.
    void setTheme(const ThemeData& theme);
    // Flips the repaint notifier; the recordings stay.
    void requestRepaint();

    // Whether a point of the drawing space lies in a touch area of any layer.
    bool hitTest(const QPointF& position) const { return areaAt(position) != nullptr; }
    // The first touch area holding the point, searching the layers in order.
    const TouchableArea* areaAt(const QPointF& position) const;

    bool shouldRepaint(const AstrogramPainter&) const { return true; }
    bool shouldRebuildSemantics(const AstrogramPainter&) const { return true; }

    // Keeps memory for `count` recordings on a device of up to `pixels`, touched by the calling
    // thread now: a recording on fresh memory spends most of its time faulting its pages in.
    static void reserveRecordingMemory(const QSize& pixels, int count);

    // How many times the layers were recorded (for checks of the cache). Recordings are kept
    // per scale for raster devices; vector devices (PDF, printer) get every layer drawn.
    int recordingCount() const { return m_recordings; }
    bool hasValidLayerCache() const;

    // The drawing-space rectangle that holds everything the layers draw, the painter's own
    // space included; labels may reach beyond that space.
    QRectF contentBounds() const;
    // The size a fit shows about the drawing space's centre: that space and what reaches past it
    // on either side (star names outside the ring), so nothing is cut at the view's edge.
    QSizeF fittedSize() const;

protected:
    // Where the recorded images must reach: the painter's fixed background shapes, and the
    // centre a layer is drawn about (the side-by-side wheels shift their layers).
    virtual QRectF backgroundBounds() const;
    virtual QPointF layerCenterOffset(int index) const
    {
        Q_UNUSED(index);
        return {};
    }
    // Whether the background now drawn goes first onto a fresh transparent image (a recording),
    // where a painter may copy pixels it has drawn instead of drawing the same shapes again.
    bool backgroundOnClearImage() const { return m_backgroundOnClearImage; }
    // Where a ground disc of the radius about the centre may be copied (GroundDisc::block): only on
    // such a fresh image, where nothing lies under it yet.
    std::optional<QRect> groundBlock(QPainter& canvas, const QPointF& centre, double radius) const;
    // Draws the layers first..last of a recording onto its image, which holds the background
    // already, with the device transform and the render hints of `like`: the shapes of each, then
    // the labels of all. A painter whose layers keep to areas of their own may draw each area on
    // a thread of its own.
    virtual void recordLayers(QImage& image, const QTransform& device, const QPainter& like, int first, int last,
                              const PaintLayer& paintLayer);
    // The shapes of the given layers, then their labels.
    void drawLayers(QPainter& canvas, const QList<int>& indices, const PaintLayer& paintLayer);

private:
    // Consecutive recorded layers share one picture: device pixels at the scale in use, made
    // on the first paint and replayed with a single blit. The picture before the first layer
    // that follows the selection is kept too, so a new selection draws only from there on.
    // What a recording of a layer depends on beyond the layer's own content.
    struct LayerState {
        double opacity = 1;
        SelectionState selection;
        bool operator==(const LayerState&) const = default;
    };
    struct RecordedRun {
        int first = 0;
        int last = 0;
        int firstFollowing = -1; // the first layer that follows the selection, or -1
        bool withBackground = false;
        QList<LayerState> states; // of the layers first..last, as recorded
        QImage image;   // device pixels, covering what the layers draw
        QImage base;    // the image before firstFollowing, once a selection changed
        QPointF origin; // device position of the image at the transform it was made with
        // The device pixels the layers' paint areas reach, which decide whether a shifted view may
        // reuse the image; the image itself keeps to where they draw.
        QRect reach;
        QRect drawn; // the part of the image the layers draw on, which alone is cleared and shown
        QTransform device;
    };
    struct Recording {
        QList<RecordedRun> runs;
        int backgroundKey = 0;
        QTransform scale;      // the device transform without its translation
        QPointF translation;   // the translation it was made with
        bool complete = false; // every image fitted the device whole, so a shift may reuse them
    };

    void clearLayerCache();
    // Records every run; with `withBase` it also keeps each run's image below its selection.
    void record(QPainter& canvas, const QTransform& device, const PaintLayer& paintLayer,
                const PaintBackground& background, int backgroundKey, bool withBase = false);
    // The spans of consecutive layers that are not drawn live, first and last index.
    QList<std::pair<int, int>> recordedSpans() const;
    // Draws the layers from `from` to `last` (shapes), then the labels of the span from `first`.
    void drawRun(QPainter& canvas, int first, int last, int from, const PaintLayer& paintLayer);
    LayerState stateOf(int index) const;
    // Whether the layers from the run's first to `to` are as they were recorded.
    bool recordedAsNow(const RecordedRun& run, int to) const;
    // The drawing-space rectangle that holds the paint areas of the layers from first to last, or
    // with `drawn` where they draw.
    QRectF runBounds(int first, int last, bool withBackground, bool drawn = false) const;
    QRectF layerBounds(int index, bool drawn = false) const;

    std::optional<QList<LayerPtr>> m_cachedLayers;
    std::optional<Recording> m_recording;
    int m_recordings = 0;
    bool m_backgroundOnClearImage = false;
};

} // namespace orvelle
