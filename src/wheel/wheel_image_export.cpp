#include "wheel/wheel_image_export.h"

#include "core/log.h"
#include "core/texts.h"
#include "wheel/wheel_renderer.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPicture>
#include <QSaveFile>
#include <cmath>

namespace orvelle {

QByteArray renderPainterToImage(const QSizeF& logicalSize, AstrogramPainter& painter, const QSizeF& targetSize)
{
    const double w = logicalSize.width();
    const double h = logicalSize.height();
    const double W = targetSize.width();
    const double H = targetSize.height();
    const int pixelsW = int(std::floor(W));
    const int pixelsH = int(std::floor(H));
    if (w <= 0 || h <= 0 || pixelsW <= 0 || pixelsH <= 0)
        return {};
    QImage image(pixelsW, pixelsH, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    const double k = std::min((W - w) / w, (H - h) / h);
    // Recorded once as a picture (no per-scale layer images at this size), rasterised once.
    QPicture picture;
    {
        QPainter recorder(&picture);
        recorder.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        recorder.translate(w / 2 + (W - w - w * k) / 2, h / 2 + (H - h - h * k) / 2);
        recorder.scale(k, k);
        painter.paint(recorder, QSizeF(w, h));
    }
    WheelRenderer::runRasterWork([&] {
        QPainter canvas(&image);
        canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        canvas.drawPicture(0, 0, picture);
    });
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The wheel is mostly flat colour: light compression is far faster and barely larger.
    writer.setCompression(1);
    if (!writer.write(image))
        return {};
    return bytes;
}

std::optional<QString> FileDialogSaveTarget::choosePath(const QString& title, const QString& suggestedName)
{
    const QString path = QFileDialog::getSaveFileName(nullptr, title, suggestedName);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

namespace WheelImageExport {

namespace {

std::shared_ptr<ImageSaveTarget>& saveTarget()
{
    static std::shared_ptr<ImageSaveTarget> target;
    return target;
}

} // namespace

void setSaveTarget(std::shared_ptr<ImageSaveTarget> target)
{
    saveTarget() = std::move(target);
}

bool saveAsImage(AstrogramPainter& painter, const QString& chartName)
{
    const double w = painter.width();
    const double h = painter.height();
    painter.drawBackground = false;
    const QByteArray bytes = renderPainterToImage(QSizeF(w, h), painter, QSizeF(exportWidth, std::floor(exportWidth / (w / h))));
    painter.drawBackground = true;
    if (bytes.isEmpty())
        return false;

    std::shared_ptr<ImageSaveTarget> target = saveTarget();
    if (!target)
        target = std::make_shared<FileDialogSaveTarget>();
    const auto path = target->choosePath(
        Texts::pick(QStringLiteral("Válassza ki a kimeneteli fájlt:"), QStringLiteral("Please select an output file:")),
        chartName + QStringLiteral(".png"));
    if (!path)
        return false;
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        logLine(QStringLiteral("Wheel image not written: ") + file.errorString());
        return false;
    }
    return true;
}

} // namespace WheelImageExport

} // namespace orvelle
