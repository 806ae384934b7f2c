/*
 * Puts a LifeEventsPage into a dialog with Cancel and OK, to edit the life events of one chart.
 * The page starts from the chart's events and reports conflicts, and OK is enabled only while
 * there is none. accept() stores the page's list in the chart, marks it modified and has
 * HoroscopeManager switch, while Cancel just closes.
 */
#include "ui/settings/dialogs/life_events_dialog.h"

#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/editing/life_events_page.h"
#include "ui/settings/dialogs/edit_horoscope_dialog.h"
#include "ui/widgets/abstract_dialog.h"
#include "ui/widgets/guarded.h"
#include "wheel/astrogram_controller.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelle {

LifeEventsDialog::LifeEventsDialog(const LifeEventPtr& initialLifeEvent, bool isNew, RadixHoroscopePtr chart,
                                   QWidget* parent)
    : QWidget(parent), m_chart(std::move(chart))
{
    setObjectName(QStringLiteral("lifeEventsDialog"));
    // The chart the wheel leads with, as the save action takes it.
    if (!m_chart)
        m_chart = RadixHoroscope::inUse(HoroscopeManager::current(), AstrogramController::instance().synastryPaintMode());
    // Past this check m_chart is set, so the rest of the class uses it without testing.
    if (!m_chart)
        throw Error(QStringLiteral("No open chart for the life events"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    m_page = new LifeEventsPage(m_chart->lifeEvents, initialLifeEvent, m_chart->location, isNew, {}, {}, this);
    m_page->setMaximumSize(1024, 800);
    column->addWidget(m_page, 1);
    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(16, 0, 16, 0);
    actions->addStretch(1);
    m_cancel = new QPushButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), this);
    setButtonKind(m_cancel, DialogButtonKind::text);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    setButtonKind(m_ok, DialogButtonKind::raised);
    actions->addWidget(m_cancel);
    actions->addWidget(m_ok);
    column->addLayout(actions);
    // The chart database takes no two events with the same analogies and second: OK waits.
    m_ok->setEnabled(m_page->conflictMessage().isEmpty());
    // The signal covers changes from now on; the state at opening was read just above.
    connect(m_page, &LifeEventsPage::conflictChanged, this,
            [this](const QString& message) { m_ok->setEnabled(message.isEmpty()); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { guarded(this, [this] { closeDialogOf(this); }); });
    connect(m_ok, &QPushButton::clicked, this, [this] { guarded(this, [this] { accept(); }); });
}

void LifeEventsDialog::accept()
{
    // Read out before the dialog closes, because the page is a child of it.
    const QList<LifeEventPtr> events = m_page->getLifeEvents();
    const HoroscopePtr previous = HoroscopeManager::current();
    closeDialogOf(this, true);
    m_chart->lifeEvents = events;
    m_chart->isModified = true;
    // An open chart stays the current one even if the edited chart is another; with none open, the
    // edited chart becomes current.
    HoroscopeManager::switchTo(previous ? previous : m_chart, previous);
}

} // namespace orvelle
