/*
 * Converts colours to 0-255 integer channels, computes on those and packs the results back into
 * 8-bit colours. Swatches vary only the alpha, while darken and lighten change red, green and blue
 * and keep the alpha. The text functions write and read the packed ARGB value.
 */
#include "core/color_extension.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {
// Colours may carry fractional components; the helpers work on 0-255 integer channels.
int channel(float component)
{
    return std::clamp(int(std::lround(double(component) * 255.0)), 0, 255);
}

// Masks instead of clamping, so 256 would become 0; percent must therefore stay within 0..100 in
// darken and lighten.
QColor fromChannels(int a, int r, int g, int b)
{
    return QColor::fromRgba(qRgba(r & 0xFF, g & 0xFF, b & 0xFF, a & 0xFF));
}
} // namespace

QColor MaterialSwatch::operator[](int shade) const
{
    auto it = shades.find(shade);
    return it == shades.end() ? primary : it->second;
}

MaterialSwatch CustomMaterialColor::fromHex(quint32 argb)
{
    return CustomMaterialColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)).mdColor();
}

MaterialSwatch CustomMaterialColor::fromColor(const QColor& color)
{
    return CustomMaterialColor(channel(color.redF()), channel(color.greenF()), channel(color.blueF())).mdColor();
}

MaterialSwatch CustomMaterialColor::mdColor() const
{
    MaterialSwatch swatch;
    swatch.primary = fromChannels(255, m_red, m_green, m_blue);
    const int keys[] = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    for (int i = 0; i < 10; ++i) {
        // Shade 50 gets 25.5, rounded to 26, and shade 500 gets 153; only 900 is opaque like the
        // primary.
        const int alpha = int(std::lround((i + 1) / 10.0 * 255.0));
        swatch.shades[keys[i]] = fromChannels(alpha, m_red, m_green, m_blue);
    }
    return swatch;
}

namespace ColorExtension {

QColor darken(const QColor& color, int percent)
{
    // Scales towards black: 200 darkened by 10 percent gives 180.
    const double f = 1.0 - percent / 100.0;
    auto scale = [f](float c) { return int(std::lround(channel(c) * f)); };
    return fromChannels(channel(color.alphaF()), scale(color.redF()), scale(color.greenF()), scale(color.blueF()));
}

QColor lighten(const QColor& color, int percent)
{
    const double f = percent / 100.0;
    auto lift = [f](float c) {
        const int v = channel(c);
        // Adds a share of the distance to white: 200 lightened by 20 percent gains 11 of the
        // missing 55.
        return v + int(std::lround((255 - v) * f));
    };
    return fromChannels(channel(color.alphaF()), lift(color.redF()), lift(color.greenF()), lift(color.blueF()));
}

MaterialSwatch toMaterialColor(const QColor& color)
{
    return CustomMaterialColor::fromColor(color);
}

} // namespace ColorExtension

QString colorToText(const QColor& color)
{
    // Padding to eight digits keeps the leading zeros of a low alpha.
    return QStringLiteral("%1").arg(quint32(color.rgba()), 8, 16, QLatin1Char('0')).toUpper();
}

QColor colorFromText(const QString& text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    // The number parser accepts a leading sign, which a colour text must not have.
    if (!ok || text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        throw Error(QStringLiteral("Invalid colour: \"%1\"").arg(text));
    // Six digits such as "2E7D32" leave the alpha at 0, fully transparent.
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFu));
}

} // namespace orvelle
