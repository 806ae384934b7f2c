#pragma once
// The chart tab of the main page: the interactive wheel of the current chart with its own
// controls laid over it (fit, zoom out, zoom in and measure at the bottom left, the synastry
// switcher while two charts are shown, the stepper button for a radix chart) and, while the
// primary-directions frame is open on a wide window, the directions ribbon sliding in at the
// left. It subscribes to nothing: its host calls rebuild() whenever it would rebuild it.
#include "ui/views/synastry_switcher.h"
#include "wheel/astrogram.h"
#include "wheel/primary_directions_ribbon.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace orvelle {

class AstrogramPage : public QWidget {
    Q_OBJECT
public:
    // The frame beside which the ribbon slides in, and the window width it needs.
    static inline const QString ribbonFrameId = QStringLiteral("primary-directions");
    static constexpr int ribbonWindowWidth = 650;

    // imageTarget asks where the wheel's image is saved (none: the save dialog).
    explicit AstrogramPage(SynastryToggleButtonsPtr synastryToggleButtons,
                           AstrogramController* controller = &AstrogramController::instance(),
                           QWidget* parent = nullptr, std::shared_ptr<ImageSaveTarget> imageTarget = {});
    ~AstrogramPage() override;

    // What the host hands the page; each setter rebuilds it.
    void setFrameId(const std::optional<QString>& frameId);
    void setYear(int year);
    void setOnStepper(std::function<void()> onStepper) { m_onStepper = std::move(onStepper); }
    // Whether the radix stepper's banner is shown (the stepper button then shrinks away).
    void setStepperBannerShown(bool shown);
    bool isStepperBannerShown() const { return m_stepperBannerShown; }

    // Reads the current chart and the wheel state again, as the page's build does.
    void rebuild();
    // The host's build with the frame, the year and the banner given at once: the wheel is
    // drawn afresh only when its state changed since it last was (or when forced: a change the
    // wheel's state does not tell, such as the settings).
    void rebuildFor(const std::optional<QString>& frameId, int year, bool stepperBannerShown, bool forceWheel);

    const std::optional<QString>& frameId() const { return m_frameId; }
    int year() const { return m_year; }
    bool fixedFit() const { return m_fixedFit; }
    bool showRibbon() const { return m_showRibbon; }
    // 0 hidden at the left .. 1 fully in.
    double ribbonProgress() const { return m_ribbonProgress; }
    // 0 .. 1, the stepper button's scale.
    double stepperScale() const { return m_stepperScale; }

    Astrogram* view() const { return m_view; }
    PrimaryDirectionsRibbon* ribbon() const { return m_ribbon; }
    SynastrySwitcher* synastrySwitcher() const { return m_switcher; }
    QToolButton* fitButton() const { return m_fit; }
    QToolButton* zoomOutButton() const { return m_zoomOut; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QToolButton* measureButton() const { return m_measure; }
    QToolButton* stepperButton() const { return m_stepper; }
    // Shown over the wheel while "Save as image" writes its file.
    QWidget* savingNotice() const { return m_saving; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The root's rebuild after a settings change: the wheel is drawn afresh with them.
    bool event(QEvent* event) override;

private:
    void build(bool forceWheel);
    // Gives the view the inner and outer names of the controller's state; true if they changed.
    bool setViewNames();
    void retranslate();
    void toggleFixedFit();
    void zoomBy(double factor);
    void updateButtons();
    void updateStepper();
    void updateRibbonAnimation();
    void scheduleRibbonUpdate();
    void layoutChildren();
    int stepperBand(int left, const QSize& button) const;
    void watchWindow();
    void imageSaveFinished(bool written, const QString& pathOrError);

    AstrogramController* m_controller;
    SynastryToggleButtonsPtr m_flags;
    std::optional<QString> m_frameId;
    // Whether the wheel's drawing follows the wheel state: false once the state changed without
    // the view building a new painter for it (a redraw only).
    bool m_wheelCurrent = false;
    int m_changeDepth = 0;
    const void* m_painterBefore = nullptr;
    int m_year;
    std::function<void()> m_onStepper;
    bool m_stepperBannerShown = false;
    bool m_fixedFit = false;
    bool m_showRibbon = false;
    double m_ribbonProgress = 0;
    double m_ribbonTarget = 0;
    double m_stepperScale = 0;
    double m_stepperTarget = 0;

    QWidget* m_ribbonClip = nullptr;
    PrimaryDirectionsRibbon* m_ribbon = nullptr;
    Astrogram* m_view = nullptr;
    QWidget* m_buttonRow = nullptr;
    QToolButton* m_fit = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_measure = nullptr;
    SynastrySwitcher* m_switcher = nullptr;
    QToolButton* m_stepper = nullptr;
    QWidget* m_saving = nullptr;
    QLabel* m_savingText = nullptr;
    QVariantAnimation* m_ribbonAnimation = nullptr;
    QVariantAnimation* m_stepperAnimation = nullptr;
    QTimer* m_fitLongPress = nullptr;
    bool m_fitLongPressed = false;
    QPointer<QWidget> m_window;
};

} // namespace orvelle
