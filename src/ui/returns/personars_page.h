#pragma once
// The personars frame: for the ascendant, the midheaven and each natal planet, the moment of the
// first year of life at which the Sun reaches it; a tapped row draws that chart in the outer ring.
#include "calc/personars.h"
#include "core/chart/calculation_result.h"
#include "storage/horoscope.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"
#include "ui/returns/return_frame_support.h"
#include "ui/widgets/controls/save_exported_file.h"

namespace orvelle {

class WorkerThread;
struct WorkerMessage;

class PersonarsPage : public FrameWidget {
    Q_OBJECT
public:
    // A row held for longPressMs opens as a chart; chooser asks where the export goes (none: the
    // save dialog).
    explicit PersonarsPage(QWidget* parent = nullptr, int longPressMs = ReturnFrames::ReturnGrid::defaultLongPressMs,
                           SavePathChooser chooser = {});
    ~PersonarsPage() override;

    static void registerFrame();
    // "n", "o", "A" to "J", "K": the rows in order.
    static QStringList keys();
    static QString pointName(const QString& key);

    QList<FrameToolbarItem> buildToolbar() override;

    // Works the personars out; the caller fills the table.
    void calculate();
    // None clears the selection and brings the radix wheel back.
    void showPersonar(const std::optional<QString>& key);
    RadixHoroscopePtr openAsNewHoroscope(const QString& key);
    bool canOpenSelectedPersonar() const;
    QByteArray exportBytes() const;
    // The sheet's title and the view part of the proposed file name.
    static QString exportTitle();
    void exportToFile();

    const OrderedMap<QString, PersonarResult>& results() const { return m_results; }
    const std::optional<QString>& selectedKey() const { return m_selectedKey; }
    const std::optional<CalculationResult>& selectedResult() const { return m_selectedResult; }
    ReturnFrames::ReturnGrid* table() const { return m_table; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fillTable();
    void computeFirst();
    void onMessage(const WorkerMessage& message);
    static QString techniqueText(const QString& key);

    ScopedSubscription m_onChange;
    std::optional<CalculationResult> m_selectedResult;
    std::optional<QString> m_selectedKey;
    OrderedMap<QString, PersonarResult> m_results;
    // The first points are computed on the worker; an answer after a newer computation is dropped.
    WorkerThread* m_worker = nullptr;
    FrameSupport::FirstComputation m_first;
    ReturnFrames::ReturnGrid* m_table;
    SavePathChooser m_pathChooser;
};

} // namespace orvelle
