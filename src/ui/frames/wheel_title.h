#pragma once
// A wheel title a page puts up, kept in the UI's language: after a language switch, a wheel
// that still shows it in the other language shows it in the new one.
#include "core/enums.h"

#include <QString>

class QWidget;

namespace orvelle {

// The title in both languages, in capitals or as written; it follows while the page lives.
void followWheelTitle(QWidget* page, const QString& hu, const QString& en);

// A chart opened while the page shows is put on the wheel as a bare radix; once it is current,
// the page's own kind of wheel, with its title, goes back around it while the page lives.
void keepWheelKind(QWidget* page, AstrogramType type, const QString& hu, const QString& en);

} // namespace orvelle
