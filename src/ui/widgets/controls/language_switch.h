#pragma once
// Switching the interface language: the texts, the default locale and the setting change at
// once, then the window holding the widget that asked receives a LanguageSwitchEvent and
// retranslates. A dialog passes the event on to the window it covers.
#include <QEvent>
#include <QLocale>

class QWidget;

namespace orvelle {

class LanguageSwitchEvent : public QEvent {
public:
    explicit LanguageSwitchEvent(QLocale locale) : QEvent(type()), m_locale(std::move(locale)) {}
    static QEvent::Type type();
    const QLocale& locale() const { return m_locale; }

private:
    QLocale m_locale;
};

void switchLanguage(QWidget* context, const QLocale& locale);

} // namespace orvelle
