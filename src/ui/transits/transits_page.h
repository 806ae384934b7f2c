#pragma once
// The transits frame: the sky of a chosen moment at the chart's place of stay, drawn as the
// wheel's outer chart, and every contact within one degree between a transit point and a natal
// point.
#include "calc/transits.h"
#include "core/places/geo_location.h"
#include "storage/stream.h"
#include "storage/events.h"
#include "ui/frames/frame_widget.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/controls/save_exported_file.h"

#include <any>

class QScrollArea;

namespace orvelle {

class DateCarryFields;
class GlyphGrid;
class LocationBox;

class TransitsPage : public FrameWidget {
    Q_OBJECT
public:
    // The payload: the moment to start at (a ChartDateTime), else now.
    // chooser asks where the export goes (none: the save dialog); clock gives the present.
    explicit TransitsPage(const std::any& payload = {}, QWidget* parent = nullptr, SavePathChooser chooser = {},
                          InstantClock clock = {});
    ~TransitsPage() override;

    static void registerFrame();
    // Readies the UI thread's fixed stars, which the first transit chart would otherwise set up in
    // the turn that opens the page, in three steps (0, 1, 2) of 1-2 ms for turns of their own while
    // idle, in that order: the library's star list, the list the stars are reduced from, each
    // star's record.
    static void prepare(int step);

    void show() override;
    QList<FrameToolbarItem> buildToolbar() override;

    // Recomputes for the moment and the place, hands the transit chart to the wheel and raises
    // "astrogram.changed" with {"silent": silent}.
    void calculate(bool silent = false);
    void setTransitDate(const ChartDateTime& date, bool silent = true);
    void setLocation(const GeoLocation& location);
    void setCurrentTime();
    void selectLocation();
    // The workbook of the list; the title names the moment and the place.
    QByteArray exportBytes() const;
    QString exportTitle() const;
    void exportToFile();

    ChartDateTime transitDate() const { return m_transitDate; }
    const GeoLocation& location() const { return m_location; }
    const TransitsResult& transits() const { return m_transits; }
    DateCarryFields* dateFields() const { return m_fields; }
    GlyphGrid* table() const { return m_table; }
    LocationBox* locationBox() const { return m_locationBox; }
    int calculations() const { return m_calculations; }

    // The runs of one point: house, sign glyph, the point's glyph with its marks.
    static QList<GlyphRun> buildAstroObject(const AstroObject& object, const QList<HouseCuspInfoPtr>& cusps);

protected:
    void changeEvent(QEvent* event) override;

private:
    void onEvent(const Event& event);
    void fillTable();
    // The present read back the way calculate reads the moment: at the place of stay's zone
    // under the chart's rule.
    ChartDateTime presentMoment() const;

    SavePathChooser m_pathChooser;
    InstantClock m_clock;
    ChartDateTime m_transitDate;
    GeoLocation m_location;
    TransitsResult m_transits;
    QList<HouseCuspInfoPtr> m_natalHouses; // of the chart the list was computed for
    ScopedSubscription m_onEvent;
    DateCarryFields* m_fields;
    LocationBox* m_locationBox;
    GlyphGrid* m_table;
    int m_calculations = 0;
};

} // namespace orvelle
