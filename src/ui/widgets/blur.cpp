/*
 * Approximates a Gaussian blur with three successive box blurs, each run along the rows and then
 * the columns. The image is copied into a packed pixel buffer that alternates with a second one as
 * source and destination. Running sums keep the work per pixel independent of the blur's width.
 */
#include "ui/widgets/blur.h"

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
    const int n = 3;
    // For sigma 3 the ideal width is sqrt(37), about 6.08: wl drops from 6 to 5, wu is 7, mIdeal
    // is 1.5 and m is 2, giving boxes 5, 5 and 7.
    const double ideal = std::sqrt((12.0 * sigma * sigma / n) + 1.0);
    int wl = int(std::floor(ideal));
    // Only an odd width has a centre pixel, so the blur does not shift the picture.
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

// One running-sum pass along rows (stride 1) or columns (stride width) of premultiplied ARGB.
void boxPass(const std::vector<quint32>& src, std::vector<quint32>& dst, int length, int lines,
             int step, int lineStep, int radius)
{
    // The result must still land in dst, since the next pass reads from there.
    if (radius <= 0) {
        dst = src;
        return;
    }
    const double scale = 1.0 / (2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const size_t base = size_t(line) * lineStep;
        auto at = [&](int i) { return src[base + size_t(std::clamp(i, 0, length - 1)) * step]; };
        double sum[4] = {0, 0, 0, 0};
        // Primes the window for position -1, so the first step below adds at(radius) and drops
        // at(-radius - 1); beyond the ends, at() repeats the edge pixel.
        for (int i = -radius - 1; i < radius; ++i) {
            const quint32 p = at(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += (p >> (8 * c)) & 0xFF;
        }
        for (int i = 0; i < length; ++i) {
            const quint32 in = at(i + radius);
            const quint32 out = at(i - radius - 1);
            quint32 value = 0;
            for (int c = 0; c < 4; ++c) {
                sum[c] += double((in >> (8 * c)) & 0xFF) - double((out >> (8 * c)) & 0xFF);
                const int v = std::clamp(int(std::lround(sum[c] * scale)), 0, 255);
                value |= quint32(v) << (8 * c);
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
    // Averaged premultiplied, transparent pixels lend no colour to their neighbours.
    QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width();
    const int h = img.height();
    std::vector<quint32> a(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(img.constScanLine(y));
        std::copy(line, line + w, a.begin() + size_t(y) * w);
    }
    std::vector<quint32> b(a.size());
    for (int box : boxesForGauss(sigma)) {
        const int radius = (box - 1) / 2;
        boxPass(a, b, w, h, 1, w, radius); // rows
        // Ends in a again, ready for the next box.
        boxPass(b, a, h, w, w, 1, radius); // columns
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    for (int y = 0; y < h; ++y)
        std::copy(a.begin() + size_t(y) * w, a.begin() + size_t(y + 1) * w,
                  reinterpret_cast<quint32*>(out.scanLine(y)));
    return out;
}

} // namespace orvelle
