#pragma once
// The settings of one kind of directions (the routes "/directions/primary/settings" and
// "/directions/tertiary/settings"): the orb, applied on Enter and when the field is left, and
// the bodies that take part. After every change the field shows the stored orb again.
#include "ui/settings/settings_page_frame.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QPointer>

namespace orvelle {

class DirectionsSettings;

class DirectionsSettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    enum class Kind { primary, tertiary };
    explicit DirectionsSettingsPage(Kind kind, QWidget* parent = nullptr);

    // The pages of "/directions/primary/settings" and "/directions/tertiary/settings".
    static void registerPages();

    Kind kind() const { return m_kind; }
    TextFormFieldSelectAll* orbField() const { return m_orb; }

    // The shortest decimal text that reads back as the same number, "2.0" for a whole one, in
    // exponent form from 1e21 up and below 1e-6.
    static QString orbText(double orb);
    // The field's text as an orb ("," read as "."); none when it does not read.
    static std::optional<double> readOrb(QString text);

protected:
    QWidget* buildBody() override;
    void installDefaults(Settings& settings) override;
    void refresh() override;
    void restored() override;

private:
    DirectionsSettings& edited(Settings& settings) const;
    void applyOrb(const QString& text);

    Kind m_kind;
    QPointer<TextFormFieldSelectAll> m_orb;
};

} // namespace orvelle
