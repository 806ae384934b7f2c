#include "ui/frames/wheel_title.h"

#include "core/text/texts.h"
#include "storage/events.h"
#include "ui/widgets/guarded.h"
#include "wheel/astrogram_controller.h"

#include <QEvent>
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
        const QString now = Texts::pick(m_hu, m_en).toUpper();
        if (shown == now || (shown != m_hu.toUpper() && shown != m_en.toUpper()))
            return;
        wheel.setTitle(now);
        Events::trigger(QStringLiteral("astrogram.changed"));
    }

    QWidget* m_page;
    QString m_hu;
    QString m_en;
};

} // namespace

void followWheelTitle(QWidget* page, const QString& hu, const QString& en)
{
    new WheelTitleFollower(page, hu, en);
}

} // namespace orvelle
