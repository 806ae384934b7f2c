#include "ui/browser/browser_support.h"

#include "core/errors.h"
#include "core/log.h"
#include "ui/shell/shell_icons.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvelle::browser {

namespace {

const QString kErrorMark = QStringLiteral("browser.queryError");

} // namespace

QString letterOf(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("#");
    const QChar first = name.at(0);
    if (first >= QLatin1Char('0') && first <= QLatin1Char('9'))
        return QStringLiteral("#");
    return QString(first.toUpper());
}

RadixHoroscopePtr errorEntry(const QString& message)
{
    RadixHoroscope::Options o;
    o.name = message;
    o.location = GeoLocation(QString(), GeoPosition(0, 0, 0), QString(), QStringLiteral("GMT"));
    auto chart = std::make_shared<RadixHoroscope>(ChartDateTime::fromQDateTime(QDateTime::currentDateTime()), std::move(o));
    chart->extras.insert(kErrorMark, true);
    return chart;
}

bool isErrorEntry(const RadixHoroscope& chart)
{
    return chart.extras.contains(kErrorMark);
}

RadixHoroscopePtr loadFullRecord(const RadixHoroscopePtr& chart)
{
    if (!chart || isErrorEntry(*chart) || !chart->id)
        return nullptr;
    try {
        return RadixHoroscope::open(*chart->id);
    } catch (const Error& e) {
        qCInfo(lcUi).noquote() << QStringLiteral("Chart %1 cannot be loaded: %2").arg(*chart->id).arg(e.message());
        return nullptr;
    }
}

QString placeText(const RadixHoroscope& chart)
{
    return chart.location.city + QStringLiteral(", ") + chart.location.country + QStringLiteral(" (")
        + chart.location.position.toString() + QStringLiteral(")");
}

void drawIcon(QPainter& p, Icon icon, const QRectF& rect, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    p.scale(rect.width() / 24.0, rect.height() / 24.0);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::back:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
        break;
    case Icon::search:
        p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
        p.drawLine(QPointF(14.2, 14.2), QPointF(20, 20));
        break;
    case Icon::clear:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Icon::tag: {
        QPainterPath tag;
        tag.moveTo(3.5, 4.5);
        tag.lineTo(11.5, 4.5);
        tag.lineTo(20.5, 13.5);
        tag.lineTo(12.5, 21.5);
        tag.lineTo(3.5, 12.5);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawEllipse(QPointF(8, 9), 1.4, 1.4);
        break;
    }
    case Icon::detailedSearch:
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        p.drawLine(QPointF(10, 17), QPointF(14, 17));
        break;
    case Icon::list:
        for (int y : {6, 12, 18}) {
            p.drawPoint(QPointF(5, y));
            p.drawLine(QPointF(9, y), QPointF(20, y));
        }
        break;
    case Icon::tags:
        p.drawRoundedRect(QRectF(3.5, 4.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 4.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3.5, 13.5, 7.5, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 13.5, 7.5, 6), 1.5, 1.5);
        break;
    case Icon::astrograms:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        p.drawLine(QPointF(3.5, 12), QPointF(7.5, 12));
        p.drawLine(QPointF(16.5, 12), QPointF(20.5, 12));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 7.5));
        p.drawLine(QPointF(12, 16.5), QPointF(12, 20.5));
        break;
    case Icon::edit:
        p.restore();
        p.drawPixmap(rect.toRect(), ShellIcons::pixmap(ShellIcon::edit, color, int(rect.width()), p.device()->devicePixelRatioF()));
        return;
    case Icon::open:
        p.restore();
        p.drawPixmap(rect.toRect(), ShellIcons::pixmap(ShellIcon::open, color, int(rect.width()), p.device()->devicePixelRatioF()));
        return;
    case Icon::minus:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    case Icon::plus:
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        p.drawLine(QPointF(12, 6), QPointF(12, 18));
        break;
    }
    p.restore();
}

QIcon icon(Icon which, const QColor& color, int size)
{
    QIcon out;
    for (const qreal dpr : {1.0, 2.0}) {
        for (const bool disabled : {false, true}) {
            QColor c = color;
            if (disabled)
                c.setAlphaF(color.alphaF() * 0.38);
            QPixmap pm(int(size * dpr), int(size * dpr));
            pm.fill(Qt::transparent);
            pm.setDevicePixelRatio(dpr);
            QPainter p(&pm);
            drawIcon(p, which, QRectF(0, 0, size, size), c);
            p.end();
            out.addPixmap(pm, disabled ? QIcon::Disabled : QIcon::Normal);
        }
    }
    return out;
}

} // namespace orvelle::browser
