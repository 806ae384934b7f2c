#pragma once
// The two containers of the chart data tables on the main page.
#include <QWidget>
#include <functional>

namespace orvelle {

// Centres its child at the top: all the width up to 900, above that 85 % of it, at most 1280;
// 10 of padding left, right and bottom.
class ResponsiveContainer : public QWidget {
    Q_OBJECT
public:
    explicit ResponsiveContainer(QWidget* child, int padding = 10, QWidget* parent = nullptr);

    static int widthFor(int available);
    QWidget* child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    QWidget* m_child;
    int m_padding;
};

// The chart data table of an index, placed as that table wants: the aspects table (0) as it
// is; positions-like tables in a vertical scroll view with 66 free at the top (clear of the
// floating tab bar); the fixed-star and activation tables in a padding. Other indexes, 8
// included, and tables not yet registered show an empty box.
class TableContainer : public QWidget {
    Q_OBJECT
public:
    enum class Placement { empty, unwrapped, scrolled, padded };

    explicit TableContainer(int index, QWidget* parent = nullptr);

    static Placement placementFor(int index);
    // The table views register how each table of theirs is made, and how it redraws when the
    // host rebuilds without replacing it.
    static void registerTable(int index, std::function<QWidget*()> make,
                              std::function<void(QWidget*)> refresh = {});
    static bool isRegistered(int index);
    // Drops a registration, so that a stand-in table does not outlive its use.
    static void unregisterTable(int index);

    // The host's rebuild of the table shown.
    void refresh();

    int index() const { return m_index; }
    // The table shown, or null for an empty box.
    QWidget* table() const { return m_table; }

private:
    int m_index;
    QWidget* m_table = nullptr;
};

} // namespace orvelle
