#pragma once
// The main window's command row. Wide (from 700 logical pixels) it sits in the title bar; narrow
// it is the title of the app bar below. Which buttons show depends on the width class and on
// whether a chart is open; with a chart it ends in the chart's name, which edits the chart.
#include <QWidget>

class QHBoxLayout;
class QMenu;
class QToolButton;

namespace orvelle {

class HoroscopeName;

class Toolbar : public QWidget {
    Q_OBJECT
public:
    explicit Toolbar(bool wide, QWidget* parent = nullptr);

    bool wide() const { return m_wide; }
    void setWide(bool wide);
    // Reads the current chart, its modified flag and the recent list again.
    void rebuild();

    // The button with the object name ("toolbarNew", "toolbarSpecial", "toolbarOpen",
    // "toolbarRecent", "toolbarSettings", "toolbarEdit", "toolbarSave", "toolbarPrint",
    // "toolbarNotes", "toolbarName"), or null when this build has none.
    QToolButton* button(const QString& name) const;
    QStringList buttonNames() const;
    HoroscopeName* horoscopeName() const { return m_name; }

    // The menus as they would open now (built anew each time).
    QMenu* buildSpecialMenu();
    QMenu* buildRecentMenu();

    void doSave();

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* addButton(QHBoxLayout* row, const QString& name, const QString& tooltip, int icon);
    QWidget* box(QWidget* parent, bool filled = true);
    // What the row shows depends on; the row is made again only when this changes.
    QString buildKey() const;

    bool m_wide;
    QWidget* m_content = nullptr;
    HoroscopeName* m_name = nullptr;
    QString m_builtKey;
};

} // namespace orvelle
