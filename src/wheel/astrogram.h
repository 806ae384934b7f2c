#pragma once
// The interactive chart wheel: draws the painter of the wheel view controller through its zoom
// and pan transform and turns pointer and keyboard input into selection, tooltips, zoom and
// pan, the context menu and angle measurement.
#include "wheel/angle_measurement_layer.h"
#include "wheel/astrogram_controller.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace orvelle {

class ImageSaveTarget;
class WheelImageSaver;

// The hover card of a planet: house, sign, position, decan ruler and dignity. A child of the
// window, placed beside its anchor and kept inside the window.
class PlanetTooltip : public QWidget {
    Q_OBJECT
public:
    PlanetTooltip(const PlanetInfoPtr& planet, const QPoint& anchor, int durationMs, QWidget* overlay);

    const PlanetInfoPtr& planet() const { return m_planet; }
    QPoint anchor() const { return m_anchor; }
    // Fades out, then deletes itself; a second call while fading is ignored.
    void dismiss();
    bool isDismissing() const { return m_dismissing; }

    // The rich text shown for the planet.
    static QString content(const PlanetInfo& planet);
    // Top-left corner for a tooltip of `size` at the anchor within an overlay of `overlay`.
    static QPoint place(const QPoint& anchor, const QSize& size, const QSize& overlay);

private:
    void apply(double t);

    PlanetInfoPtr m_planet;
    QPoint m_anchor;
    QPoint m_topLeft;
    QLabel* m_label = nullptr;
    QVariantAnimation* m_animation = nullptr;
    bool m_dismissing = false;
};

class Astrogram : public QWidget {
    Q_OBJECT
public:
    // imageTarget asks where "Save as image" puts the file (none: the save dialog).
    explicit Astrogram(AstrogramController* controller, QWidget* parent = nullptr,
                       std::shared_ptr<ImageSaveTarget> imageTarget = {});
    ~Astrogram() override;

    AstrogramController* controller() const { return m_controller; }
    void setController(AstrogramController* controller);

    // The main chart drawn; none: the controller's result.
    const std::optional<CalculationResult>& result() const { return m_result; }
    void setResult(std::optional<CalculationResult> result);

    bool fixedFit() const { return m_fixedFit; }
    void setFixedFit(bool fixedFit);

    QString innerName;
    QString outerName;

    // The painter of the last build.
    const AstrogramPainterPtr& painter() const { return m_painter; }
    // Wheel coordinates to widget coordinates.
    QTransform wheelTransform() const;
    // The tooltip shown, or null.
    PlanetTooltip* tooltip() const { return m_tooltip; }
    // The context menu last opened, while it exists.
    QMenu* contextMenu() const { return m_menu; }
    // Whether the pointer shows the click cursor.
    bool hasClickCursor() const { return m_clickCursor; }

    // Builds a fresh painter for the controller's wheel and installs it into the controller.
    void rebuild();

    // How long the size must stay unchanged before the wheel draws afresh at it.
    static constexpr int kResizeRestMs = 120;
    // Whether size steps show the last frame scaled into place, until the size rests.
    bool isResizing() const { return m_resizing; }
    // How many times the painter has drawn the wheel. Repainting an unchanged wheel (an exposure,
    // a grab for a blurred backdrop) and the steps of a zoom or a size change draw none.
    int wheelDraws() const { return m_wheelDraws; }
    // Whether a drawing is on its way from the frame thread (the last frame shown meanwhile).
    bool isDrawing() const { return m_pending != nullptr; }
    // Whether a paint now would record the wheel anew (or wait for a drawing on its way) rather
    // than show the last frame, as it is or scaled: a picture taken now would wait for it.
    bool drawsAfresh() const;

    // The pointer moved to a widget position (what mouse moves do; the benchmark drives it).
    void pointerMoved(const QPointF& position);
    // Opens the context menu at a global position.
    void openContextMenu(const QPoint& globalPosition);
    // "Save as image"; returns whether a save started (the saver tells how it ended).
    bool saveAsImage();
    WheelImageSaver* imageSaver() const { return m_imageSaver; }

signals:
    // The wheel was drawn afresh (in place, or taken from the background): pictures of it taken
    // before (a backdrop) may be taken again.
    void drawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Something the painter draws has changed: the next paint draws the wheel afresh.
    void redraw();
    void onControllerChanged();
    // Returns whether what the measurement layers draw changed.
    bool refreshMeasurementLayers();
    void copySelectionIntoLayers();
    void clearLayerSelections();
    void clearPlanetSelection();
    PlanetInfoPtr planetAt(const QPointF& wheelPoint) const;
    void updateTooltip(const PlanetInfoPtr& planet, const QPoint& globalPosition);
    void dismissTooltip();
    void setClickCursor(bool click);
    bool insideImage(const QPointF& wheelPoint) const;
    QPointF toWheel(const QPointF& widgetPoint) const;
    MeasuredWheel wheelAt(const QPointF& wheelPoint) const;
    bool isSideBySide() const;
    // False while the widget is painted into a pixmap (a grab) rather than the window.
    bool isOnScreenPaint() const;
    // The widget's size in device pixels at the ratio.
    QSize devicePixels(qreal ratio) const;
    void zoomBy(double factor, const QPointF& focus);
    void tapUpOnImage(const QPointF& wheelPoint);
    void longPress();
    void zoomStepped();

    QPointer<AstrogramController> m_controller;
    QMetaObject::Connection m_changedConnection;
    QMetaObject::Connection m_transformConnection;
    std::optional<CalculationResult> m_result;
    bool m_fixedFit = false;
    AstrogramPainterPtr m_painter;
    std::shared_ptr<AngleMeasurementLayer> m_innerLayer;
    std::shared_ptr<AngleMeasurementLayer> m_outerLayer;
    bool m_installing = false;
    bool m_clickCursor = false;
    std::optional<QPointF> m_innerHover;
    std::optional<QPointF> m_outerHover;
    std::optional<QString> m_innerSnapKey;
    std::optional<QString> m_outerSnapKey;
    QPointer<PlanetTooltip> m_tooltip;
    PlanetInfoPtr m_tooltipPlanet;
    QPointer<QMenu> m_menu;
    WheelImageSaver* m_imageSaver = nullptr;
    // The last frame the painter drew, with what it was drawn with: shown again as long as
    // none of it has changed.
    QImage m_sharp;
    // The memory of the frames, kept across sizes: a new full-window image costs about 1,600 page
    // faults on its first fill, which on virtual machines took longer than drawing the wheel.
    struct Pixels {
        explicit Pixels(size_t bytes) : data(new uchar[bytes]), size(bytes) {}
        std::unique_ptr<uchar[]> data;
        size_t size;
    };
    std::shared_ptr<Pixels> m_sharpPixels;
    std::shared_ptr<Pixels> m_framePixels;
    // Makes `image` the size, over the store's memory, which grows only when too small.
    static void fitImage(QImage& image, std::shared_ptr<Pixels>& store, const QSize& pixels, qreal ratio);
    void reservePixels(const QSize& pixels);
    QTransform m_sharpTransform;
    const AstrogramPainter* m_sharpPainter = nullptr;
    quint64 m_sharpContent = 0;
    QColor m_sharpBackground;
    // Counts the changes of what the painter draws.
    quint64 m_content = 1;
    int m_wheelDraws = 0;
    // The last frame scaled to a zoom or size step, and the transform it was scaled to.
    QImage m_frame;
    QTransform m_frameTransform;
    bool m_frameCurrent = false;
    bool m_zooming = false;
    QTimer m_settle;
    bool m_resizing = false;
    QTimer m_resizeRest;
    // On screen, new content is drawn on the frame thread while the window goes on showing the
    // last frame; the drawing is taken in a later turn. One at a time: while it is on its way,
    // nothing on this thread writes to the painter it draws without settling it first.
    struct PendingDraw;
    std::shared_ptr<PendingDraw> m_pending;
    // The image the next such drawing goes into, and its memory; it and the last frame trade
    // places when a drawing is taken.
    QImage m_spare;
    std::shared_ptr<Pixels> m_sparePixels;
    // A painter whose drawing failed in the background: it is drawn in place from then on.
    const AstrogramPainter* m_failedAside = nullptr;
    void startDrawing(const QSize& pixels, qreal ratio, const QTransform& transform, const QColor& background);
    void takeDrawing(const PendingDraw* draw);
    // The last frame against what a paint now shows: the same wheel (painter, pixel ratio and
    // background), all of it unchanged, or a step of a zoom or a size change it is scaled for.
    struct LastFrame {
        bool sameWheel;
        bool unchanged;
        bool zoomStep;
        bool sizeStep;
    };
    LastFrame lastFrameAt(const QSize& pixels, qreal ratio, const QColor& background,
                          const QTransform& transform) const;
    // Waits until a drawing of `painter` (null: of any painter) on its way has been made.
    void settleDrawing(const AstrogramPainter* painter = nullptr);

    // Press, drag and long-press tracking.
    std::optional<QPointF> m_pressAt;
    QPointF m_lastDrag;
    bool m_dragging = false;
    bool m_longPressed = false;
    QTimer m_longPressTimer;
};

} // namespace orvelle
