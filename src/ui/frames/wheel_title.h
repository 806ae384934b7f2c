#pragma once
// A wheel title a frame page puts up, kept in the UI's language: after a language switch, a wheel
// that still shows it in the other language shows it in the new one.
#include <QString>

class QWidget;

namespace orvelle {

// The title in both languages (the wheel shows it in capitals); it follows while the page lives.
void followWheelTitle(QWidget* page, const QString& hu, const QString& en);

} // namespace orvelle
