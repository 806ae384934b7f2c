#pragma once
// Failures of the importers. A format error carries a Hungarian message for the user; its text
// form is "FormatException: " and the message, and problem lines show it without that prefix.
#include "core/errors.h"

#include <exception>

namespace orvelle {

class FormatError : public Error {
public:
    explicit FormatError(const QString& message) : Error(message) {}
};

[[noreturn]] inline void failFormat(const QString& message)
{
    throw FormatError(message);
}

// The importers' own messages are written in the source as UTF-8.
[[noreturn]] inline void failFormat(const char* message)
{
    throw FormatError(QString::fromUtf8(message));
}

// The text form of a failure: "FormatException: " + message for a format error, the message of
// any other.
QString importErrorText(const std::exception& failure);

// The text form with its first "FormatException: " removed.
QString shortImportError(const std::exception& failure);
QString shortImportError(const QString& textForm);

} // namespace orvelle
