/*
 * Paints the two flag buttons and carries a press through to the language change. A click runs
 * setLanguage, which stores the code, saves the settings, has switchLanguage retranslate the
 * window, and then raises the event for other listeners. The buttons keep no selected state: the
 * ring is worked out from the language in use at each painting.
 */
#include "ui/widgets/controls/language_selector.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "storage/events.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/language_switch.h"
#include "ui/widgets/style/icons.h"
#include "core/text/texts.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/themes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvelle {

FlagButton::FlagButton(const QString& asset, const QString& code, QWidget* parent)
    : QAbstractButton(parent), m_asset(asset), m_code(code)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
    setFocusPolicy(Qt::NoFocus);
}

bool FlagButton::ringed() const
{
    return App::currentLanguageCode() == m_code;
}

void FlagButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3 wide pen is centred on the outline, so an inset of 1.5 keeps the whole ring inside the
    // widget: 40 leaves 37 for the ring and 31 for the flag.
    const QRectF outer = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QRectF inner = outer.adjusted(3, 3, -3, -3);
    const qreal dpr = devicePixelRatioF();
    const QPixmap flag = Icons::asset(m_asset, int(inner.height() * 1.5) + 2, dpr);
    QPainterPath circle;
    circle.addEllipse(inner);
    p.save();
    p.setClipPath(circle);
    // A pixmap's size counts device pixels; divided by the ratio it can be centred in the
    // painter's logical coordinates.
    const QSizeF size = QSizeF(flag.size()) / dpr;
    p.drawPixmap(QPointF(inner.center().x() - size.width() / 2, inner.center().y() - size.height() / 2), flag);
    // Ends the clip to the flag's circle, which would otherwise cut off the ring drawn outside it.
    p.restore();
    if (ringed()) {
        p.setPen(QPen(ThemeData::current().primaryColor, 3));
        p.drawEllipse(outer);
    }
}

LanguageSelector::LanguageSelector(QWidget* parent)
    : QWidget(parent), m_hu(new FlagButton(QStringLiteral("assets/icons/flag_hungarian.svg"), QStringLiteral("hu"), this)),
      m_en(new FlagButton(QStringLiteral("assets/icons/flag_english.svg"), QStringLiteral("en"), this))
{
    setObjectName(QStringLiteral("languageSelector"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch();
    m_hu->setToolTip(QStringLiteral("Magyar"));
    m_en->setToolTip(QStringLiteral("English"));
    for (FlagButton* b : {m_hu, m_en}) {
        row->addWidget(b);
        connect(b, &QAbstractButton::clicked, this, [this, b] { guarded(this, [&] { setLanguage(b->code()); }); });
    }
    row->addStretch();
}

void LanguageSelector::setLanguage(const QString& code)
{
    App::settings().languageCode = code;
    const bool saved = App::applySettings();
    // An empty stored code falls back to the language in use.
    const QString used = App::settings().languageCode.isEmpty() ? App::currentLanguageCode() : App::settings().languageCode;
    switchLanguage(this, QLocale(used));
    Events::trigger(QStringLiteral("settings.changed"));
    // A failed save doesn't stop the switch; told only now, the message comes in the new language.
    if (!saved)
        Toast::error(this, Texts::pick(QStringLiteral("A beállítások mentése nem sikerült"),
                                       QStringLiteral("The settings could not be saved")));
    // One button gains the ring and the other loses it, so both are repainted.
    m_hu->update();
    m_en->update();
}

} // namespace orvelle
