#pragma once
#include <optional>
// The score settings ("/scores"): the two scores of the ascendant, the midheaven and every
// planet. Each keystroke stores, saves and announces; the field keeps the text as typed.
#include "ui/settings/settings_page_frame.h"

#include <QHash>
#include <QPointer>
#include <array>

namespace orvelle {

class TextFormFieldSelectAll;

class ScoresSettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit ScoresSettingsPage(QWidget* parent = nullptr);

    // The points in page order: "n", "o", then "A".."L".
    static QStringList points();
    // The field of a point's first (0) or second (1) score.
    TextFormFieldSelectAll* field(const QString& point, int which) const;
    // The text of a score field as a score: 0 for an empty text; none beyond the score range
    // (SettingRange::score).
    static std::optional<int> scoreOf(const QString& text);

protected:
    QWidget* buildBody() override;
    void installDefaults(Settings& settings) override;
    void restored() override;
    void refresh() override {}

private:
    QHash<QString, std::array<QPointer<TextFormFieldSelectAll>, 2>> m_fields;
};

} // namespace orvelle
