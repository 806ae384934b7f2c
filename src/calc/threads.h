#pragma once
// The thread model.
//
// The UI thread owns the program's state: the settings, the fixed-star selection, the open
// charts, the event bus. Every other thread computes with an engine context, a copy of the
// settings, the star selection and the ephemeris folder of the thread that started it, installed
// before its first computation; the engine reads them through App::settings, FixedStars::current
// and the ephemeris wrapper as on the UI thread. A thread never writes its copy back.
#include "core/fixed_stars.h"
#include "core/settings.h"

#include <QString>
#include <memory>
#include <optional>

namespace orvelle {

// What the engine computes with on a thread: its settings, its fixed-star selection and its
// ephemeris folder.
class EngineContext {
public:
    // A copy of the calling thread's context; a thread without settings gives a context without.
    // Cheap while nothing changed since the thread's last capture.
    static EngineContext capture();

    // Makes the copy the calling thread's context: its settings (none when the copy has none),
    // its star selection and its ephemeris folder. Nothing is replaced that already equals the
    // copy, so references the thread holds to its settings stay valid then.
    void install() const;

    const std::optional<Settings>& settings() const;
    const QList<FixedStarEntry>& fixedStars() const;
    const QString& ephemerisPath() const;

    struct State;

private:
    explicit EngineContext(std::shared_ptr<const State> state) : m_state(std::move(state)) {}
    std::shared_ptr<const State> m_state;
};

} // namespace orvelle
