// The sign-in screen in both languages.
#include "shots.h"

#include "ui/account/login_screen.h"
#include "ui_support.h"

#include <QVBoxLayout>

using namespace orvelle;

namespace {

// Both pictures come from one window and one screen, so the second shows a live language switch
// and not a newly built screen.
TEST(LoginScreen, InBothLanguages)
{
    test::quietUi();
    test::ensureKeyStorage();
    auto host = test::hostWindow(900, 700);
    auto* screen = new LoginScreen(host.get());
    host->setLayout(new QVBoxLayout);
    host->layout()->addWidget(screen);
    for (const QString& code : {QStringLiteral("hu"), QStringLiteral("en")}) {
        test::useLanguage(code);
        // sendEvent() delivers before it returns, so the screen has handled the change by
        // settle().
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(screen, &change);
        test::settle();
        EXPECT_TRUE(shots::save(host.get(), QStringLiteral("login_%1").arg(code)));
    }
}

} // namespace
