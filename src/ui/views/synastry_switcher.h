#pragma once
// The three stacked toggles at the top right of the wheel page that choose how a two-chart
// wheel is drawn: the first chart in front, the second in front, or both side by side.
#include "wheel/astrogram_controller.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QPushButton;

namespace orvelle {

class BackdropOverlay;

// Which toggle is selected; the list belongs to the main page, which hands the same object to
// the wheel page and through it to the switcher.
using SynastryToggleButtons = std::array<bool, 3>;
using SynastryToggleButtonsPtr = std::shared_ptr<SynastryToggleButtons>;

class SynastrySwitcher : public QWidget {
    Q_OBJECT
public:
    // The buttons' least and most width; between them they take the width of the longest label.
    static constexpr int buttonWidth = 80;
    static constexpr int widestButton = 160;
    static constexpr int buttonHeight = 32;
    static constexpr double kBackdropSigma = 16;

    explicit SynastrySwitcher(SynastryToggleButtonsPtr synastryToggleButtons,
                              AstrogramController* controller = &AstrogramController::instance(),
                              QWidget* parent = nullptr);

    const SynastryToggleButtonsPtr& synastryToggleButtons() const { return m_flags; }
    QPushButton* button(int index) const { return m_buttons[size_t(index)]; }

    // What pressing toggle `index` does: selects it alone, sets the paint mode (storing it in
    // a current pair), refits the wheel when the mode changed, and raises "astrogram.changed".
    void press(int index);
    // Takes the labels and the selection afresh (the host's rebuild).
    void refresh();
    // The widget whose picture, blurred, the group stands on (the wheel).
    void setBackdropSource(QWidget* source);
    BackdropOverlay* backdrop() const { return m_backdrop; }
    // Takes the picture beneath the group now (the host's layout, the tests); a wheel about to be
    // drawn afresh is pictured once drawn.
    void updateBackdrop();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleBackdrop();

    SynastryToggleButtonsPtr m_flags;
    AstrogramController* m_controller;
    std::array<QPushButton*, 3> m_buttons{};
    std::array<QString, 3> m_labels;
    BackdropOverlay* m_backdrop = nullptr;
    QPointer<QWidget> m_backdropSource;
    bool m_backdropPending = false;
};

} // namespace orvelle
