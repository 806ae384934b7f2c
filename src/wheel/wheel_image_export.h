#pragma once
// Writing the chart wheel out as a PNG image.
#include "wheel/astrogram_painter.h"

#include <QByteArray>
#include <QObject>
#include <QPicture>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orvelle {

class WorkerThread;
struct WorkerMessage;

// Renders the painter's w x h drawing into a transparent floor(W) x floor(H) image, scaled to
// fit inside margins of w / 2 and h / 2 output pixels and centred, and returns its PNG bytes
// (empty when the image cannot be made). The painter is used as it is: its theme and
// drawBackground flag are the caller's.
QByteArray renderPainterToImage(const QSizeF& logicalSize, AstrogramPainter& painter, const QSizeF& targetSize);

// How far the making of an image has come, from 0 to 1; called on the thread that makes it, each
// time the figure grows.
using ImageProgress = std::function<void(double done)>;

// The two halves of that: the drawing recorded where the painter lives (the UI thread), and the
// recording rasterised into the PNG bytes on any thread (QImage and QPainter only). The drawing
// is one step of the progress and the encoding the rest, told as its rows go: a drawing made
// band by band would differ from the whole one in a few hundred pixels.
QPicture recordPainterForImage(const QSizeF& logicalSize, AstrogramPainter& painter, const QSizeF& targetSize);
QByteArray rasterisePicture(const QPicture& picture, const QSizeF& targetSize, const ImageProgress& progress = {});

// The PNG bytes of an image (8-bit RGBA, unfiltered, fast compression); `rowsDone` is told the
// number of rows encoded so far, every few rows and at the end.
QByteArray encodePng(const QImage& image, const std::function<void(int rowsDone)>& rowsDone = {});

// Where the saved image goes: the platform's save dialog in the program, a fixed path in tests.
class ImageSaveTarget {
public:
    virtual ~ImageSaveTarget() = default;
    // The path chosen for the suggested file name, or none when the user cancels.
    virtual std::optional<QString> choosePath(const QString& title, const QString& suggestedName) = 0;
};

// The save dialog of the platform.
class FileDialogSaveTarget : public ImageSaveTarget {
public:
    std::optional<QString> choosePath(const QString& title, const QString& suggestedName) override;
};

namespace WheelImageExport {

constexpr double exportWidth = 6000;

// Rasterises the recording and writes the PNG whole to the path (an earlier file stays when
// that fails); an Error with the reason when it cannot.
void writeImage(const QPicture& picture, const QSizeF& targetSize, const QString& path,
                const ImageProgress& progress = {});

} // namespace WheelImageExport

// "Save as image" of one wheel: asks for a path, suggested as "<chart name>.png", records the
// painter at 6000 pixels wide without its background disc, then rasterises, encodes and writes
// the file on its own worker, telling how far it is; the UI thread stays free. Cancelling the
// path ends the save silently.
class WheelImageSaver : public QObject {
    Q_OBJECT
public:
    // target asks where the image goes (none: the save dialog).
    explicit WheelImageSaver(QObject* parent = nullptr, std::shared_ptr<ImageSaveTarget> target = {});
    ~WheelImageSaver() override;

    // Starts a save; false when the user cancelled, a save is still under way, or the wheel
    // could not be drawn (finished tells why).
    bool start(AstrogramPainter& painter, const QString& chartName);
    bool isBusy() const { return m_busy; }

signals:
    void started();
    // The share of the save done, in percent: grows from 0 to 100 before finished comes.
    void progress(int percent);
    // The file at the path was written, or the error says why not.
    void finished(bool written, const QString& pathOrError);

private:
    void onMessage(const WorkerMessage& message);

    std::shared_ptr<ImageSaveTarget> m_target;
    WorkerThread* m_worker = nullptr;
    bool m_busy = false;
};

} // namespace orvelle
