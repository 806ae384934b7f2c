#pragma once
// Shared set-up of the widget tests: a shown, active top-level window and the texts.
#include "core/app.h"
#include "core/settings.h"
#include "core/texts.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace orvelle::test {

inline void useLanguage(const char* code)
{
    App::setCurrentLanguageCode(QLatin1String(code));
    Texts::init();
}

// Settings with animations off, so no timer decides an outcome.
inline void useDefaultSettings()
{
    Settings settings;
    settings.animationsEnabled = false;
    App::setSettings(settings);
}

// Shows the window and makes it the active one, so focus and key events reach it.
inline bool showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace orvelle::test
