#pragma once
// Lines that mix the chart glyph font with plain text: a chart point's position, a sign, a
// planet with its marks. Each control builds its line as runs, so what it shows can be read
// without a screen.
#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <optional>

namespace orvelle {

class PlanetInfo;

// A piece of a line: its text, whether it is drawn in the glyph font, and its own colour and
// size when it has them.
struct GlyphRun {
    QString text;
    bool glyph = false;
    std::optional<QColor> color;
    std::optional<double> pointSize;
    bool operator==(const GlyphRun&) const = default;
};

// A one-line label drawing runs.
class GlyphLine : public QLabel {
    Q_OBJECT
public:
    explicit GlyphLine(QWidget* parent = nullptr);
    void setRuns(const QList<GlyphRun>& runs, std::optional<double> pointSize = std::nullopt,
                 std::optional<QColor> color = std::nullopt, double letterSpacing = 0);
    const QList<GlyphRun>& runs() const { return m_runs; }
    // All runs' texts joined.
    QString plainText() const;

private:
    QList<GlyphRun> m_runs;
};

// A point's position: with inSign the sign glyph, a blank and the angle within the sign ("-"
// before a negative one); else the angle text; withDecan adds a blank and the decan's sign
// glyph in green.
class AstroObjectPosition : public GlyphLine {
    Q_OBJECT
public:
    AstroObjectPosition(double longitude, std::optional<double> fontSize = std::nullopt,
                        bool inSign = false, bool withDecan = false, QWidget* parent = nullptr);
    static QList<GlyphRun> runsFor(double longitude, bool inSign, bool withDecan,
                                   std::optional<double> fontSize = std::nullopt);
};

// One glyph in the glyph font; with the true node chosen "K" draws as "y" and "L" as "z".
class AstroSign : public GlyphLine {
    Q_OBJECT
public:
    explicit AstroSign(const QString& glyph, std::optional<QColor> color = std::nullopt,
                       std::optional<double> size = std::nullopt, QWidget* parent = nullptr);
    static QString displayGlyph(const QString& glyph);
};

// The sign glyph of a planet's longitude and the planet's glyph, then, smaller, "s" when it is
// slow and "r" when retrograde.
class PlanetText : public GlyphLine {
    Q_OBJECT
public:
    PlanetText(const PlanetInfo& planet, double size, std::optional<QColor> color = std::nullopt,
               QWidget* parent = nullptr);
    static QList<GlyphRun> runsFor(const PlanetInfo& planet, double size);
};

} // namespace orvelle
