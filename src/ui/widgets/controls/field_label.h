#pragma once
// A field with its label above it: the labelled form fields of the program.
#include <QString>

class QLabel;
class QWidget;

namespace orvelle {

// A new box holding the label text over the field; the label is the box's "fieldLabel" child.
QWidget* withLabel(const QString& label, QWidget* field, QWidget* parent = nullptr);

} // namespace orvelle
