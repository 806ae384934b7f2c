#include "ui/frames/wheel_title.h"

#include "core/text/texts.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/astrogram_controller.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace orvelle {

namespace {

// Watches its page for the language switch.
class WheelTitleFollower : public QObject {
public:
    WheelTitleFollower(QWidget* page, QString hu, QString en) : QObject(page), m_page(page), m_hu(std::move(hu)), m_en(std::move(en))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_page && event->type() == QEvent::LanguageChange)
            guarded(m_page, [&] { retitle(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void retitle()
    {
        AstrogramController& wheel = AstrogramController::instance();
        const QString shown = wheel.title();
        // A title put up as written (the pair's) stays as written; the frames' are in capitals.
        const bool capitals = shown == m_hu.toUpper() || shown == m_en.toUpper();
        if (!capitals && shown != m_hu && shown != m_en)
            return;
        const QString now = capitals ? Texts::pick(m_hu, m_en).toUpper() : Texts::pick(m_hu, m_en);
        if (shown == now)
            return;
        wheel.setTitle(now);
        Events::trigger(QStringLiteral("astrogram.changed"));
    }

    QWidget* m_page;
    QString m_hu;
    QString m_en;
};

// Puts the page's kind of wheel back after a chart has been opened over it.
class WheelKindKeeper : public QObject {
public:
    WheelKindKeeper(QWidget* page, AstrogramType type, QString hu, QString en)
        : QObject(page), m_type(type), m_hu(std::move(hu)), m_en(std::move(en))
    {
        QPointer<QWidget> guard(page);
        m_onEvent = Events::on([this, guard](const Event& e) {
            if (guard && e.name == QStringLiteral("horoscope.switched"))
                guarded(guard, [&] { restore(); });
        });
    }

private:
    void restore()
    {
        // A pair closes the frame, whose page goes only a turn later: the pair keeps its own wheel.
        if (!std::dynamic_pointer_cast<RadixHoroscope>(HoroscopeManager::current()))
            return;
        AstrogramController& wheel = AstrogramController::instance();
        if (wheel.type() == m_type)
            return;
        wheel.reset(m_type, wheel.synastryPaintMode(), Texts::pick(m_hu, m_en).toUpper());
        Events::trigger(QStringLiteral("astrogram.changed"));
    }

    AstrogramType m_type;
    QString m_hu;
    QString m_en;
    ScopedSubscription m_onEvent;
};

} // namespace

void keepWheelKind(QWidget* page, AstrogramType type, const QString& hu, const QString& en)
{
    new WheelKindKeeper(page, type, hu, en);
}

void followWheelTitle(QWidget* page, const QString& hu, const QString& en)
{
    new WheelTitleFollower(page, hu, en);
}

} // namespace orvelle
