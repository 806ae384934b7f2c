#pragma once
// Writing the chart wheel out as a PNG image.
#include "wheel/astrogram_painter.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

namespace orvelle {

// Renders the painter's w x h drawing into a transparent floor(W) x floor(H) image, scaled to
// fit inside margins of w / 2 and h / 2 output pixels and centred, and returns its PNG bytes
// (empty when the image cannot be made). The painter is used as it is: its theme and
// drawBackground flag are the caller's.
QByteArray renderPainterToImage(const QSizeF& logicalSize, AstrogramPainter& painter, const QSizeF& targetSize);

// The PNG bytes of an image (8-bit RGBA, unfiltered, fast compression).
QByteArray encodePng(const QImage& image);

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

// The target of the next saves; none restores the save dialog.
void setSaveTarget(std::shared_ptr<ImageSaveTarget> target);

// "Save as image": asks for a path, suggested as "<chart name>.png", then renders the painter
// at 6000 pixels wide without its background disc and writes the PNG there. Failures and
// cancelling end the save silently; returns whether a file was written.
bool saveAsImage(AstrogramPainter& painter, const QString& chartName);

} // namespace WheelImageExport

} // namespace orvelle
