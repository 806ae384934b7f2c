#pragma once
// The rules settings ("/rules"): when two bodies count as conjunct, and whether a direction may
// connect through a conjunction in the primary correction.
#include "ui/settings/settings_page_frame.h"

namespace orvelle {

class RulesSettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit RulesSettingsPage(QWidget* parent = nullptr);

protected:
    QWidget* buildBody() override;
    void installDefaults(Settings& settings) override;
};

} // namespace orvelle
