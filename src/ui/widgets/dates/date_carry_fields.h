#pragma once
// The date-driven frames' moment as six number boxes (year, month, day, hour, minute,
// second), each reaching one step past its field's range, so that stepping past the end of a
// field carries into the next one as a calendar does. The boxes stand in rows, columns or one
// column by the width they are given.
#include "core/time/chart_date_time.h"

#include <QWidget>
#include <array>

class QGridLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

namespace orvelle {

class DateCarryFields : public QWidget {
    Q_OBJECT
public:
    enum Part { Year, Month, Day, Hour, Minute, Second };

    // Without a time only the three date boxes show.
    explicit DateCarryFields(const ChartDateTime& value, bool withTime = true, QWidget* parent = nullptr);

    ChartDateTime value() const { return m_value; }
    // Shows the moment; reports nothing.
    void setValue(const ChartDateTime& value);
    QSpinBox* box(Part part) const { return m_boxes[part]; }
    QLabel* label(Part part) const { return m_labels[part]; }

    // The moment with one field replaced and carried; none when the year runs out of range.
    static std::optional<ChartDateTime> withField(const ChartDateTime& value, Part part, int fieldValue);

    // 0: date and time in two rows; 1: in two columns; 2: one column.
    int arrangement() const { return m_arrangement; }
    // The width from which the boxes stand in rows (450 unless set).
    void setRowWidth(int width);
    // How the boxes of a row share its width (equally unless set), year, month and day first.
    void setRowShares(const QList<int>& shares);
    // Each box names its field inside ("Év: 2020") instead of a label above it.
    void setNamesInBoxes(bool inside);

signals:
    // After each edit, with the carried moment (the boxes already show it).
    void changed(const ChartDateTime& value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void edited(Part part, int fieldValue);
    void arrange(int width);
    void retranslate();

    ChartDateTime m_value;
    bool m_withTime;
    bool m_updating = false;
    int m_arrangement = -1;
    int m_rowWidth = 450;
    QList<int> m_rowShares;
    bool m_namesInBoxes = false;
    QGridLayout* m_grid;
    std::array<QSpinBox*, 6> m_boxes{};
    std::array<QLabel*, 6> m_labels{};
    std::array<QVBoxLayout*, 6> m_cells{}; // a label over its box
};

} // namespace orvelle
