#pragma once
// The table of a screen's shortcuts over the blurred, faintly veiled screen: modifier cap, key
// cap and description per shortcut, as many shortcuts side by side as there are columns, in a
// card centred on the screen. A click anywhere closes it.
#include "ui/widgets/overlays/backdrop_overlay.h"
#include "ui/widgets/input/keyboard_widget.h"

class QGridLayout;
class QLabel;
class QScrollArea;

namespace orvelle {

class ShortcutHelpOverlay : public BackdropOverlay {
    Q_OBJECT
public:
    ShortcutHelpOverlay(QWidget* screen, const QList<KeyAction>& bindings, int columnCount,
                        const KeyTextStyle& textStyle);

    int rowCount() const { return m_rows; }
    // The text of a cell (three cells per shortcut: modifiers, key, description), "" for an
    // empty one.
    QString cellText(int row, int column) const;
    // Whether a cell's cap is the filled (inverted) kind.
    bool cellInverted(int row, int column) const;
    QWidget* card() const { return m_card; }

signals:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* bubble(const QString& text, const QColor& color, const QColor& card, const QFont& font, bool invert);
    void place();

    QWidget* m_screen;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_card = nullptr;
    QGridLayout* m_table = nullptr;
    int m_rows = 0;
};

} // namespace orvelle
