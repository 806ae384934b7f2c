/*
 * Builds two small text widgets from stacked labels: a pair of lines held at the vertical middle,
 * and a clickable list tile for a stored chart. Both make their labels transparent to the mouse,
 * so clicks and hover reach the widget itself. The tile reads its texts from the chart once, in
 * its constructor; after that, events only switch the hover flag that the paint handler reads, or
 * run the tap callback.
 */
#include "ui/widgets/controls/two_line.h"

#include "calc/chart_clock.h"
#include "core/time/date_time_extension.h"
#include "ui/widgets/controls/elided_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace orvelle {

TwoLine::TwoLine(const QString& first, const QString& second, std::optional<QFont> firstFont, Qt::Alignment alignment,
                 QWidget* parent)
    : QWidget(parent), m_first(new ElidedLabel(first, this)), m_second(new ElidedLabel(second, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the one added last split the spare height, which keeps the two lines
    // together in the middle.
    column->addStretch();
    QFont f = firstFont.value_or([this] {
        QFont base = font();
        base.setPixelSize(14);
        base.setWeight(QFont::Medium);
        return base;
    }());
    m_first->setFont(f);
    QFont s = font();
    s.setPixelSize(11);
    s.setWeight(QFont::Normal);
    m_second->setFont(s);
    for (ElidedLabel* l : {m_first, m_second}) {
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(alignment | Qt::AlignVCenter);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(l);
    }
    m_first->setObjectName(QStringLiteral("twoLineFirst"));
    m_second->setObjectName(QStringLiteral("twoLineSecond"));
    column->addStretch();
}

void TwoLine::setTexts(const QString& first, const QString& second)
{
    m_first->setFullText(first);
    m_second->setFullText(second);
}

QString TwoLine::first() const { return m_first->fullText(); }
QString TwoLine::second() const { return m_second->fullText(); }
QLabel* TwoLine::firstLabel() const { return m_first; }
QLabel* TwoLine::secondLabel() const { return m_second; }

HoroscopeTile::HoroscopeTile(RadixHoroscopePtr chart, const QMargins& contentPadding, const QIcon& trailing,
                             std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_chart(std::move(chart)), m_onTap(std::move(onTap)), m_title(new QLabel(this)),
      m_subtitle(new ElidedLabel(this))
{
    setObjectName(QStringLiteral("horoscopeTile"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    // The caller's padding comes on top of the tile's own 16 and 6 pixels: a left padding of 4
    // gives a left margin of 20.
    row->setContentsMargins(contentPadding.left() + 16, contentPadding.top() + 6, contentPadding.right() + 16,
                            contentPadding.bottom() + 6);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    // A null chart is allowed and leaves both texts empty.
    m_title->setText(m_chart ? m_chart->name() : QString());
    QFont tf = m_title->font();
    tf.setPixelSize(15);
    m_title->setFont(tf);
    // Room for two wrapped lines and 2 pixels more: a line spacing of 18 gives 38. A longer name
    // is cut there instead of making the tile taller. The height comes from tf, so the font size
    // has to be settled first.
    m_title->setMaximumHeight(QFontMetrics(tf).lineSpacing() * 2 + 2);
    m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFullText(m_chart ? subtitleOf(*m_chart) : QString());
    QFont sf = m_subtitle->font();
    sf.setPixelSize(12);
    m_subtitle->setFont(sf);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    if (!trailing.isNull()) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("tileTrailing"));
        icon->setPixmap(trailing.pixmap(22, 22));
        row->addWidget(icon);
    }
    // Runs once all labels exist, so that the optional trailing icon is covered too.
    for (QLabel* l : findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString HoroscopeTile::subtitleOf(const RadixHoroscope& chart)
{
    // As the chart's header dates it: a clock time its zone skipped is the reading past the gap.
    QString text = DateTimeExtension::YYMMDDHHmmss(
        ChartClock::shownReading(chart.dateTime, chart.timeZoneType, chart.location));
    if (!chart.location.city.isEmpty())
        text += QStringLiteral(", ") + chart.location.city;
    return text;
}

QString HoroscopeTile::title() const { return m_title->text(); }
QString HoroscopeTile::subtitle() const { return m_subtitle->fullText(); }

void HoroscopeTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap counts on release: letting the button go outside the tile cancels it. An empty
    // callback is allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void HoroscopeTile::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void HoroscopeTile::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void HoroscopeTile::paintEvent(QPaintEvent*)
{
    if (!m_hover)
        return;
    QPainter p(this);
    QColor c = palette().color(QPalette::WindowText);
    // An alpha of 14 out of 255 is about 5 percent, a faint tint that follows the palette's text
    // colour.
    c.setAlpha(14);
    p.fillRect(rect(), c);
}

} // namespace orvelle
