/*
 * Hands the table container a factory and a rebuild callback for nine table types, each under its
 * own index.
 */
#include "ui/views/tables/activations_table.h"
#include "ui/views/tables/aspects_table.h"
#include "ui/views/tables/astro_zig_zag_table.h"
#include "ui/views/tables/fixed_stars_aspects_table.h"
#include "ui/views/tables/fixed_stars_table.h"
#include "ui/views/tables/horoscope_details_table.h"
#include "ui/views/tables/house_lords_table.h"
#include "ui/views/tables/positions_table.h"
#include "ui/views/tables/scoring_table.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/table_container.h"

namespace orvelle::tables {

namespace {

template <class T>
void add(int index)
{
    TableContainer::registerTable(
        index, [] { return new T; },
        [](QWidget* table) {
            // The container passes a plain QWidget, so the cast finds the view's rebuild; a widget
            // that is no TableView gives null and is left alone.
            if (auto* view = qobject_cast<TableView*>(table))
                guarded(view, [&] { view->rebuild(); });
        });
}

} // namespace

void registerTables()
{
    add<AspectsTable>(0);
    add<ScoringTable>(1);
    add<HouseLordsTable>(2);
    add<PositionsTable>(3);
    add<FixedStarsTable>(4);
    add<FixedStarsAspectsTable>(5);
    add<HoroscopeDetailsTable>(6);
    add<ActivationsTable>(7);
    // Indices are given by hand and are not positions in this list: 7 is followed by 9.
    add<AstroZigZagTable>(9);
}

} // namespace orvelle::tables
