/*
 * Keeps a card hidden until an installer is ready, and moves the update service along on the way
 * there. The constructor builds the card, connects it to statusChanged and then hands the present
 * status to follow(), which chooses between hiding, starting the download and showing. The buttons
 * call into the service, and the status that results comes back through follow(). The service is
 * held by plain pointer, so it must outlive the card's use of it.
 */
#include "ui/window/update_notification.h"

#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {
// Plain text keeps Qt from reading markup in a version string that came from the server. Word wrap
// makes a label's height depend on its width, which is why place() asks for heightForWidth().
QLabel* line(const QString& text, QWidget* parent, const QString& objectName = {})
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!objectName.isEmpty())
        l->setObjectName(objectName);
    return l;
}
} // namespace

UpdateNotification::UpdateNotification(UpdateService* service, QWidget* parent) : QFrame(parent), m_service(service)
{
    setObjectName(QStringLiteral("updateNotification"));
    setAttribute(Qt::WA_StyledBackground);
    setMaximumWidth(kMaxWidth);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(line(QStringLiteral("Frissítés elérhető"), this, QStringLiteral("updateTitle")));
    column->addWidget(line(QStringLiteral("Frissítsen most, hogy megkaphassa a legújabb funkciókat és javításokat."), this));
    m_current = line(QString(), this);
    m_latest = line(QString(), this);
    column->addWidget(m_current);
    column->addWidget(m_latest);
    // Adds 7 to the layout's own spacing of 8, which leaves 15 pixels above the buttons.
    column->addSpacing(15 - 8);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_later = new QPushButton(QStringLiteral("Később"), this);
    setButtonKind(m_later, DialogButtonKind::text);
    m_install = new QPushButton(QStringLiteral("Telepítés most"), this);
    setButtonKind(m_install, DialogButtonKind::raised);
    m_install->setIcon(Icons::icon(Icon::install, QColor(Qt::white)));
    buttons->addWidget(m_later);
    buttons->addWidget(m_install);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(m_later, &QPushButton::clicked, this, [this] { guarded(this, [&] { m_service->dismiss(); }); });
    connect(m_install, &QPushButton::clicked, this, [this] { guarded(this, [&] { m_service->startUpdate(); }); });
    connect(service, &UpdateService::statusChanged, this, [this](UpdateStatus s) { guarded(this, [&] { follow(s); }); });
    hide();
    // The signal reports changes alone, so a status reached before this card existed is picked up
    // here.
    follow(service->status());
}

void UpdateNotification::follow(UpdateStatus status)
{
    switch (status) {
    case UpdateStatus::available:
    case UpdateStatus::availableWithChangeLog:
        hide();
        // Re-enters follow(): the service signals downloading or error before this call returns.
        m_service->startUpdate(); // the download starts without a question
        return;
    case UpdateStatus::readyToInstall:
        m_current->setText(QStringLiteral("Jelenlegi: ") + m_service->currentVersion());
        m_latest->setText(QStringLiteral("Új verzió: ") + m_service->latestVersion());
        place();
        show();
        raise();
        return;
    default:
        hide();
        return;
    }
}

void UpdateNotification::place()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    // A parent 300 wide gives 280, one 400 wide the full 350. A parent narrower than both insets
    // gives 0 instead of a negative width.
    const int w = std::min(kMaxWidth, std::max(0, p->width() - 2 * kInset));
    const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
    setGeometry(p->width() - kInset - w, p->height() - kInset - h, w, h);
}

} // namespace orvelle
