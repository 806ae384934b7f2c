#pragma once
// Table 6: the chart's verdicts (hidden ascendant and house, hyleg, anareta, injured model,
// strongest house, house of fate, type of fate, personality, seasonal divisions), its time data
// and further astronomical values. The verdicts are computed when the table starts and again
// only on "astrogram.changed" and "frame.closed"; the time and other values show the result
// current at each build. While the chart's gender is not set, two buttons set it.
#include "calc/chart_analyses.h"
#include "storage/stream.h"
#include "ui/views/tables/table_support.h"

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace orvelle {

struct Event;

class HoroscopeDetailsTable : public tables::TableView {
    Q_OBJECT
public:
    static constexpr int kSideBySide = 600;

    explicit HoroscopeDetailsTable(QWidget* parent = nullptr);
    void rebuild() override;
    void calculate();

    // The house of fate of a strongest house: four houses on, wrapping past 12; -1 stays -1.
    static int fateHouseOf(int strongestHouse);
    // The shortest decimal text of a number, a whole value keeping ".0".
    static QString shortestDecimal(double value);

    tables::PaintedGrid* summaryGrid() const { return m_summary; }
    tables::PaintedGrid* timeGrid() const { return m_time; }
    tables::PaintedGrid* otherGrid() const { return m_other; }
    tables::ResponsivePair* sections() const { return m_pair; }
    // The gender buttons, shown while the injured model asks for the gender.
    QPushButton* maleButton() const { return m_male; }
    QPushButton* femaleButton() const { return m_female; }
    QWidget* genderPrompt() const { return m_prompt; }
    int strongestHouse() const { return m_strongestHouse; }
    int fateHouse() const { return m_fateHouse; }

private:
    void setGender(int genderId);
    QList<QList<tables::Cell>> summaryRows() const;
    QList<QList<tables::Cell>> timeRows(const std::optional<CalculationResult>& result) const;
    QList<QList<tables::Cell>> otherRows(const std::optional<CalculationResult>& result) const;
    void placePrompt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    QVBoxLayout* m_column;
    tables::PaintedGrid* m_summary;
    tables::PaintedGrid* m_time;
    tables::PaintedGrid* m_other;
    tables::ResponsivePair* m_pair;
    QWidget* m_prompt;
    QPushButton* m_male;
    QPushButton* m_female;

    std::optional<Zodiac> m_hiddenAsc;
    std::optional<int> m_hiddenHouse;
    std::optional<ScorePoint> m_hyleg;
    std::optional<Planet> m_anareta;
    std::optional<InjuredModelResult> m_injuredModel;
    int m_strongestHouse = -1;
    int m_fateHouse = -1;
    ScoringMap m_scoring;
    std::optional<FateTypeResult> m_fateType;
    QList<SeasonalDivision> m_seasonalDivisions;
    bool m_calculated = false;
    ScopedSubscription m_onEvent;
};

} // namespace orvelle
