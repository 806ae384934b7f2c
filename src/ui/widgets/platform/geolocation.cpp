/*
 * Reads the device's position through Qt Positioning and keeps the program's shared geolocation
 * service, made at first use. Answers come through callbacks: those on service and permission on a
 * later turn of the event loop, a position once the source reports. An access error while reading
 * is remembered and turns later permission answers into denied.
 */
#include "ui/widgets/platform/geolocation.h"

#include <QCoreApplication>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

namespace orvelle {

namespace {

// Owned by the application object, so it goes before the position plugins are unloaded.
QPointer<Geolocation>& slot()
{
    static QPointer<Geolocation> service;
    return service;
}

void install(std::unique_ptr<Geolocation> service)
{
    // The slot is a QPointer, so this also nulls it; deleting null does nothing.
    delete slot().data();
    slot() = service.release();
    if (slot())
        slot()->setParent(QCoreApplication::instance());
}

template <class F>
void later(QObject* context, F f)
{
    // Runs f after the caller has returned, and drops it if the context is destroyed first.
    QTimer::singleShot(0, context, std::move(f));
}

} // namespace

Geolocation& Geolocation::instance()
{
    if (!slot())
        install(PositioningGeolocation::createDefault());
    return *slot();
}

PositioningGeolocation::PositioningGeolocation(QGeoPositionInfoSource* source) : m_source(source)
{
    if (m_source)
        m_source->setParent(this);
}

std::unique_ptr<PositioningGeolocation> PositioningGeolocation::createDefault()
{
    return std::make_unique<PositioningGeolocation>(QGeoPositionInfoSource::createDefaultSource(nullptr));
}

void PositioningGeolocation::isLocationServiceEnabled(std::function<void(bool)> answer)
{
    // No source, or one without a positioning method, counts as disabled.
    const bool enabled = m_source && m_source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
    later(this, [answer, enabled] { answer(enabled); });
}

void PositioningGeolocation::checkPermission(std::function<void(LocationPermission)> answer)
{
    const LocationPermission permission = m_refused ? LocationPermission::denied : LocationPermission::whileInUse;
    later(this, [answer, permission] { answer(permission); });
}

void PositioningGeolocation::requestPermission(std::function<void(LocationPermission)> answer)
{
    // The desktop asks the user itself when the position is read; a refusal stays until then.
    checkPermission(std::move(answer));
}

void PositioningGeolocation::currentPosition(std::function<void(std::optional<QGeoCoordinate>)> answer)
{
    if (!m_source) {
        later(this, [answer] { answer(std::nullopt); });
        return;
    }
    // Shared by the copies of finish in both handlers, so whichever signal comes first gives the
    // single answer.
    auto done = std::make_shared<bool>(false);
    auto finish = [this, answer, done](std::optional<QGeoCoordinate> position) {
        if (*done)
            return;
        *done = true;
        disconnect(m_source, nullptr, this, nullptr);
        answer(position);
    };
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [finish](const QGeoPositionInfo& info) {
        finish(info.isValid() ? std::optional<QGeoCoordinate>(info.coordinate()) : std::nullopt);
    });
    // A timeout ends here too, without a position, but only an access error marks a refusal.
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this, finish](QGeoPositionInfoSource::Error error) {
        if (error == QGeoPositionInfoSource::AccessError)
            m_refused = true;
        finish(std::nullopt);
    });
    // Asked last, with both handlers connected, so that no early signal is missed.
    m_source->requestUpdate(kTimeoutMs);
}

} // namespace orvelle
