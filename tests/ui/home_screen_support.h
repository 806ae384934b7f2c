#pragma once
// The home screen as the tests build it: the composition root's way, with a main page of the
// tests' own that shows only the current chart's wheel (no tabs, no frames).
#include "ui/views/astrogram_page.h"
#include "ui/window/home_screen.h"
#include "wheel/astrogram_controller.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace orvelle::test {

// The wheel page of the current chart under the band the main page's tab bar takes, with the
// wheel's title in that band.
inline MainPageSlot wheelMainPage(QWidget* parent, const MainPageContext& context)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("wheelMainPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto flags = std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{false, true, false});
    auto* wheel = new AstrogramPage(flags, &AstrogramController::instance(), page);
    wheel->setOnStepper(context.onStepper);
    layout->addWidget(wheel);
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("wheelTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<QLabel> t(title);
    QPointer<QWidget> p(page);
    auto place = [t, p] {
        if (!t || !p)
            return;
        t->setText(AstrogramController::instance().title());
        t->adjustSize();
        t->setGeometry((p->width() - t->width() - 40) / 2, 10, t->width() + 40, 36);
        t->raise();
    };
    QObject::connect(&AstrogramController::instance(), &AstrogramController::changed, title, place);
    QObject::connect(&AstrogramController::instance(), &AstrogramController::transformChanged, title, place);
    return {page, [wheel, place, shown = context.isStepperBannerShown] {
                wheel->setStepperBannerShown(shown && shown()); // rebuilds the page
                place();
            }};
}

// The services with the wheel-only main page where they name none.
inline HomeScreenServices withWheelPage(HomeScreenServices services = {})
{
    if (!services.mainPage)
        services.mainPage = &wheelMainPage;
    return services;
}

} // namespace orvelle::test
