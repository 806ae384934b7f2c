#pragma once
// Small pieces the correction tabs share: texts, theme colours, fonts and the marks.
#include "core/enums.h"
#include "core/text/texts.h"
#include "storage/horoscope.h"
#include "storage/life_event.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <optional>

class QPainter;
class QRectF;
class QWidget;

namespace orvelle::correction_ui {

inline QString t(const char* hu, const char* en)
{
    return Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en));
}

QColor textColor(const QWidget* widget);
QColor primaryColor();
QColor hintColor();
QColor disabledColor();
// The style rule of the selected tab in the correction frames' tab bars: a box with round
// corners in the current theme's primary colour at alpha 64.
QString selectedTabRule();
// An aspect's colour from the settings while tables are coloured; none otherwise.
std::optional<QColor> aspectColour(Aspect aspect);
// The chart glyph font at a pixel size.
QFont glyphFont(int pixelSize);
QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false);

// The radix chart in use: the current one, or the half of a pair the wheel leads with.
RadixHoroscopePtr currentChart();

// The text colour of a widget: a style sheet of its own, since the window's style sheet gives
// every widget the theme's text colour over any palette.
void setTextColor(QWidget* widget, const QColor& color);

// A caption in capitals: 11 point, semi-bold, the primary colour.
QLabel* caption(const QString& text, QWidget* parent);
// A horizontal divider line.
QWidget* divider(QWidget* parent);

// "Névtelen esemény"/"Unnamed life event".
QString unnamedEvent();
// The house of a solar return as "IV. ház"/"IV. house".
QString houseLabel(int house);
// House labels joined by ", ".
QString houseList(const QList<int>& houses);

// The house mark of a search result (all houses agree; a second one when an axis agrees too),
// painted into a square.
void drawHouseMark(QPainter& painter, const QRectF& square, const QColor& color);

} // namespace orvelle::correction_ui
