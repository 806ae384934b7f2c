/*
 * Wraps the life-event editor in a dialog and writes its result into a chart. The constructor
 * settles the chart, fills the page and then prints the working list as a baseline; hasTypedWork
 * compares a fresh print with it. OK and saveTypedWork share accept, which asks the page first and
 * leaves the dialog open if the page refuses. A duplicate keeps OK disabled through the page's
 * conflictChanged signal.
 */
#include "ui/editing/life_events_dialog.h"

#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/editing/life_events_page.h"
#include "ui/navigation/app_router.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/astrogram_controller.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// The editor's working list, events without a full date too: a typed name is work.
QByteArray workingListPrint(const LifeEventsPage& page)
{
    Json events = Json::array();
    for (const Json& event : page.lifeEvents())
        events.push_back(event);
    return QByteArray::fromStdString(events.dump());
}

} // namespace

void LifeEventsDialog::registerPage()
{
    // No chart is passed, so the constructor picks the one in use; a route without arguments opens
    // the editor with no initial event.
    AppRouter::registerPage(QStringLiteral("LifeEventsDialog"), [](const RouteSettings& s) -> QWidget* {
        return new LifeEventsDialog(s.argument<LifeEventPtr>(QStringLiteral("initialValue")).value_or(nullptr),
                                    s.argument<bool>(QStringLiteral("isNew")).value_or(false));
    });
}

LifeEventsDialog::LifeEventsDialog(const LifeEventPtr& initialLifeEvent, bool isNew, RadixHoroscopePtr chart,
                                   QWidget* parent)
    : AbstractDialog(parent), m_chart(std::move(chart))
{
    setObjectName(QStringLiteral("lifeEventsDialog"));
    // The chart the wheel leads with, as the save action takes it.
    if (!m_chart)
        m_chart = RadixHoroscope::inUse(HoroscopeManager::current(), AstrogramController::instance().synastryPaintMode());
    // The methods below use m_chart without asking, so a dialog without a chart is not built.
    if (!m_chart)
        throw Error(QStringLiteral("No open chart for the life events"));

    setFrame(QMargins(0, 0, 0, 12), QMargins(16, 0, 16, 0), -1, -1);
    m_page = new LifeEventsPage(m_chart->lifeEvents, initialLifeEvent, m_chart->location, isNew, {}, {}, this);
    m_page->setCalendar(m_chart->calendarType);
    m_page->setMaximumSize(1024, 800);
    setContent(m_page);
    m_cancel = addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), [this] { closeWith({}); });
    m_ok = addButton(QStringLiteral("OK"), [this] { accept(); }, DialogButtonKind::raised);
    m_ok->setObjectName(QStringLiteral("okButton"));
    // The chart database takes no two events with the same analogies and second: OK waits.
    m_ok->setEnabled(m_page->duplicateMessage().isEmpty());
    connect(m_page, &LifeEventsPage::conflictChanged, this,
            [this](const QString& message) { m_ok->setEnabled(message.isEmpty()); });
    // Taken after setCalendar, which can move dates within the list, and after the page has added
    // its blank event; neither counts as typed work.
    m_baseline = workingListPrint(*m_page);
}

void LifeEventsDialog::accept()
{
    if (!m_page->checkBeforeSave())
        return; // the page says which event still needs its date
    const QList<LifeEventPtr> events = m_page->getLifeEvents();
    const HoroscopePtr previous = HoroscopeManager::current();
    closeWith(true);
    m_chart->lifeEvents = events;
    m_chart->isModified = true;
    HoroscopeManager::switchTo(previous ? previous : m_chart, previous);
}

} // namespace orvelle

namespace orvelle {

bool LifeEventsDialog::hasTypedWork() const
{
    return workingListPrint(*m_page) != m_baseline;
}

QString LifeEventsDialog::typedWorkName() const
{
    return m_chart->name();
}

QString LifeEventsDialog::typedWorkProblem() const
{
    // Wider than what disables OK: missing dates and places typed but not chosen count here too.
    return m_page->conflictMessage();
}

void LifeEventsDialog::saveTypedWork(std::function<void(bool saved)> done)
{
    if (!m_page->conflictMessage().isEmpty()) {
        done(false);
        return;
    }
    accept();
    // accept reports nothing itself; a dialog still open means that the page refused.
    done(isClosed());
}

} // namespace orvelle
