/*
 * Shows the gazetteer as a searchable, paged table and writes edits, deletions and a whole restore
 * back to its database. The constructor gives the table a source made of callbacks: count runs the
 * search and parks the first page in m_firstPage, page takes that parked page or queries one, and
 * cell turns a row into text. Rows travel as CityDTO values inside QVariant. An opened row goes
 * through editCity() into a CityDialog, and its outcome comes back to saved() or deleted(), which
 * write first and change the model only when the write succeeded.
 */
#include "ui/settings/cities_page.h"

#include "core/db.h"
#include "core/log.h"
#include "storage/cities.h"
#include "storage/city_list_query.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/paged_table.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/places/city.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/overlays/toast.h"

#include <QPointer>
#include <utility>
#include <SQLiteCpp/Database.h>

Q_DECLARE_METATYPE(orvelle::CityDTO)

namespace orvelle {

namespace {

// The column numbers follow the order of titles(); column 4 falls to the default branch, the time
// zone.
QString cityCell(const QVariant& row, int column)
{
    const CityDTO city = row.value<CityDTO>();
    switch (column) {
    case 0: return city.name;
    case 1: return city.country;
    case 2: return city.latitude.toString();
    case 3: return city.longitude.toString();
    default: return city.timeZone;
    }
}

// Rows are matched by id, not by content or position, so a renamed settlement is still found.
bool sameId(const QVariant& row, qint64 id)
{
    return row.value<CityDTO>().id == id;
}

} // namespace

// --- CityDialog ---

CityDialog::CityDialog(const CityDTO& city, QWidget* parent)
    : RecordDialog(city.id ? Tr{QStringLiteral("Település szerkesztése"), QStringLiteral("Edit settlement")}
                           : Tr{QStringLiteral("Új település felvétele"), QStringLiteral("New settlement")},
                   QMargins(24, 20, 24, 16), parent)
{
    m_editor = new City(city, this);
    // A new settlement passes an empty question, as there is no stored record to delete yet.
    setEditor(m_editor, QSize(640, 480),
              city.id ? QString(Tr{QStringLiteral("Valóban törli ezt a települést?"),
                                   QStringLiteral("Do you really want to delete this settlement?")})
                      : QString());
}

// --- CitiesPage ---

CitiesPage::CitiesPage(QWidget* parent, OneShot::Factory timers)
    : PagedTablePage(Tr{QStringLiteral("Települések"), QStringLiteral("Cities")},
                     Look{QStringLiteral("cities"), {4, 3, 2, 2, 2}, 40, QMargins(16, 8, 16, 8)}, {}, parent,
                     std::move(timers))
{
    // A gazetteer installed before the index existed gets it now, once.
    openDatabase(DB::citiesFile, "gazetteer", [](SQLite::Database& db) { ensureCityNameIndex(db); });
    // Captured by value in the callbacks below, because they outlive this constructor.
    const auto variants = [](const QList<CityDTO>& cities) {
        QList<QVariant> rows;
        for (const CityDTO& c : cities)
            rows.append(QVariant::fromValue(c));
        return rows;
    };
    PagedSource source;
    // A search is one pass over the gazetteer: the count and the first page come together.
    source.count = [this, variants](const QString& search) {
        SQLite::Database& db = database("gazetteer");
        const CitySearch found = searchCities(db, search, PagedTableModel::pageSize);
        // The total counts the rows changed through this connection since it was opened, so a
        // later difference reveals a write made after the page was read.
        m_firstPage = FirstPage{search, db.getTotalChanges(), variants(found.rows)};
        return found.count;
    };
    source.page = [this, variants](const QString& search, int offset, int limit) {
        SQLite::Database& db = database("gazetteer");
        // The parked page answers only the same search at offset 0 with the full page size and an
        // unmoved change count. Parked at 12 changes, it is passed over once a write of one row
        // makes that 13. The exchange empties m_firstPage, so the page is handed out once and a
        // repeated load queries the database.
        if (offset == 0 && limit == PagedTableModel::pageSize && m_firstPage && m_firstPage->search == search
            && m_firstPage->changes == db.getTotalChanges())
            return std::exchange(m_firstPage, std::nullopt)->rows;
        return variants(citiesPage(db, search, offset, limit));
    };
    source.cell = cityCell;
    setSource(std::move(source), titles());
    rebuild();
}

QStringList CitiesPage::titles() const
{
    return {
        Tr{QStringLiteral("Település"), QStringLiteral("City")},
        Tr{QStringLiteral("Ország"), QStringLiteral("Country")},
        Tr{QStringLiteral("Szélesség"), QStringLiteral("Latitude")},
        Tr{QStringLiteral("Hosszúság"), QStringLiteral("Longitude")},
        Tr{QStringLiteral("Időzóna"), QStringLiteral("Time zone")},
    };
}

void CitiesPage::openRecord(int row)
{
    editCity(model()->record(row).value<CityDTO>());
}

void CitiesPage::editCity(const CityDTO& city)
{
    auto* dialog = new CityDialog(city);
    City* editor = dialog->editor();
    // The record as the editor left it, taken when the dialog starts to close.
    auto edited = std::make_shared<CityDTO>(city);
    // Each change copies the record out of the editor, so the result callback below needs no
    // access to the editor. Without a change the copy stays equal to city.
    connect(editor, &City::changed, dialog, [editor, edited] { *edited = editor->city(); });
    // Turns null if the page is destroyed while the dialog is open; the callbacks test it before
    // they call back.
    QPointer<CitiesPage> self(this);
    dialog->setTypedWork(
        [editor, city] {
            // Compares values rather than noting keystrokes, so a name changed and then typed back
            // counts as no unsaved work.
            const CityDTO& now = editor->city();
            return now.name != city.name || now.country != city.country || now.timeZone != city.timeZone
                   || now.latitude != city.latitude || now.longitude != city.longitude;
        },
        [editor, dialog] {
            const QString name = editor->city().name.trimmed();
            return name.isEmpty() ? dialog->titleText() : name;
        },
        [self, editor, city] { return self && self->saved(city, editor->city()); });
    AppDialogOptions options;
    options.blurSigma = 8;
    showAppDialog(
        this, [dialog] { return dialog; },
        [self, city, edited](const QVariant& result) {
            if (!self)
                return;
            // Any other result, such as that of a cancelled dialog, matches neither word and
            // leaves the record alone.
            if (result.toString() == QLatin1String("ok"))
                self->saved(city, *edited);
            else if (result.toString() == QLatin1String("delete"))
                self->deleted(city);
        },
        options);
    editor->nameField()->setFocus();
}

bool CitiesPage::saved(const CityDTO& before, CityDTO edited)
{
    // The lambda holds the local copy by reference, so whatever save() sets in it also reaches the
    // model below.
    if (!write(QStringLiteral("Settlement not saved: "), [&edited](SQLite::Database& db) { edited.save(db); }))
        return false;
    // A new settlement has no row to replace and its place in the list is not known here, so the
    // list is loaded afresh.
    if (!before.id) {
        model()->reset();
        return true;
    }
    // Kept in place though renamed, until the list is loaded again.
    const qint64 id = *before.id;
    model()->replace([id](const QVariant& row) { return sameId(row, id); }, QVariant::fromValue(edited));
    return true;
}

void CitiesPage::deleted(const CityDTO& city)
{
    // Without an id nothing was stored, so nothing is deleted; after a failed write the row stays
    // in the table.
    if (!city.id || !write(QStringLiteral("Settlement not deleted: "), [&city](SQLite::Database& db) { city.remove(db); }))
        return;
    const qint64 id = *city.id;
    const std::optional<int> row = model()->rowWhere([id](const QVariant& r) { return sameId(r, id); });
    model()->removeRowAt(row.value_or(-1));
}

void CitiesPage::restore()
{
    QPointer<CitiesPage> self(this);
    RestoreConfirmDialog::show(this, [self](bool yes) {
        if (!yes || !self)
            return;
        // The file is replaced whole; the connection goes first and comes back on whichever
        // file stands afterwards, so a failed write leaves the old gazetteer in use.
        self->m_db.reset();
        // The parked page came from the old file. A new connection counts its changes from 0
        // again, so a page parked at 0 would otherwise pass for a current one.
        self->m_firstPage.reset();
        QString failure;
        // A first start may still be copying it on a worker.
        DB::holdOpen(DB::citiesFile);
        try {
            Cities::reset(DB::path(DB::citiesFile));
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            qCWarning(lcUi).noquote() << QStringLiteral("Gazetteer not restored: ") + failure;
        }
        // Reached after success and after a caught exception alike, so the hold does not outlast a
        // failed restore.
        DB::releaseOpen(DB::citiesFile);
        try {
            self->m_db = std::make_unique<SQLite::Database>(DB::open(DB::citiesFile));
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << QStringLiteral("Cannot reopen the gazetteer: ") + QString::fromUtf8(e.what());
            // When both steps fail, the restore's own error is kept, so the toast names the first
            // cause.
            if (failure.isEmpty())
                failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            Toast::error(self, failure);
        self->model()->reset();
    });
}

} // namespace orvelle
