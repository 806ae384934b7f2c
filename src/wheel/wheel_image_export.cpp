#include "wheel/wheel_image_export.h"
#include "core/file_names.h"

#include "calc/threads.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "core/whole_file.h"
#include "wheel/wheel_renderer.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <zlib.h>

namespace orvelle {

namespace {

void appendBigEndian(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char* type, const char* data, qsizetype size)
{
    appendBigEndian(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, size);
    const uLong crc = crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef*>(out.constData() + start),
                            uInt(size + 4));
    appendBigEndian(out, quint32(crc));
}

} // namespace

// PNG of 8-bit RGBA rows without filtering, deflated at level 1 as the rows are converted: the
// export is mostly transparent, so this is small, and several times faster than the image
// writer's adaptive filtering, without a second copy of the pixels.
QByteArray encodePng(const QImage& image, const std::function<void(int rowsDone)>& rowsDone)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return image.isNull() ? QByteArray()
                              : encodePng(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), rowsDone);
    const int w = image.width();
    const int h = image.height();
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    char header[13];
    const quint32 dims[2] = {quint32(w), quint32(h)};
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            header[i * 4 + b] = char(dims[i] >> (24 - 8 * b));
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering, each row's filter byte is 0 (none)
    header[12] = 0; // no interlace
    appendChunk(out, "IHDR", header, 13);

    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return {};
    std::vector<unsigned char> row(size_t(w) * 4 + 1);
    std::vector<unsigned char> buffer(1 << 20);
    auto pump = [&](int flush) {
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, flush);
            const qsizetype produced = qsizetype(buffer.size() - z.avail_out);
            if (produced > 0)
                appendChunk(out, "IDAT", reinterpret_cast<const char*>(buffer.data()), produced);
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned char* o = row.data();
        *o++ = 0;
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            const QRgb u = qAlpha(p) == 255 || p == 0 ? p : qUnpremultiply(p);
            *o++ = uchar(qRed(u));
            *o++ = uchar(qGreen(u));
            *o++ = uchar(qBlue(u));
            *o++ = uchar(qAlpha(u));
        }
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        pump(Z_NO_FLUSH);
        if (rowsDone && (y + 1) % 64 == 0 && y + 1 < h)
            rowsDone(y + 1);
    }
    pump(Z_FINISH);
    deflateEnd(&z);
    appendChunk(out, "IEND", nullptr, 0);
    if (rowsDone)
        rowsDone(h);
    return out;
}

namespace {

bool validSizes(const QSizeF& logicalSize, const QSizeF& targetSize)
{
    return logicalSize.width() > 0 && logicalSize.height() > 0 && int(std::floor(targetSize.width())) > 0
           && int(std::floor(targetSize.height())) > 0;
}

} // namespace

QPicture recordPainterForImage(const QSizeF& logicalSize, AstrogramPainter& painter, const QSizeF& targetSize)
{
    QPicture picture;
    if (!validSizes(logicalSize, targetSize))
        return picture;
    const double w = logicalSize.width();
    const double h = logicalSize.height();
    const double W = targetSize.width();
    const double H = targetSize.height();
    const double k = std::min((W - w) / w, (H - h) / h);
    // Recorded once as a picture (no per-scale layer images at this size), rasterised once.
    QPainter recorder(&picture);
    recorder.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    recorder.translate(w / 2 + (W - w - w * k) / 2, h / 2 + (H - h - h * k) / 2);
    recorder.scale(k, k);
    painter.paint(recorder, QSizeF(w, h));
    recorder.end();
    return picture;
}

QByteArray rasterisePicture(const QPicture& picture, const QSizeF& targetSize, const ImageProgress& progress)
{
    const int pixelsW = int(std::floor(targetSize.width()));
    const int pixelsH = int(std::floor(targetSize.height()));
    if (pixelsW <= 0 || pixelsH <= 0)
        return {};
    // Zeroed pages straight from the allocator are already transparent: no 144 MB fill.
    const qsizetype bytesPerLine = qsizetype(pixelsW) * 4;
    void* pixels = std::calloc(size_t(bytesPerLine) * size_t(pixelsH), 1);
    if (!pixels)
        return {};
    QImage image(static_cast<uchar*>(pixels), pixelsW, pixelsH, bytesPerLine, QImage::Format_ARGB32_Premultiplied,
                 [](void* data) { std::free(data); }, pixels);
    WheelRenderer::runRasterWork([&] {
        QPainter canvas(&image);
        canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        canvas.drawPicture(0, 0, picture);
    });
    if (!progress)
        return encodePng(image);
    // The drawing takes about a third of the time of a wheel's export, the encoding the rest.
    constexpr double drawn = 0.35;
    progress(drawn);
    return encodePng(image, [&](int rows) { progress(drawn + (1 - drawn) * rows / pixelsH); });
}

QByteArray renderPainterToImage(const QSizeF& logicalSize, AstrogramPainter& painter, const QSizeF& targetSize)
{
    if (!validSizes(logicalSize, targetSize))
        return {};
    return rasterisePicture(recordPainterForImage(logicalSize, painter, targetSize), targetSize);
}

std::optional<QString> FileDialogSaveTarget::choosePath(const QString& title, const QString& suggestedName)
{
    // In the documents folder, not the process's working folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(nullptr, title, safeFilePath(folder, suggestedName));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

namespace WheelImageExport {

void writeImage(const QPicture& picture, const QSizeF& targetSize, const QString& path, const ImageProgress& progress)
{
    // A path that cannot be written costs no render.
    writeWholeFile(path, [&] {
        QByteArray bytes = rasterisePicture(picture, targetSize, progress);
        if (bytes.isEmpty())
            throw Error(QStringLiteral("the image could not be made"));
        return bytes;
    });
}

} // namespace WheelImageExport

WheelImageSaver::WheelImageSaver(QObject* parent, std::shared_ptr<ImageSaveTarget> target)
    : QObject(parent), m_target(target ? std::move(target) : std::make_shared<FileDialogSaveTarget>())
{
}

WheelImageSaver::~WheelImageSaver()
{
    // Joins a write under way: the file is whole or untouched.
    if (m_worker)
        m_worker->stop();
}

bool WheelImageSaver::start(AstrogramPainter& painter, const QString& chartName)
{
    if (m_busy)
        return false;
    // The path first: a cancelled dialog costs no render.
    const auto path = m_target->choosePath(
        Texts::pick(QStringLiteral("Válassza ki a kimeneteli fájlt:"), QStringLiteral("Please select an output file:")),
        safeFileName(chartName, QStringLiteral("png")));
    if (!path)
        return false;

    const double w = painter.width();
    const double h = painter.height();
    const QSizeF target6000(WheelImageExport::exportWidth, std::floor(WheelImageExport::exportWidth / (w / h)));
    // Only the recording needs the painter; the worker never sees it.
    painter.drawBackground = false;
    QPicture picture;
    QString failure;
    try {
        picture = recordPainterForImage(QSizeF(w, h), painter, target6000);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    painter.drawBackground = true;
    if (!failure.isEmpty()) {
        qCWarning(lcWheel).noquote() << QStringLiteral("Wheel image not written: ") + failure;
        emit finished(false, failure);
        return false;
    }

    if (!m_worker) {
        m_worker = new WorkerThread(this);
        connect(m_worker, &WorkerThread::message, this, &WheelImageSaver::onMessage);
    }
    m_busy = true;
    emit started();
    // One save at a time, so the next message is this one's; a failure arrives as the worker's
    // "error" with its reason.
    m_worker->post([picture, target6000, path = *path](const WorkerThread::Job& job) {
        // Whole percents only: a message per step the bar can show.
        int told = -1;
        WheelImageExport::writeImage(picture, target6000, path, [&](double done) {
            const int percent = std::clamp(int(done * 100), 0, 100);
            if (percent > told) {
                told = percent;
                job.send({QStringLiteral("progress"), percent});
            }
        });
        job.send({QStringLiteral("written"), path});
    });
    return true;
}

void WheelImageSaver::onMessage(const WorkerMessage& message)
{
    if (!m_busy)
        return;
    if (message.id == QLatin1String("progress")) {
        emit progress(message.value.toInt());
        return;
    }
    m_busy = false;
    const bool written = message.id == QLatin1String("written");
    if (!written)
        qCWarning(lcWheel).noquote() << QStringLiteral("Wheel image not written: ") + message.value.toString();
    emit finished(written, message.value.toString());
}

} // namespace orvelle
