#pragma once
// The life-events dialog of the routes "/lifeevents", "/lifeevents/edit" and "/lifeevents/new":
// the life-event editor on the events of the radix chart in use. OK replaces the chart's
// events with the editor's result, marks the chart modified and switches to it again.
#include "storage/horoscope.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/typed_work.h"

#include <QByteArray>

class QPushButton;

namespace orvelle {

class LifeEventsPage;

class LifeEventsDialog : public AbstractDialog, public TypedWork {
    Q_OBJECT
public:
    // The chart defaults to the radix chart in use (RadixHoroscope::inUse of the current one).
    LifeEventsDialog(const LifeEventPtr& initialLifeEvent, bool isNew, RadixHoroscopePtr chart = nullptr,
                     QWidget* parent = nullptr);

    // The page of the "/lifeevents" routes, from their "initialValue" and "isNew" arguments.
    static void registerPage();

    LifeEventsPage* page() const { return m_page; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    RadixHoroscopePtr chart() const { return m_chart; }

    // The edited events, for the window's close: named by the chart, taken as OK takes them.
    bool hasTypedWork() const override;
    QString typedWorkName() const override;
    QString typedWorkProblem() const override;
    void saveTypedWork(std::function<void(bool saved)> done) override;

private:
    void accept();

    RadixHoroscopePtr m_chart;
    LifeEventsPage* m_page = nullptr;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QByteArray m_baseline;
};

} // namespace orvelle
