#pragma once
// Diagnostic lines: one logging category per layer, so a user or a test turns a layer's lines on or
// off with QLoggingCategory rules, for example QT_LOGGING_RULES="orvelle.storage.info=false".
// Lines at info and above show by default. Lines that name a person's charts, life events or tags are
// debug lines, off unless a rule such as "orvelle.*.debug=true" turns them on.
//
//     qCInfo(lcStorage).noquote() << QStringLiteral("DB init");
#include <QLoggingCategory>

namespace orvelle {

Q_DECLARE_LOGGING_CATEGORY(lcCore)    // "orvelle.core"
Q_DECLARE_LOGGING_CATEGORY(lcCalc)    // "orvelle.calc"
Q_DECLARE_LOGGING_CATEGORY(lcStorage) // "orvelle.storage"
Q_DECLARE_LOGGING_CATEGORY(lcWheel)   // "orvelle.wheel"
Q_DECLARE_LOGGING_CATEGORY(lcUi)      // "orvelle.ui"
Q_DECLARE_LOGGING_CATEGORY(lcIo)      // "orvelle.io"
Q_DECLARE_LOGGING_CATEGORY(lcOnline)  // "orvelle.online"

} // namespace orvelle
