/*
 * Draws the twelve-sign decan wheel and, over it, coloured slices showing how a selected sign
 * relates to the signs that follow it. Both layers sort the result's planets by sign index when
 * built and paint from that map, so a later change to the result does not reach them. Taps go to
 * the slices layer, which keeps the selection and writes it through to the settings it was given;
 * the wheel layer reads the selection from its own settings pointer at each paint. Map keys and
 * loop indices run from 0, selections from 1.
 */
#include "wheel/layers/decades_layer.h"

#include "calc/lunar_nodes.h"
#include "core/app.h"
#include "core/settings/settings.h"
#include "wheel/fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace orvelle {

namespace {

// Signs whose letters run to the left of their anchor (the left half of the Aries-left wheel).
bool extendsLeft(int signIndex)
{
    return signIndex <= 2 || signIndex >= 9;
}

} // namespace

DecadesLayer::DecadesLayer(CalculationResult result, std::optional<ThemeData> theme, double ascPosition,
                           AstrogramPainterSettingsPtr settings)
    : Layer(std::move(result), std::move(theme), ascPosition), m_settings(std::move(settings))
{
    // The parameters were moved from above, so the members are read from here on, hence also
    // `this->result` in the loop.
    setTheme(themeData);
    const Settings& s = App::settings();
    for (const PlanetInfoPtr& planet : this->result.planets) {
        if (isLunarNode(planet->planet) || !s.isPlanetShown(planet->glyph))
            continue;
        // An entry comes into being with its first planet, so a key's presence alone means the
        // sign is occupied.
        planetsByDecade[NumExtension::toDecade(planet->longitude).index()].append(planet->planet);
    }
}

void DecadesLayer::setTheme(const ThemeData& theme)
{
    Layer::setTheme(theme);
    outlineColor = theme.colorScheme.outline;
    primaryColor = theme.primaryColor;
}

void DecadesLayer::paint(QPainter& canvas, const QPointF& centerOffset, double, double width, double height,
                         double ascPosition)
{
    const WheelGeometry g = geometry(centerOffset, width, height, ascPosition);
    const std::optional<int> selected = m_settings ? m_settings->selectedDecade : std::nullopt;
    canvas.save();
    canvas.setPen(QPen(outlineColor, 0.5));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(g.center, 40.0, 40.0);
    canvas.drawEllipse(g.center, 2.0, 2.0);

    TextOptions glyph;
    glyph.fontFamily = Fonts::glyphFamily();
    TextOptions letters;
    letters.fontFamily = Fonts::glyphFamily();
    for (int i = 0; i < 12; ++i) {
        canvas.drawLine(g.point(30.0 * i, 300), g.point(30.0 * i, 40));
        const auto planets = planetsByDecade.constFind(i);
        const bool has = planets != planetsByDecade.constEnd();
        // Without a selection the optional equals no number, so no sign is highlighted.
        const bool isSelected = selected == i + 1;
        glyph.fontWeight = has ? 500 : 400;
        // An empty sign stays faint even when it is selected.
        const QColor glyphColor = !has ? withAlpha(primaryColor, 50)
                                  : isSelected ? themeData.highlightColor
                                               : primaryColor;
        CanvasExtension::drawText(canvas, Zodiac::fromIndex(i).value(), g.point(30.0 * i + 15, 90), glyphColor, glyph);
        if (!has)
            continue;
        QString text;
        for (Planet planet : *planets)
            text += planet.value();
        letters.alignment = extendsLeft(i) ? Alignment::centerRight : Alignment::centerLeft;
        CanvasExtension::drawText(canvas, text, g.point(30.0 * i + 15, 330),
                                  isSelected ? themeData.highlightColor : QColor::fromRgba(letterColor), letters);
    }
    canvas.restore();
}

SelectionState DecadesLayer::selectionState() const
{
    const std::optional<int> selected = m_settings ? m_settings->selectedDecade : std::nullopt;
    // Selections count from 1, so -1 cannot be mistaken for a sign.
    return SelectionState{selected.value_or(-1), std::nullopt};
}

DecadeSlicesLayer::DecadeSlicesLayer(CalculationResult result, std::optional<int> selectedDecade,
                                     std::optional<ThemeData> theme, double ascPosition,
                                     AstrogramPainterSettingsPtr settings)
    : Layer(std::move(result), std::move(theme), ascPosition),
      selectedDecade(selectedDecade),
      m_settings(std::move(settings))
{
    for (const PlanetInfoPtr& planet : this->result.planets)
        if (!isLunarNode(planet->planet))
            planetsByDecade[NumExtension::toDecade(planet->longitude).index()].append(planet->planet);

    // The boxes assume the decan wheel's own space: Aries at the left, centre (400, 400).
    const WheelGeometry g{QPointF(400, 400), 0};
    for (auto it = planetsByDecade.cbegin(); it != planetsByDecade.cend(); ++it) {
        const int i = it.key();
        const QPointF glyph = g.point(30.0 * i + 15, 90);
        const QPointF letters = g.point(30.0 * i + 15, 330);
        // 25 units of width per planet letter: three planets give a box 75 wide, running from the
        // anchor the same way as the text.
        const double w = 25.0 * it.value().size();
        const QRectF boxes[2] = {
            QRectF(glyph.x() - 14, glyph.y() - 14, 28, 28),
            QRectF(extendsLeft(i) ? letters.x() - w : letters.x(), letters.y() - 14, w, 28),
        };
        for (const QRectF& box : boxes) {
            TouchableArea area;
            area.rect = box;
            // The callback holds this layer's address, so the areas must not be used after the
            // layer is gone.
            area.onTap = [this, i] { toggle(i); };
            area.item = i;
            touchableAreas.append(area);
        }
    }
}

// Tapping index 4 stores 5; tapping it again clears the selection. The settings are written in
// both cases, so they don't keep a stale choice.
void DecadeSlicesLayer::toggle(int signIndex)
{
    if (selectedDecade == signIndex + 1)
        selectedDecade.reset();
    else
        selectedDecade = signIndex + 1;
    if (m_settings)
        m_settings->selectedDecade = selectedDecade;
}

void DecadeSlicesLayer::onTapOutside()
{
    selectedDecade.reset();
    if (m_settings)
        m_settings->selectedDecade.reset();
}

void DecadeSlicesLayer::paint(QPainter& canvas, const QPointF&, double, double, double, double)
{
    if (!selectedDecade)
        return;
    // This layer keeps its own fixed space and rotation (Aries at the left).
    const WheelGeometry g{QPointF(400, 400), 0};
    const int s = *selectedDecade;
    const int o = NumExtension::toOppositeHouse(s);
    int k = 0;
    canvas.save();
    // Walks from the selected sign to the one opposite. `i` is left unwrapped while `j` wraps: for
    // s = 11, `i` runs 10 to 16 and `j` goes 10, 11, 0 to 4.
    for (int i = s - 1; i <= s + 5; ++i) {
        const int j = i % 12, sign = j + 1;
        const bool has = planetsByDecade.contains(j);
        // Red goes to occupied signs opposite the selected one or three signs after it: for s = 1,
        // signs 7 and 4.
        const bool attack = has && (sign == o || j == (s + 2) % 12);
        // The selected sign gets its slice even with no planets in it.
        if (sign != s && !has)
            continue;
        const QColor color = withAlpha(sign == s   ? themeData.highlightColor
                                       : attack    ? QColor::fromRgba(red)
                                                   : QColor::fromRgba(green),
                                       80);
        const double outer = sign == s ? 310 : 300;
        QPainterPath slice;
        slice.moveTo(g.point(30.0 * j, outer));
        slice.lineTo(g.point(30.0 * j, 40));
        g.arcTo(slice, 30.0 * j, 30.0 * j + 30, 40, false);
        slice.lineTo(g.point(30.0 * j + 30, outer));
        g.arcTo(slice, 30.0 * j + 30, 30.0 * j, outer, true);
        slice.closeSubpath();
        canvas.fillPath(slice, color);

        if (has && !attack && sign != s) {
            // Each arrow lies 20 further out than the last, so they don't overlap; at most four
            // are drawn, at 150 to 210.
            const double h = 150 + 20.0 * k;
            const QColor arrow = QColor::fromRgba(green);
            QPainterPath arc;
            arc.moveTo(g.point(30.0 * s - 15, h));
            // The end angle uses the unwrapped `i` to stay ahead of the start: for s = 11 and i =
            // 12 the arc goes from 315 to 375, not back to 15.
            g.arcTo(arc, 30.0 * s - 15, 30.0 * i + 15, h, false);
            canvas.strokePath(arc, QPen(arrow, 2));
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(arrow);
            canvas.drawEllipse(g.point(30.0 * s - 15, h), 3.0, 3.0);
            QPainterPath head;
            // The notch of the head sits where the arc ends, with the tip two degrees beyond.
            head.moveTo(g.point(30.0 * i + 17, h));
            head.lineTo(g.point(30.0 * i + 14, h - 5));
            head.lineTo(g.point(30.0 * i + 15, h));
            head.lineTo(g.point(30.0 * i + 14, h + 5));
            head.closeSubpath();
            canvas.fillPath(head, arrow);
            ++k;
        }
    }
    canvas.restore();
}

SelectionState DecadeSlicesLayer::selectionState() const
{
    return SelectionState{selectedDecade.value_or(-1), std::nullopt};
}

} // namespace orvelle
