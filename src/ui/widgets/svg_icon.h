#pragma once
// Icons from the program's SVG pictures, in their own colours or tinted with one colour.
#include <QColor>
#include <QIcon>
#include <QString>
#include <optional>

namespace orvelle {

// The picture ":/img/<name>" drawn size high; with a tint every painted pixel takes it.
QPixmap svgPixmap(const QString& name, int size, std::optional<QColor> tint = std::nullopt,
                  qreal devicePixelRatio = 1.0);
QIcon svgIcon(const QString& name, int size, std::optional<QColor> tint = std::nullopt);

} // namespace orvelle
