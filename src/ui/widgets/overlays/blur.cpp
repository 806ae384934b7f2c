/*
 * Blurs a QImage by copying its pixels into a packed buffer, running three box passes along the
 * rows, transposing, running the same three again and transposing back. The box widths come from
 * sigma alone, so both axes get the same blur. Two buffers of equal size trade places after each
 * pass and transpose, so the newest pixels are in the first one whenever a step begins.
 */
#include "ui/widgets/overlays/blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orvelle {

namespace {

// Box widths whose three passes add up to the variance of the Gaussian (the usual
// "ideal averaging filter" choice).
std::array<int, 3> boxesForGauss(double sigma)
{
    // Picks two neighbouring odd widths around the ideal one and how many passes use the smaller.
    // Sigma 8: ideal is about 16.03, so wl is 15 and wu 17; mIdeal is 1.5, rounded to 2, giving
    // 15, 15, 17.
    const int n = 3;
    const double ideal = std::sqrt((12.0 * sigma * sigma / n) + 1.0);
    int wl = int(std::floor(ideal));
    // An odd width has a centre pixel, so the picture does not shift.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[i] = i < m ? wl : wu;
    return sizes;
}

// One running-sum pass along rows (step 1) or columns (step width) of premultiplied ARGB,
// in integers: the window's sum per channel moves one pixel at a time.
void boxPass(const std::vector<quint32>& src, std::vector<quint32>& dst, int length, int lines, int step,
             int lineStep, int radius)
{
    if (radius <= 0) {
        dst = src;
        return;
    }
    // Needs a length of at least 1, as the clamp below has no valid range otherwise.
    const int window = 2 * radius + 1;
    // Fixed-point reciprocal of the window, rounding to nearest.
    const quint64 scale = (quint64(1) << 32) / quint64(window);
    std::vector<quint32> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const size_t base = size_t(l) * lineStep;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = src[base + size_t(i) * step];
        auto px = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
        quint32 sum[4] = {0, 0, 0, 0};
        // Sums the window centred one pixel before the line, so that the first step of the loop
        // below moves it onto pixel 0.
        for (int i = -radius - 1; i < radius; ++i) {
            const quint32 p = px(i);
            sum[0] += p & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += (p >> 16) & 0xFF;
            sum[3] += p >> 24;
        }
        for (int i = 0; i < length; ++i) {
            const quint32 in = px(i + radius);
            const quint32 out = px(i - radius - 1);
            // The difference may wrap below zero; unsigned arithmetic still brings the sum out
            // right.
            sum[0] += (in & 0xFF) - (out & 0xFF);
            sum[1] += ((in >> 8) & 0xFF) - ((out >> 8) & 0xFF);
            sum[2] += ((in >> 16) & 0xFF) - ((out >> 16) & 0xFF);
            sum[3] += (in >> 24) - (out >> 24);
            quint32 value = 0;
            for (int c = 0; c < 4; ++c) {
                const quint32 v = quint32((quint64(sum[c]) * scale + (quint64(1) << 31)) >> 32);
                value |= std::min<quint32>(v, 255) << (8 * c);
            }
            dst[base + size_t(i) * step] = value;
        }
    }
}

} // namespace

QImage gaussianBlur(const QImage& image, double sigma)
{
    if (sigma <= 0 || image.isNull())
        return image;
    // Premultiplied, so that transparent pixels lend no colour to their neighbours.
    QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width();
    const int h = img.height();
    std::vector<quint32> a(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        // Row by row, since an image's scan lines may be padded while the buffer is not.
        const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(y));
        std::copy(line, line + w, a.begin() + size_t(y) * w);
    }
    std::vector<quint32> b(a.size());
    const std::array<int, 3> boxes = boxesForGauss(sigma);
    // Rows, then the transposed image's rows: every pass reads memory in order.
    auto blurRows = [&](int rowLength, int rows) {
        for (int box : boxes) {
            boxPass(a, b, rowLength, rows, 1, rowLength, (box - 1) / 2);
            std::swap(a, b);
        }
    };
    auto transpose = [&](int rowLength, int rows) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < rowLength; ++x)
                b[size_t(x) * rows + y] = a[size_t(y) * rowLength + x];
        std::swap(a, b);
    };
    blurRows(w, h);
    transpose(w, h);
    blurRows(h, w);
    transpose(h, w);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new image starts at ratio 1; sigma counts image pixels, whatever the ratio.
    out.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < h; ++y)
        std::copy(a.begin() + size_t(y) * w, a.begin() + size_t(y + 1) * w,
                  reinterpret_cast<quint32*>(out.scanLine(y)));
    return out;
}

} // namespace orvelle
