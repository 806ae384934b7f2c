/*
 * Paints the squares of an aspect grid and the point glyphs that label it, and builds a point's
 * rich-text tooltip. content() decides what a square shows and needs no painter; paint() lays out
 * that result, so the two can be changed apart. Both paint functions load the fonts before using
 * them and restore the painter before they return.
 */
#include "ui/views/tables/aspect_details.h"

#include "core/app.h"
#include "core/chart/house_cusp_info.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "ui/views/tables/table_support.h"
#include "wheel/corner_triangle_painter.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QPainter>
#include <cmath>

namespace orvelle {

namespace {

QFont glyphPixelFont(double pixels)
{
    // Qt takes whole pixel sizes only, so fractions are rounded to the nearest.
    QFont f(Fonts::glyphFamily());
    f.setPixelSize(int(std::lround(pixels)));
    return f;
}

QFont textFont(double pixels)
{
    QFont f(Fonts::textFamily());
    f.setPixelSize(int(std::lround(pixels)));
    return f;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

AspectCellContent AspectDetails::content(const AspectInfo& info)
{
    AspectCellContent c;
    // The letters are codes for the glyph font, in which paint() draws them, and not text to be
    // read.
    c.parallel = info.declinationType == DeclinationType::PARALLEL           ? QStringLiteral("X")
                 : info.declinationType == DeclinationType::CONTRA_PARALLEL ? QStringLiteral("Y")
                                                                            : QString();
    // Without an aspect the square shows just the separation, with the parallel mark if there is
    // one; the remaining fields keep their defaults.
    if (info.aspectType == Aspect::NONE) {
        c.centre = oneDecimal(info.separation);
        return c;
    }
    c.hasAspect = true;
    c.border = info.withinOneDegree;
    c.triangle = info.direction == AspectDirection::APPROACHING;
    c.centre = info.aspectType.value();
    if (App::hasSettings() && App::settings().colors.aspects.contains(info.aspectType))
        c.centreColor = App::settings().colors.aspects.at(info.aspectType);
    else
        c.centreColor = tables::textColor();
    c.top = oneDecimal(info.separation);
    // An infinite or undefined strength counts as 0, since it could not be turned into a whole
    // number. A deviation of 2.3 with strength 0.754 reads "2.3 (75%)".
    const double strength = std::isfinite(info.strength) ? info.strength : 0.0;
    c.bottom = oneDecimal(info.deviation) + QStringLiteral(" (") + QString::number(qint64(std::round(strength * 100))) +
               QStringLiteral("%)");
    // The point from which the other lies at most 180 degrees on; the first one at 0 and 180.
    if (info.earlier)
        c.upperGlyph = tables::displayGlyph(info.earlier->glyph);
    return c;
}

void AspectDetails::paint(QPainter& p, const QPointF& slot, const AspectInfo& info)
{
    Fonts::load();
    const AspectCellContent c = content(info);
    const ThemeData& theme = ThemeData::current();
    const QRectF box(slot.x() + 0.5, slot.y() + 0.5, kSize, kSize);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(box, theme.cardColor);
    if (c.border) {
        // A crisp one-pixel frame, not a blurred half-pixel one.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(theme.primaryColor, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines just outside the given rectangle's
        // size, so it is made one pixel smaller each way.
        p.drawRect(box.toRect().adjusted(0, 0, -1, -1));
        p.restore();
    }
    const QRectF inner = box.adjusted(2, 2, -2, -2);
    const QColor grey = QColor::fromRgba(kParallelGrey);
    // Drawn before the exit for squares without an aspect, because those can carry the mark too.
    if (!c.parallel.isEmpty()) {
        p.setFont(glyphPixelFont(10));
        p.setPen(grey);
        p.drawText(inner, Qt::AlignTop | Qt::AlignRight, c.parallel);
    }
    if (!c.hasAspect) {
        const QColor muted = theme.brightness() == Brightness::dark ? QColor(0x61, 0x61, 0x61) : QColor(0, 0, 0, 66);
        p.setFont(textFont(10));
        p.setPen(muted);
        p.drawText(inner, Qt::AlignCenter, c.centre);
        // This early return needs its own restore to match the save at the top.
        p.restore();
        return;
    }
    if (c.triangle) {
        p.save();
        // The triangle painter is given only a size, so the origin is moved to the square's corner
        // and put back afterwards.
        p.translate(box.topLeft());
        CornerTrianglePainter().paint(p, QSizeF(kTriangle, kTriangle));
        p.restore();
    }
    const QColor text = tables::textColor();
    // From here the order of font and pen changes matters: the centre takes the aspect's colour,
    // the numbers above and below the text colour, and the glyph at the left the grey of the
    // parallel mark.
    p.setFont(glyphPixelFont(20));
    p.setPen(c.centreColor);
    p.drawText(inner, Qt::AlignCenter, c.centre);
    p.setFont(textFont(9));
    p.setPen(text);
    p.drawText(inner, Qt::AlignTop | Qt::AlignHCenter, c.top);
    p.drawText(inner, Qt::AlignBottom | Qt::AlignHCenter, c.bottom);
    p.setFont(glyphPixelFont(9));
    p.setPen(grey);
    // The leading space keeps the glyph off the left edge.
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(" ") + c.upperGlyph);
    p.restore();
}

void PointLabel::paint(QPainter& p, const QPointF& slot, const QString& glyph)
{
    Fonts::load();
    p.save();
    p.setFont(glyphPixelFont(22));
    p.setPen(ThemeData::current().primaryColor);
    // Centred in the full pitch of the grid, not in the smaller square that aspects are painted
    // in.
    p.drawText(QRectF(slot, QSizeF(AspectDetails::kPitch, AspectDetails::kPitch)), Qt::AlignCenter,
               tables::displayGlyph(glyph));
    p.restore();
}

// Joins the house, the sign, the angle within it and the decade into one centred block. Only a
// planet has the house line; other points begin with the sign.
QString PointLabel::toolTip(const AstroObject& point)
{
    const auto span = [](const QString& text, const QString& style) {
        // The text is escaped so that characters such as < or & stay visible text. Both values go
        // into one arg() call, so a percent sign in the first cannot be taken for a placeholder of
        // the second.
        return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text.toHtmlEscaped());
    };
    const QString glyphStyle = QStringLiteral("font-family:'%1'").arg(Fonts::glyphFamily());
    QString html;
    if (const auto* planet = dynamic_cast<const PlanetInfo*>(&point))
        html += (NumExtension::toHouseString(planet->house) + Texts::pick(QStringLiteral(". ház"), QStringLiteral(". house")))
                    .toHtmlEscaped() +
                QStringLiteral("<br>");
    html += span(NumExtension::toZodiac(point.longitude).value(), glyphStyle);
    // Rich text would otherwise collapse the spaces that part the angle from the glyphs beside it.
    html += span(QLatin1Char(' ') + NumExtension::toZodiacAngle(point.longitude).toString() + QLatin1Char(' '),
                 QStringLiteral("white-space:pre"));
    html += span(NumExtension::toDecade(point.longitude).value(),
                 glyphStyle + QStringLiteral(";color:%1").arg(QColor::fromRgba(kDecanGreen).name()));
    return QStringLiteral("<div align=\"center\" style=\"font-size:15px\">%1</div>").arg(html);
}

} // namespace orvelle
