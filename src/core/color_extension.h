#pragma once
// Darker and lighter variants of a colour, translucent swatches, and the colour text of the
// settings JSON ("FF2E7D32": alpha, red, green, blue in upper-case hexadecimal).
#include <QColor>
#include <QString>
#include <map>

namespace orvelle {

// A primary colour with ten shades keyed 50, 100, 200 .. 900.
struct MaterialSwatch {
    QColor primary;
    std::map<int, QColor> shades;
    // The shade of a key; an unknown key gives the primary colour.
    QColor operator[](int shade) const;
};

class CustomMaterialColor {
public:
    CustomMaterialColor(int red, int green, int blue) : m_red(red), m_green(green), m_blue(blue) {}

    int red() const { return m_red; }
    int green() const { return m_green; }
    int blue() const { return m_blue; }

    // The alpha of the input is dropped in both.
    static MaterialSwatch fromHex(quint32 argb);
    static MaterialSwatch fromColor(const QColor& color);

    // Opaque primary; shades share its red, green and blue with alpha 0.1 (50) up to 1.0 (900).
    MaterialSwatch mdColor() const;

private:
    int m_red;
    int m_green;
    int m_blue;
};

namespace ColorExtension {
QColor darken(const QColor& color, int percent = 10);
QColor lighten(const QColor& color, int percent);
MaterialSwatch toMaterialColor(const QColor& color);
} // namespace ColorExtension

// "AARRGGBB", upper case.
QString colorToText(const QColor& color);
// Hexadecimal in either case; the low 32 bits are the ARGB value. Throws Error on other text.
QColor colorFromText(const QString& text);

} // namespace orvelle
