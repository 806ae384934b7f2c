/*
 * Supplies the correction views with theme colours, fonts, captions, house labels and a painted
 * house mark. The functions keep no state of their own: colours are read from the current theme at
 * each call, so a widget styled with an earlier colour has to be styled again after a theme
 * change.
 */
#include "ui/rectification/correction_support.h"

#include "core/app.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "storage/horoscope_manager.h"
#include "wheel/astrogram_controller.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace orvelle::correction_ui {

// The theme's own text colour wins; without one the widget's palette decides, or the application's
// palette when the widget is null.
QColor textColor(const QWidget* widget)
{
    return ThemeData::current().textColor.value_or(widget ? widget->palette().color(QPalette::WindowText)
                                                          : QApplication::palette().color(QPalette::WindowText));
}

RadixHoroscopePtr currentChart()
{
    return RadixHoroscope::inUse(HoroscopeManager::current(), AstrogramController::instance().synastryPaintMode());
}

QColor primaryColor()
{
    return ThemeData::current().primaryColor;
}

QString selectedTabRule()
{
    const QColor primary = primaryColor();
    return QStringLiteral("QTabBar::tab:selected { background: rgba(%1, %2, %3, 64); border-radius: 5px; }")
        .arg(primary.red())
        .arg(primary.green())
        .arg(primary.blue());
}

QColor hintColor()
{
    return ThemeData::current().hintColor;
}

QColor disabledColor()
{
    return ThemeData::current().disabledColor;
}

std::optional<QColor> aspectColour(Aspect aspect)
{
    // The test for settings comes first, so they are not read before they exist. Colouring
    // switched off and an aspect without an entry both give no value, and callers supply their own
    // fallback.
    if (!App::hasSettings() || !App::settings().useColorsOnTables)
        return std::nullopt;
    const auto& colours = App::settings().colors.aspects;
    return colours.contains(aspect) ? std::optional<QColor>(colours.value(aspect)) : std::nullopt;
}

QFont glyphFont(int pixelSize)
{
    Fonts::load();
    QFont f(Fonts::glyphFamily());
    f.setPixelSize(pixelSize);
    return f;
}

QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight, bool italic)
{
    // The change is made on a copy, so the caller's font keeps its size and weight.
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setItalic(italic);
    return f;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // This replaces the widget's whole style sheet, so rules set on it earlier are lost. Having no
    // selector, the colour also reaches child widgets.
    widget->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(color.alpha()));
}

QLabel* caption(const QString& text, QWidget* parent)
{
    // The label stores the capitals themselves, so its text() returns "SETTINGS" for "Settings".
    auto* label = new QLabel(text.toUpper(), parent);
    QFont f = label->font();
    f.setPointSize(11);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    setTextColor(label, primaryColor());
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("role", "divider");
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

QString unnamedEvent()
{
    return t("Névtelen esemény", "Unnamed life event");
}

QString houseLabel(int house)
{
    return NumExtension::toHouseString(house) + t(". ház", ". house");
}

QString houseList(const QList<int>& houses)
{
    QStringList parts;
    for (int h : houses)
        parts << NumExtension::toHouseString(h);
    return parts.join(QStringLiteral(", "));
}

void drawHouseMark(QPainter& painter, const QRectF& square, const QColor& color)
{
    // All corners are fractions of the width; the height is not used. For a 20-pixel square at (0,
    // 0) the roof tip is at (10, 2), the walls stand at x = 4 and x = 16, and the base is at y =
    // 18.
    const double s = square.width();
    const double x = square.left();
    const double y = square.top();
    QPainterPath path;
    path.moveTo(x + s * 0.5, y + s * 0.1);
    path.lineTo(x + s * 0.92, y + s * 0.48);
    path.lineTo(x + s * 0.8, y + s * 0.48);
    path.lineTo(x + s * 0.8, y + s * 0.9);
    path.lineTo(x + s * 0.2, y + s * 0.9);
    path.lineTo(x + s * 0.2, y + s * 0.48);
    path.lineTo(x + s * 0.08, y + s * 0.48);
    path.closeSubpath();
    // Saving and restoring keeps the antialiasing hint from affecting what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, color);
    painter.restore();
}

} // namespace orvelle::correction_ui
