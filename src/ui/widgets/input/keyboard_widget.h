#pragma once
// Declared keyboard shortcuts for a whole screen: KeyAction is one shortcut, KeyboardWidget
// gives a screen widget the focus and runs the first shortcut a key-down matches, and on its
// help key lists them in an overlay. It acts only while the screen itself holds the focus, so
// a focused text field gets its keys.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace orvelle {

// A control inside the screen that a click gave the keys to on purpose (a table that scrolls by
// the arrows) keeps them through the screen's rebuilds; set as a true property.
inline constexpr char kKeepsItsKeys[] = "keepsItsKeys";


class ShortcutHelpOverlay;

// The key and modifier state that triggers a shortcut. Only the key and Ctrl are ever set.
struct KeyActivator {
    int key = 0; // Qt::Key
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
};

class KeyAction {
public:
    KeyAction(int key, QString description, std::function<void()> callback, bool isControlPressed = false);

    // The key is the trigger key, Ctrl, Shift and Alt are as declared and no Meta key is held:
    // Ctrl+Shift+S is not Ctrl+S, Ctrl+F4 is not F4.
    bool matchesEvent(const QKeyEvent& event) const;
    // The key's printable name ("K", "F4", "Tab"); arrows and Delete as their symbols.
    QString label() const;

    KeyActivator activator;
    QString description;
    std::function<void()> callback;
};

// The help texts' look.
struct KeyTextStyle {
    QFont font;
    std::optional<QColor> color; // none: white
};

class KeyboardWidget : public QObject {
    Q_OBJECT
public:
    // Takes the screen's key events; the screen takes the focus at once.
    KeyboardWidget(QWidget* screen, QList<KeyAction> bindings, int helpKey, int columnCount, KeyTextStyle textStyle);
    ~KeyboardWidget() override;

    // The screen's rebuild: new fields, and the focus back to the screen unless a text input
    // or something outside the screen (a dialog) holds it.
    void update(QList<KeyAction> bindings, int columnCount, KeyTextStyle textStyle);

    const QList<KeyAction>& bindings() const { return m_bindings; }
    int columnCount() const { return m_columnCount; }
    bool showingOverlay() const;
    ShortcutHelpOverlay* overlay() const;

    void toggleOverlay();
    // The modifier caps' text: "⇧" for Shift, "ctrl" and "alt", joined, trailing blanks cut.
    static QString modifiers(const KeyAction& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const KeyAction* findMatch(const QKeyEvent& event) const;
    void hideOverlay();
    void requestFocus();
    // The screen, or a control inside it that takes no text, has the focus.
    bool holdsFocus() const;
    void passTabOn(const QWidget* old, const QWidget* now);

    QPointer<QWidget> m_screen;
    QList<KeyAction> m_bindings;
    int m_helpKey;
    int m_columnCount;
    KeyTextStyle m_textStyle;
    QPointer<ShortcutHelpOverlay> m_overlay;
    int m_tabbedIn = 0; // the last focus the screen took: 1 by Tab, -1 by Shift+Tab, 0 otherwise
    bool m_passingTab = false;
};

} // namespace orvelle
