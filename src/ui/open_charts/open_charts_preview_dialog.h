#pragma once
// All open charts as wheel thumbnails over the whole window, with a bar to start a new chart,
// open a stored one or close them all. Every action ends the dialog.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <functional>

class QMenu;
class QPushButton;
class QToolButton;

namespace orvelle {

class PreviewStrip;
class FlowLayout;

// Closes every open chart at once. When any of them holds unsaved changes or notebook entries
// it asks once first, and closes nothing unless the answer is Yes. `afterClose` runs once the
// charts are closed.
void closeAllHoroscopes(QWidget* context, std::function<void()> afterClose = {});

// The question of closeAllHoroscopes: Cancel (or a click outside) gives none, Yes gives true.
// The notebooks whose entries go with the charts are named under it, one a line.
class CloseAllDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit CloseAllDialog(bool modified = true, const QStringList& notebooks = {}, QWidget* parent = nullptr);
};

class HoroscopesPreviewDialog : public AbstractDialog {
    Q_OBJECT
public:
    // At most this wide a window gets the narrow layout.
    static constexpr int kNarrowWidth = 600;
    static constexpr int kMenuDelayMs = 100;

    HoroscopesPreviewDialog(std::function<void()> onNew, std::function<void()> onOpen, QWidget* parent = nullptr);
    // Shows the dialog over the context, its "New" and "Open" leading to their routes once
    // their pages exist (until then the buttons stay disabled).
    static void showFor(QWidget* context);

    bool isNarrow() const { return m_narrow; }
    PreviewStrip* strip() const { return m_strip; }
    QWidget* bar() const { return m_bar; }
    // Wide layout: the three buttons; narrow: "Close all" and the menu button.
    QPushButton* newButton() const { return m_new; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* closeAllButton() const { return m_closeAll; }
    QToolButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_menu; }

protected:
    AppDialogOptions dialogOptions() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBar();
    int hostWidth() const;
    void finish(const std::function<void()>& then);
    void finishLater(const std::function<void()>& then);

    std::function<void()> m_onNew;
    std::function<void()> m_onOpen;
    bool m_narrow = false;
    bool m_built = false;
    QWidget* m_barHolder = nullptr;
    QWidget* m_bar = nullptr;
    FlowLayout* m_actions = nullptr;
    PreviewStrip* m_strip = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_closeAll = nullptr;
    QToolButton* m_more = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace orvelle
