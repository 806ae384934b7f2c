#include "calc/threads.h"

#include "calc/ephemeris.h"
#include "core/app.h"
#include "core/settings.h"

namespace orvelle {

struct EngineContext::State {
    std::optional<Settings> settings;
    QList<FixedStarEntry> fixedStars;
    QString ephemerisPath;
    quint64 starRevision = 0; // of the capturing thread
};

namespace {

// The last capture of this thread, reused while the thread's context is unchanged.
thread_local std::shared_ptr<const EngineContext::State> t_captured;

// What install put in place on this thread, to tell a repeated install from a new one.
struct Installed {
    std::shared_ptr<const EngineContext::State> state;
    const Settings* settings = nullptr;
    quint64 starRevision = 0;
};
thread_local Installed t_installed;

bool sameSettings(const std::optional<Settings>& copy)
{
    if (!copy)
        return !App::hasSettings();
    return App::hasSettings() && App::settings() == *copy;
}

} // namespace

EngineContext EngineContext::capture()
{
    const QString path = eph::threadDataPath();
    const quint64 revision = FixedStars::revision();
    if (t_captured && t_captured->starRevision == revision && t_captured->ephemerisPath == path
        && sameSettings(t_captured->settings))
        return EngineContext(t_captured);
    auto state = std::make_shared<State>();
    if (App::hasSettings())
        state->settings = App::settings();
    state->fixedStars = FixedStars::current();
    state->ephemerisPath = path;
    state->starRevision = revision;
    t_captured = state;
    return EngineContext(std::move(state));
}

void EngineContext::install() const
{
    const State& s = *m_state;
    const Settings* own = App::hasSettings() ? &App::settings() : nullptr;
    if (t_installed.state == m_state && t_installed.settings == own && t_installed.starRevision == FixedStars::revision()) {
        eph::initThread(s.ephemerisPath);
        return;
    }
    if (!sameSettings(s.settings)) {
        if (s.settings)
            App::setSettings(*s.settings);
        else
            App::clearSettings();
    }
    if (FixedStars::current() != s.fixedStars)
        FixedStars::setCurrent(s.fixedStars);
    eph::initThread(s.ephemerisPath);
    t_installed = {m_state, App::hasSettings() ? &App::settings() : nullptr, FixedStars::revision()};
}

const std::optional<Settings>& EngineContext::settings() const
{
    return m_state->settings;
}

const QList<FixedStarEntry>& EngineContext::fixedStars() const
{
    return m_state->fixedStars;
}

const QString& EngineContext::ephemerisPath() const
{
    return m_state->ephemerisPath;
}

} // namespace orvelle
