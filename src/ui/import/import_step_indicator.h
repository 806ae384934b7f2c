#pragma once
// The wizard's three numbered circles: format, folder, charts.
#include <QWidget>

namespace orvelle {

class ImportStepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ImportStepIndicator(QWidget* parent = nullptr);

    // 1 on step 0, 2 on step 1, 3 on steps 2 and 3.
    void setStep(int step);
    int currentNumber() const { return m_number; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number = 1;
};

} // namespace orvelle
