#pragma once
// The display settings ("/display"): the theme and animations, and every switch of what the
// wheel and its tables show. Each control writes one field and raises "settings.changed"; the
// theme is the one exception (it is the window's, not the chart's).
#include "core/settings/settings.h"
#include "ui/settings/settings_page_frame.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

class QGridLayout;
class QLabel;

namespace orvelle {

class AppDialog;

// A switch row: the title, then the switch; a click on the row or the switch flips it.
class ToggleTile : public QFrame {
    Q_OBJECT
public:
    ToggleTile(const QString& title, bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    SettingsSwitch* toggle() const { return m_switch; }
    QString title() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_title;
    SettingsSwitch* m_switch;
    std::function<void(bool)> m_onChanged;
};

// A choice row: the title and a drop-down, each half of the row.
class DropdownTile : public QFrame {
    Q_OBJECT
public:
    struct Entry {
        QVariant value;
        QString label;
        bool glyph = false; // drawn in the chart glyph font
    };
    DropdownTile(const QString& title, const QVariant& value, const QList<Entry>& entries,
                 std::function<void(const QVariant&)> onChanged, QWidget* parent = nullptr);
    QComboBox* comboBox() const { return m_combo; }

private:
    void fontForCurrent();

    QComboBox* m_combo;
    QList<Entry> m_entries;
};

// The signs, positions and others cards: two columns from 650 of width, else one.
class DisplayLowerCards : public QWidget {
    Q_OBJECT
public:
    DisplayLowerCards(QWidget* signs, QWidget* positions, QWidget* others, QWidget* parent = nullptr);
    bool isTwoColumns() const { return m_twoColumns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool twoColumns);

    QWidget* m_signs;
    QWidget* m_positions;
    QWidget* m_others;
    QGridLayout* m_grid;
    bool m_twoColumns = false;
    bool m_arranged = false;
};

class DisplaySettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit DisplaySettingsPage(QWidget* parent = nullptr);

    // The theme chooser; a choice stores the mode and switches the window, with no event.
    AppDialog* showThemeDialog();
    // The "Mode" label for a theme mode.
    static QString themeLabel(ThemeMode mode);

protected:
    QWidget* buildBody() override;
    void installDefaults(Settings& settings) override;
    void restored() override;

private:
    QWidget* buildAppearanceSection();
    QWidget* buildPlanetsSection();
    QWidget* buildAspectsSection();
    QWidget* buildAxesAndHousesSection();
    QWidget* buildZodiacsSection();
    QWidget* buildPositionsSection();
    QWidget* buildOthersSection();
    ToggleTile* toggle(const QString& key, const QString& title, bool Settings::*field);
    void setThemeMode(ThemeMode mode);
};

} // namespace orvelle
