#pragma once
#include <optional>
// The orb settings ("/orbis"): the orb of every point for every aspect, the fixed-star orb and
// the cusp orbs. Each keystroke stores, saves and announces; the field keeps the text as typed.
#include "core/enums.h"
#include "ui/settings/settings_page_frame.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QHash>
#include <QPointer>

namespace orvelle {



class OrbisSettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit OrbisSettingsPage(QWidget* parent = nullptr);

    // The nine aspects of the header, conjunction to opposition.
    static QList<Aspect> aspects();
    // An orb text as degrees: 0 for an empty text; none beyond the orb range (SettingRange::orb).
    static std::optional<qint64> orbOf(const QString& text);

    TextFormFieldSelectAll* cell(const QString& row, Aspect aspect) const;
    TextFormFieldSelectAll* fixedStarsField() const { return m_fixedStars; }
    TextFormFieldSelectAll* angularField() const { return m_angular; }
    TextFormFieldSelectAll* intermediateField() const { return m_intermediate; }

protected:
    QWidget* buildBody() override;
    void installDefaults(Settings& settings) override;
    void restored() override;
    void refresh() override {}

private:
    void showStored();
    // Stores the typed orb, or refuses it: the field and the setting go back to the value the
    // field showed before the edit (stored: the setting's text now).
    void takeOrb(QLineEdit* field, const QString& text, const QString& stored,
                 const std::function<void(Settings&, double)>& store);

    QHash<QString, QPointer<TextFormFieldSelectAll>> m_cells; // row key + aspect letter
    QPointer<TextFormFieldSelectAll> m_fixedStars;
    QPointer<TextFormFieldSelectAll> m_angular;
    QPointer<TextFormFieldSelectAll> m_intermediate;
};

} // namespace orvelle
