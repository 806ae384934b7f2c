/*
 * Lays out a scrollable row of step buttons and turns a click into a shift of the current radix
 * chart's date-time, followed by a recalculation. Each button carries its signed seconds as a
 * property; the click handler reads them back and runs the static step inside guarded(), which is
 * where an exception from the step arrives. The row is thrown away and built anew when the window
 * crosses the width limit or the language changes, so button pointers must not be kept across a
 * rebuild. The banner wraps one stepper and passes its close click to a callback.
 */
#include "ui/views/radix_stepper.h"

#include "calc/chart_clock.h"
#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QToolButton>

namespace orvelle {

namespace {

constexpr qint64 kDay = 86400;

// The buttons copy name.text() when they are built, so a language change has to rebuild the row.
struct Unit {
    Tr name;
    qint64 seconds;
};

const Unit& unit(int index)
{
    // The index must be 0 to 3, largest unit first; the order here is the order on screen.
    static const Unit units[] = {
        {{QStringLiteral("nap"), QStringLiteral("day")}, kDay},
        {{QStringLiteral("óra"), QStringLiteral("hour")}, 3600},
        {{QStringLiteral("perc"), QStringLiteral("minute")}, 60},
        {{QStringLiteral("mperc"), QStringLiteral("second")}, 1},
    };
    return units[index];
}

// One step: "+ 10" over "  nap", white, without a fill of its own.
class StepButton : public QAbstractButton {
public:
    StepButton(int count, const QString& unitText, qint64 seconds, QWidget* parent)
        : QAbstractButton(parent), m_unit(unitText)
    {
        // stepOf() reads this back, so the step travels with the button: -10 hours is stored as
        // -36000.
        setProperty("stepSeconds", seconds);
        setObjectName(QStringLiteral("stepButton"));
        // The sign is written apart from the absolute value to get the space between them: -10
        // becomes "- 10".
        setText(QStringLiteral("%1 %2").arg(count > 0 ? QStringLiteral("+") : QStringLiteral("-")).arg(std::abs(count)));
        setCursor(Qt::PointingHandCursor);
        // Not focused when built; a press takes the focus.
        setFocusPolicy(Qt::ClickFocus);
        setMinimumHeight(36);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // test in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        QFont top = font();
        top.setPixelSize(14);
        top.setWeight(QFont::Medium);
        m_top = top;
        QFont bottom = font();
        bottom.setPixelSize(10);
        bottom.setWeight(QFont::Light);
        m_bottom = bottom;
    }

    QString unitLine() const { return QStringLiteral("  ") + m_unit; }

    QSize sizeHint() const override
    {
        const QFontMetrics a(m_top);
        const QFontMetrics b(m_bottom);
        // The wider of the two lines decides, plus 8 pixels on each side. The same size serves as
        // the minimum, so a narrow window scrolls the row instead of squeezing the labels.
        const int width = std::max(a.horizontalAdvance(text()), b.horizontalAdvance(unitLine())) + 16;
        return {width, std::max(36, a.height() + b.height() + 2)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, isDown() ? 60 : 30));
            // At the least height of 36 the insets leave 32 pixels, less than twice the radius, so
            // the ends are fully rounded.
            p.drawRoundedRect(rect().adjusted(1, 2, -1, -2), 18, 18);
        }
        p.setPen(Qt::white);
        const QFontMetrics a(m_top);
        const QFontMetrics b(m_bottom);
        const int height = a.height() + b.height();
        // Centres the two lines as one block: line heights of 17 and 12 in a button 40 high start
        // at (40 - 29) / 2 = 5.
        const int top = (this->height() - height) / 2;
        p.setFont(m_top);
        p.drawText(QRect(0, top, width(), a.height()), Qt::AlignCenter, text());
        p.setFont(m_bottom);
        p.drawText(QRect(0, top + a.height(), width(), b.height()), Qt::AlignCenter, unitLine());
    }

private:
    QString m_unit;
    QFont m_top;
    QFont m_bottom;
};

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("stepperSeparator"));
    line->setFixedSize(1, 24);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 110);"));
    return line;
}

} // namespace

RadixStepper::RadixStepper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("radixStepper"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("stepperScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The row fills the viewport when there is room, and its stretches at both ends then centre
    // the buttons; with less room it keeps its minimum width and scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    // Both the scroll area and the row inside it must be transparent, or the banner's colour would
    // not show behind the buttons.
    m_scroll->setStyleSheet(QStringLiteral("#stepperScroll, #stepperScroll > QWidget > QWidget { background: transparent; }"));
    m_scroll->setFixedHeight(40);
    layout->addWidget(m_scroll);
    rebuild();
}

// Acts on whatever chart the manager holds as current and needs no stepper instance. No chart, or
// one that is not a radix chart, is left untouched. reCalculate() takes no arguments, so the new
// reading has to be in the chart before the call.
void RadixStepper::radixStep(qint64 seconds)
{
    const auto chart = std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current());
    if (!chart)
        return;
    const ChartDateTime before = chart->dateTime;
    // Kept as well as the date-time: a chart that already had changes must still count as modified
    // after a failed step.
    const bool wasModified = chart->isModified;
    // A day is always one calendar day; a shorter step moves the chart's instant by exactly that.
    chart->dateTime = ChartClock::stepped(chart->dateTime, seconds, chart->timeZoneType, chart->location.position,
                                          chart->location.timezone, chart->location.timezoneOffset,
                                          chart->calendarType);
    chart->isModified = true;
    try {
        HoroscopeManager::reCalculate();
    } catch (...) {
        // The chart keeps a reading that matches its computed result.
        chart->dateTime = before;
        chart->isModified = wasModified;
        // Passed on so that the caller learns of the failure; for a click that is guarded().
        throw;
    }
}

void RadixStepper::rebuild()
{
    const QWidget* top = window();
    // Settled before the row is built, because both the ±10 buttons and the first separator depend
    // on it. The limit itself is narrow: 800 gives no ±10 steps, 801 does.
    m_wide = top && top != this && top->width() > kWideAbove;
    // Lets changeEvent() ignore a language change that comes before the first build.
    m_built = true;

    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    for (int u = 0; u < 4; ++u) {
        // A narrow row has 8 buttons and 2 separators, with none between days and hours; a wide
        // one has 16 buttons and 3 separators.
        if (u > 1 || (u == 1 && m_wide))
            layout->addWidget(separator(row), 0, Qt::AlignVCenter);
        const Unit& step = unit(u);
        for (const int count : {10, -10, 1, -1}) {
            if (std::abs(count) == 10 && !m_wide)
                continue;
            auto* button = new StepButton(count, step.name.text(), count * step.seconds, row);
            connect(button, &QAbstractButton::clicked, this, [this, button] {
                const qint64 seconds = stepOf(button);
                guarded(this, [&] { radixStep(seconds); });
                button->setFocus(Qt::MouseFocusReason);
            });
            layout->addWidget(button);
        }
    }
    layout->addStretch();
    m_scroll->setWidget(row); // deletes the row before
    m_row = row;
}

// Walks the layout rather than the child list, so the order is the one on screen. The stretches
// have no widget and the separators fail the cast, so both drop out.
QList<QAbstractButton*> RadixStepper::buttons() const
{
    QList<QAbstractButton*> list;
    if (!m_row)
        return list;
    for (int i = 0; i < m_row->layout()->count(); ++i)
        if (auto* b = qobject_cast<QAbstractButton*>(m_row->layout()->itemAt(i)->widget()))
            list << b;
    return list;
}

// A null button, or one without the property, gives 0.
qint64 RadixStepper::stepOf(const QAbstractButton* button)
{
    return button ? button->property("stepSeconds").toLongLong() : 0;
}

int RadixStepper::separatorCount() const
{
    return m_row ? int(m_row->findChildren<QFrame*>(QStringLiteral("stepperSeparator")).size()) : 0;
}

void RadixStepper::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QWidget* top = window();
    // Rebuilds only when the limit is crossed: going from 790 to 810 does, going from 810 to 900
    // does not.
    if (top && (top->width() > kWideAbove) != m_wide)
        rebuild();
}

// The stepper may have been built before it was placed in its final window, so the width is judged
// again when it is shown.
void RadixStepper::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QWidget* top = window();
    if (top && (top->width() > kWideAbove) != m_wide)
        rebuild();
}

void RadixStepper::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_built)
        rebuild();
}

StepperBanner::StepperBanner(std::function<void()> onClose, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stepperBanner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    m_stepper = new RadixStepper(this);
    layout->addWidget(m_stepper, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("stepperClose"));
    m_close->setAutoRaise(true);
    // Pressing close does not take the focus away from a step button.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(Icons::icon(Icon::close, Qt::white, 24));
    m_close->setIconSize(QSize(24, 24));
    m_close->setFixedSize(40, 40);
    m_close->setToolTip(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")));
    layout->addWidget(m_close, 0, Qt::AlignVCenter);
    // The callback is moved into the connection and lives as long as it does. An empty callback
    // makes the button do nothing.
    connect(m_close, &QToolButton::clicked, this, [this, onClose = std::move(onClose)] {
        if (onClose)
            guarded(this, onClose);
    });
}

void StepperBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The theme is read at each paint, so a new primary colour shows with the next repaint.
    p.fillRect(rect(), ThemeData::current().colorScheme.primary);
}

void StepperBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_close->setToolTip(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")));
}

} // namespace orvelle
