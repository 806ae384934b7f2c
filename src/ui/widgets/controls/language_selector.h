#pragma once
// Two round flag buttons, Hungarian and English; the one of the language in use is ringed in
// the theme's primary colour. Pressing one stores the language, switches the interface and
// raises "settings.changed".
#include <QAbstractButton>
#include <QWidget>

namespace orvelle {

class FlagButton : public QAbstractButton {
    Q_OBJECT
public:
    FlagButton(const QString& asset, const QString& code, QWidget* parent = nullptr);
    QString code() const { return m_code; }
    bool ringed() const;
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_asset;
    QString m_code;
};

class LanguageSelector : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSelector(QWidget* parent = nullptr);

    FlagButton* hungarian() const { return m_hu; }
    FlagButton* english() const { return m_en; }
    void setLanguage(const QString& code);

private:
    FlagButton* m_hu;
    FlagButton* m_en;
};

} // namespace orvelle
