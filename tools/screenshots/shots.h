#pragma once
// What the scenes of the screenshot tool share: the folder the pictures go to and writing one.
#include <QString>

class QWidget;

namespace orvelle::shots {

// The folder named on the command line (created when missing).
QString folder();
// Writes the widget's picture as folder/name.png; false, with a line on stderr, when it fails.
bool save(QWidget* widget, const QString& name);

} // namespace orvelle::shots
