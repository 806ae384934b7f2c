#pragma once
// Moves the birth time of the current radix chart by fixed steps (±10 and ±1 day, hour,
// minute and second; only the ±1 steps on a narrow window) so the user can watch the wheel and
// the tables follow. The home screen shows it in a banner in the primary colour, with a close
// button beside it.
#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace orvelle {

class RadixStepper : public QWidget {
    Q_OBJECT
public:
    // Above this window width the ±10 steps show too.
    static constexpr int kWideAbove = 800;

    explicit RadixStepper(QWidget* parent = nullptr);

    // Moves the current radix chart's civil date-time by the seconds, in its own calendar,
    // marks it modified and recomputes it. A failed computation puts the date-time back.
    static void radixStep(qint64 seconds);

    // Builds the row again for the window width and the language.
    void rebuild();
    bool isWide() const { return m_wide; }
    // The step buttons as laid out, left to right.
    QList<QAbstractButton*> buttons() const;
    // The seconds a button steps by.
    static qint64 stepOf(const QAbstractButton* button);
    int separatorCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QScrollArea* m_scroll;
    QWidget* m_row = nullptr;
    bool m_wide = false;
    bool m_built = false;
};

// The banner around the stepper: primary colour, the stepper centred, a white close button.
class StepperBanner : public QWidget {
    Q_OBJECT
public:
    explicit StepperBanner(std::function<void()> onClose, QWidget* parent = nullptr);

    RadixStepper* stepper() const { return m_stepper; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    RadixStepper* m_stepper;
    QToolButton* m_close;
};

} // namespace orvelle
