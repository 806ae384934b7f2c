/*
 * Turns chart values into runs and shows them as rich text. The static runsFor() methods and
 * displayGlyph() decide what a line says, and the constructors hand the result to
 * GlyphLine::setRuns(), which writes one span for each run. The runs are kept beside the markup,
 * so plainText() can join them without reading HTML.
 */
#include "ui/widgets/glyph_text.h"

#include "core/app.h"
#include "core/chart/astro_object.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"

namespace orvelle {

namespace {

// The decan mark's colour.
const QColor kDecanGreen(0x4C, 0xAF, 0x50);

// Escaping comes first; done after the blanks, it would turn the & of each &nbsp; into &amp; and
// show the entity as text.
QString escaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

} // namespace

GlyphLine::GlyphLine(QWidget* parent) : QLabel(parent)
{
    // Loaded before any run can name the glyph family in its span.
    Fonts::load();
    setTextFormat(Qt::RichText); // our own runs only; no outside text reaches this label
    setWordWrap(false);
}

// A run's own size and colour win over those given for the line; where neither is set, the label's
// own apply.
void GlyphLine::setRuns(const QList<GlyphRun>& runs, std::optional<double> pointSize,
                        std::optional<QColor> color, double letterSpacing)
{
    m_runs = runs;
    QString html;
    for (const GlyphRun& run : runs) {
        QStringList style;
        if (run.glyph)
            style << QStringLiteral("font-family:'%1'").arg(Fonts::glyphFamily());
        if (const auto size = run.pointSize ? run.pointSize : pointSize)
            style << QStringLiteral("font-size:%1pt").arg(*size);
        // name() writes #RRGGBB, so the alpha of a colour does not reach the label.
        if (const auto c = run.color ? run.color : color)
            style << QStringLiteral("color:%1").arg(c->name());
        if (letterSpacing != 0)
            style << QStringLiteral("letter-spacing:%1px").arg(letterSpacing);
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style.join(QLatin1Char(';')), escaped(run.text));
    }
    setText(QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(html));
}

QString GlyphLine::plainText() const
{
    QString text;
    for (const GlyphRun& run : m_runs)
        text += run.text;
    return text;
}

AstroObjectPosition::AstroObjectPosition(double longitude, std::optional<double> fontSize,
                                         bool inSign, bool withDecan, QWidget* parent)
    : GlyphLine(parent)
{
    setRuns(runsFor(longitude, inSign, withDecan, fontSize), fontSize);
}

QList<GlyphRun> AstroObjectPosition::runsFor(double longitude, bool inSign, bool withDecan,
                                             std::optional<double> fontSize)
{
    QList<GlyphRun> runs;
    if (inSign) {
        // Only the glyph runs carry fontSize themselves; the angle has none and takes the size the
        // constructor passes for the line.
        runs << GlyphRun{NumExtension::toZodiac(longitude).value() + QLatin1Char(' '), true, {}, fontSize};
        const QString angle = NumExtension::toZodiacAngle(longitude).toString();
        runs << GlyphRun{longitude < 0 ? QLatin1Char('-') + angle : angle};
    } else {
        runs << GlyphRun{DoubleExtension::toAngleString(longitude)};
    }
    if (withDecan)
        runs << GlyphRun{QLatin1Char(' ') + NumExtension::toDecade(longitude).value(), true, kDecanGreen, fontSize};
    return runs;
}

AstroSign::AstroSign(const QString& glyph, std::optional<QColor> color, std::optional<double> size,
                     QWidget* parent)
    : GlyphLine(parent)
{
    setRuns({GlyphRun{displayGlyph(glyph), true}}, size, color);
}

// While there are no settings the node counts as not true, so a glyph can be asked for before they
// exist. Codes other than K and L come back unchanged.
QString AstroSign::displayGlyph(const QString& glyph)
{
    const bool trueNode = App::hasSettings() && App::settings().moonNodeType == MoonNodeType::TRUE;
    if (glyph == QLatin1String("K"))
        return Planet(Planet::MOON_ASC_NODE).glyph(trueNode);
    if (glyph == QLatin1String("L"))
        return Planet(Planet::MOON_DESC_NODE).glyph(trueNode);
    return glyph;
}

PlanetText::PlanetText(const PlanetInfo& planet, double size, std::optional<QColor> color, QWidget* parent)
    : GlyphLine(parent)
{
    setAlignment(Qt::AlignCenter);
    setRuns(runsFor(planet, size), size, color, 1);
}

// Gives one run, or two when there are marks. A planet both stationary and retrograde gets "sr",
// and at size 20 the marks are drawn at 16 points, so the size has to be above 4.
QList<GlyphRun> PlanetText::runsFor(const PlanetInfo& planet, double size)
{
    QList<GlyphRun> runs{GlyphRun{NumExtension::toZodiac(planet.longitude).value() + planet.glyph, true}};
    QString marks;
    if (planet.stationary)
        marks += QLatin1Char('s');
    if (planet.retrograde)
        marks += QLatin1Char('r');
    if (!marks.isEmpty())
        runs << GlyphRun{marks, true, {}, size - 4};
    return runs;
}

} // namespace orvelle
