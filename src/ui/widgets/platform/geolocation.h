#pragma once
// The device's position through Qt Positioning: whether a position source exists, whether the
// program may read it, and the current position.
#include <QGeoCoordinate>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QGeoPositionInfoSource;

namespace orvelle {

enum class LocationPermission { denied, deniedForever, whileInUse, always };

class Geolocation : public QObject {
    Q_OBJECT
public:
    // Answers come after the call returns.
    virtual void isLocationServiceEnabled(std::function<void(bool)> answer) = 0;
    virtual void checkPermission(std::function<void(LocationPermission)> answer) = 0;
    virtual void requestPermission(std::function<void(LocationPermission)> answer) = 0;
    // None when the position cannot be read.
    virtual void currentPosition(std::function<void(std::optional<QGeoCoordinate>)> answer) = 0;

    // The program's service over Qt's default position source, made at its first use. Widgets
    // that read the position take another service as a parameter.
    static Geolocation& instance();
};

// Over a QGeoPositionInfoSource. Qt 6.4 has no permission query: a source that has refused
// with an access error counts as denied, else the permission counts as given.
class PositioningGeolocation : public Geolocation {
    Q_OBJECT
public:
    // Takes the source; null: no position source on this desktop.
    explicit PositioningGeolocation(QGeoPositionInfoSource* source);
    // The desktop's default source, if any.
    static std::unique_ptr<PositioningGeolocation> createDefault();

    void isLocationServiceEnabled(std::function<void(bool)> answer) override;
    void checkPermission(std::function<void(LocationPermission)> answer) override;
    void requestPermission(std::function<void(LocationPermission)> answer) override;
    void currentPosition(std::function<void(std::optional<QGeoCoordinate>)> answer) override;

    static constexpr int kTimeoutMs = 15000;

private:
    QGeoPositionInfoSource* m_source;
    bool m_refused = false;
};

} // namespace orvelle
