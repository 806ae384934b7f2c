#pragma once
// The dignities settings ("/dignities"): for one planet and one kind of dignity at a time,
// which of the twelve signs count. Each opening starts on the Sun and its domicile.
#include "core/enums.h"
#include "core/ordered_map.h"
#include "ui/settings/settings_page_frame.h"

#include <QPointer>

class QTabBar;
class QToolButton;

namespace orvelle {

// One sign of the grid: its glyph in a rounded box, filled when the sign is chosen.
class DignitySignCell : public QAbstractButton {
    Q_OBJECT
public:
    DignitySignCell(Zodiac sign, QWidget* parent = nullptr);
    Zodiac sign() const { return m_sign; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Zodiac m_sign;
    bool m_selected = false;
    double m_shown = 0; // 0 unselected .. 1 selected, animated between
};

// The twelve sign cells, 12 apart, each 1.2 times as wide as high, in 4, 6 or 12 columns by
// the application window's width.
class DignitySignGrid : public QWidget {
    Q_OBJECT
public:
    explicit DignitySignGrid(QWidget* parent = nullptr);
    // 4 below 600, 6 below 900, else 12.
    static int columnsFor(int windowWidth);
    int columns() const { return m_columns; }
    const QList<DignitySignCell*>& cells() const { return m_cells; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }

signals:
    void signTapped(Zodiac sign);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();
    void place();

    QList<DignitySignCell*> m_cells;
    QPointer<QWidget> m_window;
    int m_columns = 12;
};

class DignitiesSettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit DignitiesSettingsPage(QWidget* parent = nullptr);

    Planet selectedPlanet() const { return m_planet; }
    DignityType selectedKind() const { return m_kind; }
    // The stored set of signs for the selected planet and kind.
    OrderedSet<Zodiac>& currentSelectedSigns();

    QTabBar* tabBar() const { return m_tabs; }
    QList<QToolButton*> railButtons() const { return m_rail; }
    DignitySignGrid* signGrid() const { return m_grid; }

protected:
    QWidget* buildBody() override;
    void installDefaults(Settings& settings) override;
    void restored() override;
    void refresh() override;

private:
    void toggleSign(Zodiac sign);
    void showSelection();

    Planet m_planet = Planet::SUN;
    DignityType m_kind = DignityType::DOMICILE;
    QPointer<QTabBar> m_tabs;
    QList<QToolButton*> m_rail;
    QPointer<DignitySignGrid> m_grid;
};

} // namespace orvelle
