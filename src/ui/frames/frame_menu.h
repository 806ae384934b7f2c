#pragma once
// The right-hand group of the header while a chart is current: the place and ARMC of the
// chart (from 1000 pixels), the counter of the open charts with its menu, and the frame menu,
// which opens the analysis frames through the main controller (a popup menu from 700 pixels,
// a dialog below). Frames with no registered page stand in the menu disabled.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <utility>

class QLabel;
class QMenu;
class QPushButton;

namespace orvelle {

class HoroscopeLocation;
class MainController;
class TwoLine;

struct FrameMenuEntry {
    // Empty: a divider.
    QString id;
    QString hu;
    QString en;
    // The Hungarian title the narrow dialog hands on, when it differs from the label.
    QString narrowHu;
    // Shown only while a radix chart is current.
    bool radixOnly = true;

    QString label() const;
    QString narrowTitle() const;
    bool isDivider() const { return id.isEmpty(); }
};

// The open-charts counter: the number in a small rounded box.
class OpenChartsCounter : public QToolButton {
    Q_OBJECT
public:
    explicit OpenChartsCounter(QWidget* parent = nullptr);
    int count() const { return m_count; }
    void setCount(int count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
};

class FrameMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWider = 1000;

    // The context is the widget dialogs open over and routes are pushed from (the home screen).
    FrameMenu(MainController* controller, QWidget* context, bool wide, QWidget* parent = nullptr);
    ~FrameMenu() override;

    static const QList<FrameMenuEntry>& entries();
    // The entries shown for the chart current now, dividers included.
    static QList<FrameMenuEntry> shownEntries();

    // Reads the current chart and the window width again.
    void rebuild();

    bool isWide() const { return m_wide; }
    bool isWider() const { return m_wider; }
    QWidget* placeRow() const { return m_placeRow; }
    HoroscopeLocation* location() const { return m_location; }
    TwoLine* armc() const { return m_armc; }
    OpenChartsCounter* counter() const { return m_counter; }
    QToolButton* menuButton() const { return m_menuButton; }
    // The wide layout's popup, filled each time it opens.
    QMenu* popupMenu() const { return m_popup; }
    QMenu* counterMenu() const { return m_counterMenu; }

    void fillPopup();
    void fillCounterMenu();
    void showNarrowDialog();
    void showSynastryDialog();
    void showPreview();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateArmc();
    void watchWindow();

    QPointer<MainController> m_controller;
    QPointer<QWidget> m_context;
    bool m_wide;
    bool m_wider = false;
    QPointer<QWidget> m_window;

    QWidget* m_placeRow = nullptr;
    QLabel* m_placeIcon = nullptr;
    QLabel* m_clockIcon = nullptr;
    HoroscopeLocation* m_location = nullptr;
    TwoLine* m_armc = nullptr;
    // The texts and fonts the two views' widths were last measured for.
    QList<std::pair<QString, QFont>> m_measuredTexts;
    OpenChartsCounter* m_counter = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_counterMenu = nullptr;
};

// The narrow layout's frame menu: the entries as plain options with full-width dividers. An
// option closes it with {"id", "title"}; the synastry option closes it with none and then
// opens the pair dialog.
class FrameMenuDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit FrameMenuDialog(std::function<void()> onSynastry, QWidget* parent = nullptr);
    QList<QPushButton*> options() const { return m_options; }
    QPushButton* option(const QString& id) const;

private:
    QList<QPushButton*> m_options;
};

} // namespace orvelle
