#include "core/log.h"

namespace orvelle {

// Debug lines are off unless a rule turns them on.
Q_LOGGING_CATEGORY(lcCore, "orvelle.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCalc, "orvelle.calc", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "orvelle.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWheel, "orvelle.wheel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "orvelle.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcIo, "orvelle.io", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOnline, "orvelle.online", QtInfoMsg)

} // namespace orvelle
