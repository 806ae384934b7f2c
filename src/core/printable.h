#pragma once
// Numbers in texts: a value that is not a number, or too large for any reading (a damaged
// value), is shown as a placeholder instead of digits.
#include <QString>

namespace orvelle::DoubleExtension {

// "—", what a text shows in place of such a value.
QString placeholder();
// Whether a value prints as digits: finite and within what a 64-bit integer holds.
bool printable(double x);

} // namespace orvelle::DoubleExtension
