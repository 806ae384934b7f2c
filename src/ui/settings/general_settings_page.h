#pragma once
// The general settings ("/general"): the interface language and the default place of new
// charts. No Restore here.
#include "ui/settings/settings_page_frame.h"
#include "ui/widgets/controls/language_selector.h"
#include "ui/widgets/places/location_select.h"

#include <QPointer>

class QLabel;

namespace orvelle {

class AppDialog;

class GeneralSettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit GeneralSettingsPage(QWidget* parent = nullptr);

    LanguageSelector* languageSelector() const { return m_language; }
    QWidget* locationRow() const { return m_locationRow; }
    QLabel* placeLabel() const { return m_place; }
    QLabel* coordinatesLabel() const { return m_coordinates; }

    // Opens the place dialog over the window; only its OK changes the default place.
    AppDialog* selectLocation();
    // The editor of the open place dialog, or null.
    LocationSelect* locationEditor() const { return m_editor; }

protected:
    QWidget* buildBody() override;

private:
    QPointer<LanguageSelector> m_language;
    QPointer<QWidget> m_locationRow;
    QPointer<QLabel> m_place;
    QPointer<QLabel> m_coordinates;
    QPointer<LocationSelect> m_editor;
};

} // namespace orvelle
