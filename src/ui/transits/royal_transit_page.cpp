/*
 * Switches one frame between an hour view and a day view of the same moment, and serves the
 * toolbar and the export from whichever is shown. At most one of m_hourly and m_daily is set, and
 * the methods that act on a view test these pointers rather than the mode. m_transitDate outlives
 * the views: buildView seeds each new view with it, and the view's callback brings changes back.
 * The wheel is prepared separately, in show.
 */
#include "ui/transits/royal_transit_page.h"

#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/exporters/royal_transit_exporter.h"
#include "storage/events.h"
#include "ui/frames/life_events_dropdown.h"
#include "ui/frames/frame_controller.h"
#include "ui/frames/wheel_title.h"
#include "ui/frames/frame_toolbar.h"
#include "ui/transits/daily_view_page.h"
#include "ui/transits/hourly_view_page.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/save_exported_file.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_painter.h"

#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

void RoyalTransitPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("royal-transit"), [](const FramePageContext& c) -> FrameWidget* {
        return new RoyalTransitPage(c.payload, c.parent);
    });
}

// m_clock has to stay declared before m_transitDate in the class, as the date's initialiser
// already reads it. The present is worked out even when the payload carries a date, because the
// argument of value_or is evaluated first.
RoyalTransitPage::RoyalTransitPage(const std::any& payload, QWidget* parent, InstantClock clock)
    : FrameWidget(parent), m_clock(std::move(clock)),
      m_transitDate(FrameSupport::payloadDate(payload).value_or(FrameSupport::nowAt(FrameSupport::currentRadix(), m_clock))),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("royalTransitPage"));
    followWheelTitle(this, QStringLiteral("Király-tranzit"), QStringLiteral("Royal transit"));
    keepWheelKind(this, AstrogramType::royalTransit, QStringLiteral("Király-tranzit"), QStringLiteral("Royal transit"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    buildView();
}

RoyalTransitPage::~RoyalTransitPage() = default;

void RoyalTransitPage::buildView()
{
    // The outgoing view goes at once: a day view's worker ends with it.
    delete m_hourly.data();
    delete m_daily.data();
    QPointer<RoyalTransitPage> self(this);
    if (m_viewMode == ViewMode::hourly) {
        // Built inside the page: a reparented tree is restyled widget by widget.
        m_hourly = new HourlyViewPage(
            m_transitDate,
            [self](const ChartDateTime& d) {
                // Only stored: the hour view reports a moment it already shows, so nothing is
                // handed back to it.
                if (self)
                    self->m_transitDate = d;
            },
            this);
        m_layout->addWidget(m_hourly);
    } else {
        m_daily = new DailyViewPage(
            m_transitDate,
            [self](const ChartDateTime& d) {
                // This goes through setTransitDate and so reaches m_daily again. If the view
                // reports from inside its own constructor, m_daily is still null and the moment is
                // only stored.
                if (self)
                    self->setTransitDate(d);
            },
            this, m_clock);
        m_layout->addWidget(m_daily);
    }
}

// Only the view that exists is told; the other kind gets the moment from m_transitDate when
// buildView creates it.
void RoyalTransitPage::setTransitDate(const ChartDateTime& date)
{
    m_transitDate = date;
    if (m_hourly)
        m_hourly->setDate(date);
    if (m_daily)
        m_daily->setDate(date);
}

// The mode must flip before buildView, which reads it to choose the view. The new view starts from
// m_transitDate, so the moment survives the switch.
void RoyalTransitPage::toggleViewMode()
{
    m_viewMode = m_viewMode == ViewMode::hourly ? ViewMode::daily : ViewMode::hourly;
    buildView();
    sendMessage(m_viewMode);
}

// The day view gets the moment through its own setTransitDate and then loses its selection. This
// branch does not write m_transitDate, which follows only when the view calls back.
void RoyalTransitPage::setCurrentTime()
{
    const ChartDateTime now = FrameSupport::nowAt(FrameSupport::currentRadix(), m_clock);
    if (m_daily) {
        m_daily->setTransitDate(now);
        m_daily->clearSelection();
    } else {
        setTransitDate(now);
    }
}

void RoyalTransitPage::chooseLifeEvent(const ChartDateTime& date)
{
    if (m_daily) {
        m_daily->setTransitDate(date);
        m_daily->clearSelection();
    } else {
        setTransitDate(date);
    }
}

QString RoyalTransitPage::exportTitle() const
{
    return Texts::pick(QStringLiteral("Király-tranzit"), QStringLiteral("Royal transit")) + QStringLiteral(" - ") +
           DateTimeExtension::YYMMDDHHmmss(m_transitDate);
}

// The day view produces its own bytes. For the hour view the result it already holds is exported,
// without a new computation; an empty result is used should neither view exist.
QByteArray RoyalTransitPage::exportBytes() const
{
    if (m_daily)
        return m_daily->exportBytes();
    return RoyalTransitExporter::exportToXLSX(m_hourly ? m_hourly->result() : RoyalTransitResult(), exportTitle());
}

void RoyalTransitPage::exportToFile()
{
    SaveExportedFile::save(this, [this] { return exportBytes(); }, SaveExportedFile::proposedName(exportTitle()));
}

void RoyalTransitPage::show()
{
    QPointer<RoyalTransitPage> self(this);
    // A zero timer runs on a later pass of the event loop, and with this page as its context Qt
    // drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        guarded(self, [&] {
            AstrogramController& wheel = AstrogramController::instance();
            QList<Planet> planets;
            // Both ends are included, so the enumerators from SUN to PLUTO have to stay
            // contiguous.
            for (int i = Planet::SUN; i <= Planet::PLUTO; ++i)
                planets << Planet(Planet::Value(i));
            // The wheel's state first, then its type and title: the wheel is built once.
            wheel.settings()->allowedPlanets = planets;
            wheel.reset(AstrogramType::royalTransit, wheel.synastryPaintMode(), FrameSupport::royalTransitTitle());
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
            // Sent without a payload: TransitsPage looks for a "silent" entry and does not
            // recompute on this one.
            Events::trigger(QStringLiteral("astrogram.changed"));
        });
    });
}

QList<FrameToolbarItem> RoyalTransitPage::buildToolbar()
{
    QPointer<RoyalTransitPage> self(this);
    QList<FrameToolbarItem> items;
    items << FrameToolbar::currentTime(FrameToolbar::call(this, &RoyalTransitPage::setCurrentTime));
    if (auto lifeEvents = LifeEventsDropdownButton::toolbarItem([self](const LifeEventPtr& event) {
            if (self && event)
                guarded(self, [&] { self->chooseLifeEvent(event->dateTime); });
        }))
        items << *lifeEvents;
    // The icon shows the view a click leads to, not the current one: the hour view offers dayView.
    items << FrameToolbarItem::button(Icons::icon(m_viewMode == ViewMode::hourly ? Icon::dayView : Icon::hourView),
                                      Texts::pick(QStringLiteral("Nézet módosítása"), QStringLiteral("Change view mode")),
                                      FrameToolbar::call(this, &RoyalTransitPage::toggleViewMode));
    items << FrameToolbarItem::divider();
    items << FrameToolbar::exportFile(FrameToolbar::call(this, &RoyalTransitPage::exportToFile));
    return items;
}

} // namespace orvelle
