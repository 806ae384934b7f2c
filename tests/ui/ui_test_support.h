#pragma once
// Shared set-up of the widget tests: a shown, active top-level window and the texts.
#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"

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

namespace orvelle::test {

// Types text of any letters (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace orvelle::test
