#pragma once
// What a page says when the engine could not compute: a sentence in the UI's language. The
// engine's own words (in English, with the data files' absolute paths) go to the log only.
#include <QString>

namespace orvelle::EngineFailure {

// Whether the engine's message tells of a moment beyond the ephemeris data files.
bool beyondEphemeris(const QString& engineMessage);
// The sentence for the user.
QString text(const QString& engineMessage);
// Logs the engine's message under what was being computed and answers the sentence for the user.
QString report(const QString& what, const QString& engineMessage);

} // namespace orvelle::EngineFailure
