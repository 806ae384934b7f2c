#pragma once
// What every settings page shares: the header (back, title, Restore), a body rebuilt from the
// live settings, and the two ways a page writes them: apply-and-notify and restore.
#include "core/text/texts.h"

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvelle {

class ElidedLabel;
class Settings;

// Changes the live settings, saves them whole and raises "settings.changed" once. When the
// store refused the text, an error toast says so: the change holds for this run only.
// Returns whether the store took it.
bool applyAndNotify(QWidget* context, const std::function<void(Settings&)>& change);

// The numbers a settings field takes. A field refuses the rest with a message and shows the
// stored value again, so what it shows is always what is stored.
struct SettingRange {
    double lowest = 0;
    double highest = 0;

    bool holds(double value) const { return value >= lowest && value <= highest; }
    // "Az érték 0 és 30 között lehet." / "The value must be between 0 and 30."
    QString message() const;

    // Aspect, fixed-star and house-cusp orbs, in degrees.
    static SettingRange orb() { return {0, 30}; }
    // The orb of the directions, in degrees of arc.
    static SettingRange directionsOrb() { return {0, 10}; }
    // Score weights.
    static SettingRange score() { return {0, 100}; }
};

// A whole number typed into a digits-only field: empty text reads as 0, digits within the range
// as their value; none for digits beyond it (however many).
std::optional<qint64> wholeSetting(const QString& text, const SettingRange& range);

// Refuses what was typed: the field shows stored again and an error toast gives the range.
void refuseSetting(QWidget* context, QLineEdit* field, const QString& stored, const SettingRange& range);

// A field that stores on every keystroke keeps the text it showed where the edit began (the
// focus coming in, or typing over the whole text): a refused value goes back to that, not to a
// part typed on the way ("9" on the way to "99").
void keepValueBeforeEdit(QLineEdit* field);
// The text the field showed when its edit began; `stored` while the focus is not in it.
QString valueBeforeEdit(const QLineEdit* field, const QString& stored);

// Asks the restore question; only Yes installs the defaults (through applyAndNotify) and then
// runs after. No, Escape or a click beside the question writes and raises nothing.
void restoreDefaults(QWidget* context, std::function<void(Settings&)> install, std::function<void()> after = {});

// One step back from a settings page: the settings window's own stack when it can go back,
// else the window's navigator (a settings page opened as a route of its own closes).
void settingsBack(QWidget* from);

// The width of the application window holding the widget (through a dialog laid over it).
int applicationWindowWidth(const QWidget* widget);
// That window, or null.
QWidget* applicationWindow(const QWidget* widget);

// A two-state switch painted as a track and a thumb.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row that reacts to a click over its whole area, and to Enter or Space when it has the keys.
class SettingsTapRow : public QFrame {
    Q_OBJECT
public:
    explicit SettingsTapRow(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_onTap;
};

class SettingsPageFrame : public QWidget {
    Q_OBJECT
public:
    // Restorable pages show the outlined Restore button at the header's end.
    SettingsPageFrame(Tr title, bool restorable, QWidget* parent = nullptr);

    QToolButton* backButton() const { return m_back; }
    QPushButton* restoreButton() const { return m_restore; }
    ElidedLabel* titleLabel() const { return m_title; }
    QWidget* body() const { return m_body; }

    // Builds the body anew from the live settings.
    void rebuild();

protected:
    // Makes the body; called by rebuild.
    virtual QWidget* buildBody() = 0;
    // After Yes to the restore question: what this page sets back.
    virtual void installDefaults(Settings& settings);
    // After a restore was installed; rebuilds by default.
    virtual void restored();

    // Changes the settings through applyAndNotify, then shows them.
    bool apply(const std::function<void(Settings&)>& change);
    // Called after apply; rebuilds by default.
    virtual void refresh();

    // The Restore button's action: asks, then installs this page's defaults.
    virtual void reset();

    void changeEvent(QEvent* event) override;

private:
    void retitle();

    Tr m_titleText;
    QToolButton* m_back;
    ElidedLabel* m_title;
    QPushButton* m_restore = nullptr;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
};

} // namespace orvelle
