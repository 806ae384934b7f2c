#pragma once
// The root view's rebuild reaching the pages: after the settings changed, every shown widget
// of the window and of its dialogs receives a RootRebuildEvent and is repainted. A page that
// draws from the settings (the wheel, a table) builds itself again on it.
#include <QEvent>

namespace orvelle {

class RootRebuildEvent : public QEvent {
public:
    RootRebuildEvent() : QEvent(type()) {}
    static QEvent::Type type();
};

} // namespace orvelle
