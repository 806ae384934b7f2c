#pragma once
#include <QString>
#include <stdexcept>

namespace orvelle {

// Every failure the program reports carries the message the user or the log sees.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace orvelle
