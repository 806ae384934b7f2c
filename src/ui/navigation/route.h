#pragma once
// What a route is: a page on the navigator's stack, or a dialog over the window.
#include "ui/widgets/overlays/app_dialog.h"

#include <QString>
#include <any>
#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace orvelle {

// Named arguments of a route ("horoscope", "lifeEvent", "initialValue", ...).
using RouteArguments = std::map<QString, std::any>;

struct RouteSettings {
    QString name;
    RouteArguments arguments;

    // The argument of a name as T, or none when it is absent or of another type.
    template <class T>
    std::optional<T> argument(const QString& key) const
    {
        const auto it = arguments.find(key);
        if (it == arguments.end())
            return std::nullopt;
        if (const T* value = std::any_cast<T>(&it->second))
            return *value;
        return std::nullopt;
    }
};

// The largest box a route's content may take, for a window of the given size.
using BoxConstraints = std::function<QSize(const QSize& window)>;

struct Route {
    enum class Kind { page, dialog };
    Kind kind = Kind::page;
    RouteSettings settings;
    // Builds the content when the route is shown.
    std::function<QWidget*()> builder;
    // Pages: on the canvas surface (the responsive routes) or bare (the plain page routes);
    // slid in when animations are on.
    bool surface = false;
    bool slide = true;
    // Dialogs: how the dialog shows.
    AppDialogOptions dialog;
};

} // namespace orvelle
