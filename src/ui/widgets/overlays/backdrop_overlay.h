#pragma once
// The one backdrop of the program's dialogs, drawer and overlays: a widget laid over its parent
// that paints a blurred picture of a source widget (the parent unless told otherwise) under a
// veil. A press on it is left to the parent unless a subclass takes it.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

class QPainter;

namespace orvelle {

struct BackdropOptions {
    // Laid over the picture; black at 54 % unless the overlay asks for its own.
    QColor veil = QColor(0, 0, 0, 138);
    // Gaussian blur of the picture; 0: the picture stays sharp and only the veil shows.
    double blurSigma = 8;
    // Keep the sharp picture beneath the fading blur (a dialog that fades in over its window).
    bool sharpBeneath = false;
};

class BackdropOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BackdropOverlay(QWidget* parent, BackdropOptions options = {});
    ~BackdropOverlay() override;

    // Takes the picture of the source as it looks now (null: the parent), without this overlay.
    // A source in the same window that is not the parent gives the part beneath the overlay.
    void capture(QWidget* source = nullptr);
    // Lets go of the picture; the veil alone is painted until the next capture.
    void release();
    // The picture as painted (blurred when the options say so) at the source's size; null before
    // a capture.
    QImage picture() const;
    // How far the blur and the veil have faded in, 0 to 1.
    void setProgress(double progress);
    double progress() const { return m_progress; }

    const BackdropOptions& backdropOptions() const { return m_options; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void captureBeneath(QWidget* source);
    // Drops what was made from the pictures for painting; marks the overlay opaque when it
    // paints a sharp picture beneath everything, so nothing under it is painted first.
    void picturesChanged();
    // Lets go of the blur asked for or under way, without waiting for it.
    void dropBlur();
    // Blurs a picture of our own (the source's, at its device size) on a pool thread, with the
    // veil laid over the full picture when `veiled`.
    void blurOnPool(QImage picture, double deviceSigma, qreal dpr, bool veiled);
    // Blurs a reduced picture on a pool thread and stretches it to the device size.
    void blurReducedOnPool(QImage reduced, double sigma, QSize device, qreal dpr, bool veiled);
    // Starts the blur of another window's picture on a pool thread, once it is asked for.
    void startBlur() const;
    // Takes the blur from the pool thread: waiting for it when `wait`, else only when it is done.
    void takeBlur(bool wait) const;
    // Draws the sharp picture beneath, when there is one; false when there is none.
    bool drawSharp(QPainter& painter);

    BackdropOptions m_options;
    // The source whose window's painted image is the sharp picture; null when it was grabbed
    // into m_sharp instead.
    QPointer<QWidget> m_source;
    QImage m_sharp;
    mutable QImage m_blurred; // reduced in size
    // The blur of another window's picture, made on a pool thread from a reduced copy.
    struct BlurJob;
    // On a pool thread: the reduced picture blurred into the job, stretched to the device size,
    // the veil over it when the job is veiled; then the overlay, if still there, paints again.
    static void blurInto(BlurJob* target, const QImage& reduced, double sigma, QSize device, qreal dpr,
                         const QColor& veil, const QPointer<BackdropOverlay>& overlay);
    mutable bool m_blurRequested = false;
    mutable std::unique_ptr<BlurJob> m_blurJob;
    // For painting: the blur stretched to the overlay, made once.
    mutable QImage m_blurredFull;
    // The same with the veil laid over it, made on the pool when the overlay is shown fully
    // from its capture on.
    mutable QImage m_veiledFull;
    qreal m_captureDpr = 1;
    // This overlay was painted into its window's picture and the window has not painted over it
    // since it was hidden; the window watched for that update.
    bool m_inWindowPicture = false;
    QPointer<QWidget> m_pictureWindow;
    double m_progress = 1.0;
};

} // namespace orvelle
