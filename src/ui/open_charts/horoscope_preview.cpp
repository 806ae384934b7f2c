/*
 * Builds a chart's card: a title row with an optional close button, a small wheel and, when asked
 * for, two lines of details. The constructor creates the widgets once, and refresh fills in their
 * texts, colors and icons, again after a language or palette change. The wheel is not held by the
 * card: each paint asks the static thumbnail function, which looks in a cache shared by the cards
 * and renders only on a miss. The cache key carries a fingerprint of the computed result, so a
 * recalculated chart gets a new image.
 */
#include "ui/open_charts/horoscope_preview.h"

#include "calc/chart_clock.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/controls/horoscope_name.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/astrogram_radix_painter.h"
#include "wheel/astrogram_synastry_painter.h"
#include "wheel/themes.h"
#include "wheel/wheel_renderer.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCache>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace orvelle {

namespace {

void setTextColor(QWidget* w, const QColor& c)
{
    // Setting a style sheet restyles the widget even when the text is the same, and refresh comes
    // here often, so an equal sheet is skipped.
    const QString sheet = QStringLiteral("color: %1;").arg(AppStyle::css(c));
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

QFont widgetFont(const QWidget* w, int pixelSize, QFont::Weight weight)
{
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// A fingerprint of what a computed chart draws; a recomputation changes it.
QString resultKey(const std::optional<CalculationResult>& r)
{
    // A chart not computed yet has a key of its own, so its first result changes the key.
    if (!r)
        return QStringLiteral("-");
    // Seventeen significant digits tell any two different doubles apart. Planets and aspects count
    // only by their number; the Julian day, the ARMC and the first house carry the fine
    // differences.
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(r->julianDay, 0, 'g', 17)
        .arg(r->armc, 0, 'g', 17)
        .arg(r->houses.isEmpty() ? 0.0 : r->houses.first()->longitude, 0, 'g', 17)
        .arg(r->planets.size())
        .arg(r->aspects.size());
}

// Each image is inserted at the default cost of 1, so the cache holds at most 64 and drops the
// least recently used first.
struct ThumbnailCache {
    QCache<QString, QImage> images{64};
    ScopedSubscription settings;
};

ThumbnailCache& thumbnails()
{
    static ThumbnailCache cache;
    // Subscribes on the first use only. The painter settings are not part of the key, so a
    // settings change has to empty the whole cache.
    if (!cache.settings.isActive())
        cache.settings = Events::on([](const Event& e) {
            if (e.name == QStringLiteral("settings.changed"))
                thumbnails().images.clear();
        });
    return cache;
}

// The wheel square of a card, drawn from the cache at paint time (after every listener of a
// change has run, so a cleared cache is never read stale).
class PreviewWheel : public QWidget {
public:
    PreviewWheel(HoroscopePtr chart, int side, QWidget* parent) : QWidget(parent), m_chart(std::move(chart))
    {
        setFixedSize(side, side);
        // Clicks on the wheel go to the card beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Asks for device pixels but draws into the logical square, so the wheel stays sharp on a
        // scaled screen. A null image leaves the square empty.
        const QImage image = HoroscopePreview::thumbnail(m_chart, width(), devicePixelRatioF());
        if (image.isNull())
            return;
        QPainter p(this);
        p.drawImage(QRectF(0, 0, width(), height()), image);
    }

private:
    HoroscopePtr m_chart;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// HoroscopePreview

HoroscopePreview::HoroscopePreview(HoroscopePtr chart, Options options, QWidget* parent)
    : QWidget(parent), m_chart(std::move(chart)), m_options(std::move(options))
{
    setObjectName(QStringLiteral("horoscopePreview"));
    const int size = int(std::lround(m_options.size));
    // The title may reach past the wheel on both sides: size 120 with a reach of 10 gives a card
    // 140 wide. A negative reach counts as 0.
    setFixedWidth(size + 2 * std::max(0, m_options.titleReach));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* pairIcon = new QLabel(this);
    // The right margin of 2 leaves 13 by 13 for the 13 px icon that refresh sets.
    pairIcon->setFixedSize(15, 13);
    pairIcon->setContentsMargins(0, 0, 2, 0);
    m_pairIcon = pairIcon;
    row->addWidget(m_pairIcon);
    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(widgetFont(this, m_options.showDetails ? 14 : 12, QFont::DemiBold));
    // The strip's narrow card breaks a name over two lines beside its close button (first name
    // and family name) before it cuts it.
    if (!m_options.showDetails)
        m_title->setMaxLines(2);
    row->addWidget(m_title, 1);
    if (m_options.showClose) {
        m_close = new QToolButton(this);
        m_close->setObjectName(QStringLiteral("previewClose"));
        m_close->setFocusPolicy(Qt::NoFocus);
        m_close->setAutoRaise(true);
        m_close->setCursor(Qt::PointingHandCursor);
        m_close->setIconSize(QSize(18, 18));
        m_close->setFixedSize(34, 34);
        // The radius is half of the fixed 34 px side, which makes the highlight a circle.
        m_close->setStyleSheet(QStringLiteral("QToolButton { border-radius: 17px; padding: 0px; }"));
        m_close->setToolTip(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")));
        connect(m_close, &QToolButton::clicked, this, [this] {
            guarded(this, [&] {
                // Chart and callback are copied first, so nothing after the close reads a member
                // of this card, which may be gone by then.
                const HoroscopePtr chart = m_chart;
                const ChartCallback onClose = m_options.onClose;
                HoroscopeManager::close(chart);
                if (onClose)
                    onClose(chart);
            });
        });
        row->addWidget(m_close);
    } else {
        row->addSpacing(0);
        // Without the 34 px button to give the row its height, the title keeps a minimum of its
        // own.
        m_title->setMinimumHeight(24);
    }
    column->addLayout(row);

    m_wheel = new PreviewWheel(m_chart, size, this);
    m_wheel->setObjectName(QStringLiteral("previewWheel"));
    column->addWidget(m_wheel, 0, Qt::AlignHCenter);

    // The two labels exist only with this option; refresh tests the same option and detailTexts
    // tests the label before using them.
    if (m_options.showDetails) {
        m_date = new ElidedLabel(this);
        m_date->setAlignment(Qt::AlignCenter);
        m_date->setFont(widgetFont(this, 12, QFont::Medium));
        column->addWidget(m_date);
        m_place = new ElidedLabel(this);
        m_place->setAlignment(Qt::AlignCenter);
        m_place->setFont(widgetFont(this, 11, QFont::Light));
        column->addWidget(m_place);
    }
    // Comes last because it touches the widgets made above.
    refresh();
}

QStringList HoroscopePreview::detailsOf(const Horoscope& chart)
{
    // Each reading as its chart's header shows it: a clock time the zone skipped is the reading past
    // the gap.
    const auto readingOf = [](const RadixHoroscope& radix) {
        return DateTimeExtension::YYMMDDHHmmss(
            ChartClock::shownReading(radix.dateTime, radix.timeZoneType, radix.location));
    };
    // A pair gives the readings of its two halves, an absent half an empty string; a radix chart
    // gives its reading and its place. Every path returns two strings, one for each label.
    if (const auto* pair = dynamic_cast<const SynastryHoroscope*>(&chart)) {
        const QString first = pair->inner ? readingOf(*pair->inner) : QString();
        const QString second = pair->outer ? readingOf(*pair->outer) : QString();
        // In the order of the name above them.
        if (pair->paintMode == SynastryPaintMode::outerInner)
            return {second, first};
        return {first, second};
    }
    if (const auto* radix = dynamic_cast<const RadixHoroscope*>(&chart))
        return {readingOf(*radix), radix->location.toString()};
    return {QString(), QString()};
}

QColor HoroscopePreview::textColor() const
{
    // The card's own color wins, then the theme's text color, then the palette's.
    if (m_options.color)
        return *m_options.color;
    return ThemeData::current().textColor.value_or(palette().color(QPalette::WindowText));
}

void HoroscopePreview::refresh()
{
    const bool pair = std::dynamic_pointer_cast<SynastryHoroscope>(m_chart) != nullptr;
    const QColor color = textColor();
    m_pairIcon->setVisible(pair);
    // The cast relies on the constructor having made this widget a QLabel.
    if (pair)
        static_cast<QLabel*>(m_pairIcon)->setPixmap(Icons::pixmap(Icon::people, 13, color, devicePixelRatioF()));
    m_title->setFullText(HoroscopeName::markedNameOf(*m_chart));
    setTextColor(m_title, m_chart->isModified ? modifiedColor : color);
    if (m_close)
        m_close->setIcon(Icons::icon(Icon::close, color));
    if (m_options.showDetails) {
        const QStringList lines = detailsOf(*m_chart);
        m_date->setFullText(lines.value(0));
        m_place->setFullText(lines.value(1));
        setTextColor(m_date, color);
        setTextColor(m_place, color);
    }
    // Only schedules a paint; the thumbnail is looked up when that paint comes.
    m_wheel->update();
}

QStringList HoroscopePreview::detailTexts() const
{
    if (!m_date)
        return {};
    return {m_date->fullText(), m_place->fullText()};
}

void HoroscopePreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

QImage HoroscopePreview::thumbnail(const HoroscopePtr& chart, int side, qreal devicePixelRatio)
{
    if (!chart || side <= 0)
        return {};
    const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(chart);
    const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart);
    const ThemeData& theme = ThemeData::current();
    // Device pixels: a side of 96 at a ratio of 1.5 gives 144. The key holds this number, so
    // screens of different scale get separate images.
    const int pixels = int(std::lround(side * devicePixelRatio));
    QString key = QStringLiteral("%1|%2|%3|")
                      .arg(quintptr(chart.get()))
                      .arg(pixels)
                      .arg(theme.brightness() == Brightness::dark ? 1 : 0);
    // The fingerprint makes a recalculated chart miss the cache; its former image stays until it
    // is pushed out or the cache is cleared. For a pair the paint mode counts too, as it changes
    // the drawing.
    if (radix)
        key += resultKey(radix->result);
    else if (pair)
        key += resultKey(pair->inner ? pair->inner->result : std::nullopt) + QLatin1Char('|')
               + resultKey(pair->outer ? pair->outer->result : std::nullopt) + QLatin1Char('|')
               + QString::number(pair->paintMode.index());
    ThumbnailCache& cache = thumbnails();
    // Returned by value because the cache owns the object and may delete it at a later insert; the
    // copy shares the pixels.
    if (const QImage* hit = cache.images.object(key))
        return *hit;

    std::unique_ptr<AstrogramPainter> painter;
    // This runs inside a paint event, and an exception must not pass through Qt's event handling.
    // A failure is logged and gives a null image, which is not cached, so the next paint tries
    // again.
    try {
        if (radix && radix->result) {
            painter = std::make_unique<AstrogramRadixPainter>(*radix->result, nullptr,
                                                              std::make_shared<AstrogramPainterSettings>(), theme);
        } else if (pair && pair->inner && pair->outer && pair->inner->result && pair->outer->result) {
            AstrogramSynastryPainter::Options o;
            o.mode = pair->paintMode;
            o.innerName = pair->inner->name();
            o.outerName = pair->outer->name();
            o.settings = std::make_shared<AstrogramPainterSettings>();
            o.theme = theme;
            // The planets passed as the outer ones follow the paint mode: outerInner takes the
            // inner chart's, the other modes the outer chart's.
            const QList<PlanetInfoPtr> outerPlanets = pair->paintMode == SynastryPaintMode::outerInner
                                                          ? pair->inner->result->planets
                                                          : pair->outer->result->planets;
            painter = std::make_unique<AstrogramSynastryPainter>(*pair->inner->result, *pair->outer->result,
                                                                 outerPlanets, o);
        }
        // Without a painter (a result or a half of the pair is absent) nothing is cached, so the
        // wheel appears at the first paint after the calculation.
        if (!painter)
            return {};
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        WheelRenderer::render(*painter, image, WheelRenderer::fit(*painter, QSizeF(pixels, pixels)));
        // Set only after rendering, which fits the wheel to raw pixels; set earlier, it would make
        // a painter on the image scale its coordinates once more.
        image.setDevicePixelRatio(devicePixelRatio);
        // The cache takes ownership of this heap copy, which shares its pixels with the image
        // returned.
        cache.images.insert(key, new QImage(image));
        return image;
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Chart preview: ") + QString::fromUtf8(e.what());
        return {};
    }
}

} // namespace orvelle
