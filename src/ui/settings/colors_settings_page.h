#pragma once
// The colour settings ("/colors"): the colours of the planets, aspects, elements, dignities
// and fixed stars, and whether the tables use them too.
#include "ui/settings/settings_page_frame.h"

namespace orvelle {

class ColorsSettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit ColorsSettingsPage(QWidget* parent = nullptr);

protected:
    QWidget* buildBody() override;
    void installDefaults(Settings& settings) override;
};

} // namespace orvelle
