#pragma once
// The one way the program opens a dialog: a modal window laid exactly over the window it
// belongs to, its backdrop (BackdropOverlay) a snapshot of that window, blurred and dimmed,
// behind a centred box.
// A click on the dimmed area closes it when the barrier is dismissible; Escape always does.
#include <QDialog>
#include <QImage>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <chrono>
#include <functional>

class QFrame;
class QScrollArea;
class QVariantAnimation;

namespace orvelle {

class BackdropOverlay;

struct AppDialogOptions {
    bool barrierDismissible = true;
    // Laid over the snapshot; black at 54 % unless a route asks for its own.
    QColor barrierColor = QColor(0, 0, 0, 138);
    // Gaussian blur of the snapshot; 0: none.
    double blurSigma = 0;
    // Open and close fade, passed through the animation setting.
    std::chrono::milliseconds transition{150};
    // The most the box may take for a window of the given size; none: the window less padding.
    std::function<QSize(const QSize& window)> maxSize;
    // Outer margin between the window's edge and the box.
    QMargins padding{40, 24, 40, 24};
    // The dialog colour and rounded corners behind the content; false: the content draws all.
    bool boxBackground = true;
    // Take the whole allowed width / height rather than the content's preferred size.
    bool fillWidth = false;
    bool fillHeight = false;
};

// The value a dialog closed with; invalid when it was closed by the barrier or Escape.
using DialogCallback = std::function<void(const QVariant& result)>;

// Content made a piece per turn of the event loop: its dialog is shown once every piece is made.
class MadeInPieces {
public:
    virtual ~MadeInPieces() = default;
    // Makes the next piece; false when none was left.
    virtual bool makeNextPiece() = 0;
};

class AppDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the content; the host is the window the dialog covers.
    AppDialog(QWidget* host, QWidget* content, AppDialogOptions options);
    ~AppDialog() override;

    // The dialog holding a widget, or null.
    static AppDialog* of(const QWidget* widget);
    // The window beneath the widget's dialogs, however many stand on one another: the one a
    // person sees them as part of.
    static QWidget* rootWindow(const QWidget* widget);

    // Shows the dialog; content made in pieces (MadeInPieces) is shown on a later turn of the
    // event loop, once its last piece is made, a piece a turn, so that no one turn holds the
    // window for a large form's whole opening. A dialog closed meanwhile is not shown.
    void showWhenMade();

    // Closes with the value (invalid: none). Only the first call counts.
    void closeWith(const QVariant& value = {});
    bool isClosing() const { return m_closing; }
    QVariant value() const { return m_value; }

    QWidget* content() const { return m_content; }
    QFrame* box() const { return m_box; }
    QWidget* host() const { return m_host; }
    const AppDialogOptions& options() const { return m_options; }
    // The snapshot as painted behind the barrier (blurred when the options say so).
    QImage backdrop() const;
    // The running open or close fade, or null.
    QVariantAnimation* transition() const { return m_fade; }
    // Whether the image the closing fade draws the box into is ready.
    bool closingCanvasReady() const { return !m_closingCanvas.isNull(); }

    void reject() override;

    // Asked before a click beside the box or Escape closes the dialog; returning true keeps it
    // open (the guard has dealt with the request). closeWith is never asked.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // Whether a plain close request (barrier click or Escape) went past the guard and closed.
    bool requestClose();

signals:
    // Emitted once, when the dialog starts to close.
    void closedWith(const QVariant& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The desktop's close (Alt+F4 on the box, which has the focus) closes the window beneath.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeSnapshot();
    // Photographs the host again once it has taken a new theme and painted in it.
    void retakeSnapshotAfterThemeChange();
    void followHost();
    void layoutBox();
    void placeContent();
    void setProgress(double t);
    void finish();
    // Readies, off this thread, the transparent image of the box's size that the closing fade
    // draws the box into once.
    void prepareClosingCanvas();

    QPointer<QWidget> m_host;
    QWidget* m_content;
    // The content, when it is made in pieces.
    MadeInPieces* m_pieces;
    QScrollArea* m_scroll = nullptr;
    QFrame* m_box;
    AppDialogOptions m_options;
    BackdropOverlay* m_backdrop;
    double m_progress = 1.0;
    QVariantAnimation* m_fade = nullptr;
    bool m_closing = false;
    bool m_finished = false;
    QVariant m_value;
    std::function<bool()> m_closeGuard;
    QImage m_closingCanvas;
    QSize m_canvasSize;
};

// Opens the builder's view as a modal dialog over the context's window and calls back with
// the value it closes with, after the closing call has returned. The callback runs guarded.
AppDialog* showAppDialog(QWidget* context, const std::function<QWidget*()>& builder,
                         DialogCallback onClosed = {}, AppDialogOptions options = {});

} // namespace orvelle
