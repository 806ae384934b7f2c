/*
 * Lists the life-event schemes of the chart database in a paged table and edits one at a time in a
 * dialog. The page hands its base a source of functions that count, load and format rows; an
 * opened row or a new record goes to editLifeEvent, whose result ends in saved() or deleted().
 * Both pass their change to writeSchemes, which makes it at once or queues it behind a running
 * merge, and they patch the table only after a write that was made. Dialog answers and queued
 * writes may arrive after the page has gone, so those callbacks hold it through a QPointer.
 */
#include "ui/settings/life_event_schemes_page.h"

#include "core/db.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "storage/horoscope_store.h"
#include "storage/horoscopes.h"
#include "storage/life_event_list_query.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/life_event_scheme_editor.h"
#include "ui/settings/paged_table.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/style/font_size.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/fonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>

// Lets a scheme travel inside a QVariant, which is how the table model caches its rows. The macro
// has to stand outside the namespace and ahead of the first fromValue() or value() on the type.
Q_DECLARE_METATYPE(orvelle::LifeEventDTO)

namespace orvelle {

namespace {

// A priority outside 1 to 3 takes the palette's placeholder colour, so the badge still has a
// colour to be drawn in.
QColor priorityColour(int priority, const QPalette& palette)
{
    switch (priority) {
    case 1: return QColor(0x43, 0xA0, 0x47);
    case 2: return QColor(0xFB, 0x8C, 0x00);
    case 3: return QColor(0x1E, 0x88, 0xE5);
    default: return palette.color(QPalette::PlaceholderText);
    }
}

// The column numbers follow the order of titles() and of the five column widths given to the base
// class; a column moved in one place has to move in the others and in the decoration too.
QString schemeCell(const QVariant& row, int column)
{
    const LifeEventDTO s = row.value<LifeEventDTO>();
    switch (column) {
    case 0:
        return s.name;
    case 1: {
        QStringList houses;
        for (int h : s.analogies)
            houses << QString::number(h);
        // Houses 1, 5 and 10 read "1, 5, 10", in the order the scheme holds them; an empty list
        // shows a dash.
        return houses.isEmpty() ? QStringLiteral("\u2013") : houses.join(QStringLiteral(", "));
    }
    case 2: {
        QString letters;
        // The letters are run together without a separator, because the decoration draws this
        // column in the glyph font, where each one appears as a sign.
        for (const Planet& p : s.determines)
            letters += p.value();
        return letters.isEmpty() ? QStringLiteral("\u2013") : letters;
    }
    case 3:
        return s.aspectDirection.toString();
    default:
        // Column 4, the priority: 2 reads "2. priority" in English.
        return Tr{QStringLiteral("%1. körös").arg(s.priority), QStringLiteral("%1. priority").arg(s.priority)};
    }
}

// Asked when OK would store a scheme under a name another scheme holds: Replace gives true,
// Cancel (a click beside it, Escape) leaves both schemes as they are.
class SchemeExistsDialog : public AbstractDialog {
public:
    explicit SchemeExistsDialog(const QString& name)
    {
        setObjectName(QStringLiteral("schemeExistsDialog"));
        setTitle(Tr{QStringLiteral("Létező életesemény"), QStringLiteral("Life event exists")});
        // The language is picked first and the name filled in afterwards, so a percent sign
        // followed by a digit in the name is not taken for a placeholder.
        auto* text = new QLabel(Tr{QStringLiteral("Már van „%1” nevű életesemény. Lecseréli az itt megadottra?"),
                                   QStringLiteral("A life event named \"%1\" already exists. Replace it with this one?")}
                                    .text()
                                    .arg(name));
        // The name is the user's own text: with automatic format detection a name containing tags
        // could be rendered as rich text instead of shown as typed.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setMinimumWidth(280);
        text->setMaximumWidth(420);
        setContent(text);
        addButton(Tr{QStringLiteral("Mégse"), QStringLiteral("Cancel")}, false);
        addButton(Tr{QStringLiteral("Felülírás"), QStringLiteral("Replace")}, true, DialogButtonKind::raised);
    }
};

} // namespace

// --- LifeEventSchemeDialog ---

LifeEventSchemeDialog::LifeEventSchemeDialog(const std::optional<LifeEventDTO>& scheme, FindScheme findScheme,
                                             QWidget* parent)
    : RecordDialog(scheme ? Tr{QStringLiteral("Életesemény szerkesztése"), QStringLiteral("Edit life event")}
                          : Tr{QStringLiteral("Új életesemény felvétele"), QStringLiteral("New life event")},
                   QMargins(15, 15, 15, 15), parent)
    , m_scheme(scheme)
    , m_findScheme(std::move(findScheme))
{
    m_editor = new LifeEventSchemeEditor(scheme, this);
    // Only a stored scheme gets a question for deleting; a new one has no record to delete yet.
    setEditor(m_editor, QSize(800, 480),
              scheme ? QString(Tr{QStringLiteral("Valóban törli ezt az eseményt?"),
                                  QStringLiteral("Do you really want to delete this life event?")})
                     : QString());
    setChangedQuestion(Tr{QStringLiteral("Az életesemény adatai megváltoztak. Menti a változásokat?"),
                          QStringLiteral("The life event's data have changed. Save the changes?")});
    // Enter in the name field takes the same way as the OK button, so the check for a taken name
    // applies to it as well.
    connect(m_editor->nameField(), &TextFormFieldSelectAll::fieldSubmitted, this,
            [this] { guarded(this, [this] { okPressed(); }); });
}

// Answers through proceed, either at once or when the question is closed. Editing "Move" without
// touching its name goes straight on; renaming it to "Marriage" while a scheme of that name is
// stored asks first.
void LifeEventSchemeDialog::confirmOk(std::function<void(bool proceed)> proceed)
{
    const QString name = m_editor->result().name;
    // The comparison is exact: a changed capital or an added space makes it another name, which is
    // then looked up.
    const bool ownName = m_scheme && m_scheme->name == name;
    bool taken = false;
    // A failed look-up is shown and keeps the editor: the name might be taken.
    if (!ownName && m_findScheme && !guarded(this, [&] { taken = m_findScheme(name).has_value(); })) {
        proceed(false);
        return;
    }
    // Also reached without a look-up, when the scheme keeps its own name or no finder was given.
    if (!taken) {
        proceed(true);
        return;
    }
    auto* question = new SchemeExistsDialog(name);
    // The answer comes later, when this dialog may already be gone.
    QPointer<LifeEventSchemeDialog> self(this);
    question->show(this, [self, proceed](const QVariant& answer) {
        if (self && !answer.toBool()) {
            // Back to the name, ready for another one.
            self->m_editor->nameField()->setFocus(Qt::OtherFocusReason);
            self->m_editor->nameField()->selectAll();
        }
        // A dialog that has vanished in the meantime counts as a refusal.
        proceed(self && answer.toBool());
    });
}

// --- LifeEventSchemesPage ---

LifeEventSchemesPage::LifeEventSchemesPage(const QString& searchText, QWidget* parent, OneShot::Factory timers)
    : PagedTablePage(Tr{QStringLiteral("Életesemények"), QStringLiteral("Life events")},
                     Look{QStringLiteral("schemes"), {2, 1, 1, 1, 1}, 38, QMargins(16, 8, 16, 16), leastTableWidth},
                     searchText, parent, std::move(timers))
{
    // The functions below query through this connection and the model counts its rows while it is
    // being constructed, so the database is opened before the source is handed over.
    openDatabase(DB::horoscopesFile, "chart database");
    PagedSource source;
    // Count and page take the same search text. They have to agree on the filter, or the offsets
    // of the pages would not fit the number of rows shown.
    source.count = [this](const QString& search) { return countSchemes(database("chart database"), search); };
    source.page = [this](const QString& search, int offset, int limit) {
        QList<QVariant> rows;
        for (const LifeEventDTO& s : schemesPage(database("chart database"), search, offset, limit))
            rows.append(QVariant::fromValue(s));
        return rows;
    };
    source.cell = schemeCell;
    // An empty answer means no wish for that role: the delegate then keeps its own font, colour or
    // alignment.
    source.decoration = [this](const QVariant& row, int column, int role) -> QVariant {
        const LifeEventDTO s = row.value<LifeEventDTO>();
        // The priority is drawn as a centred badge, its frame and text in the colour of the
        // priority.
        if (column == 4) {
            if (role == PagedTableModel::BadgeRole)
                return true;
            if (role == Qt::ForegroundRole)
                return priorityColour(s.priority, palette());
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignCenter);
        }
        // The dash that stands for an empty list is left out here and keeps the ordinary font and
        // colour.
        if (column == 2 && !s.determines.isEmpty()) {
            if (role == Qt::FontRole) {
                QFont glyphs(Fonts::glyphFamily());
                setScaledSize(glyphs, font(), 1.4);
                return glyphs;
            }
            // The delegate mutes the columns after the first; the signs are brought back to the
            // full text colour.
            if (role == Qt::ForegroundRole)
                return palette().color(QPalette::Text);
        }
        return {};
    };
    setSource(std::move(source), titles());
    rebuild();
}

// The labels follow the language each time the table is built; the model keeps them.
QStringList LifeEventSchemesPage::titles() const
{
    return {
        Tr{QStringLiteral("Esemény"), QStringLiteral("Event")},
        Tr{QStringLiteral("Analógiák"), QStringLiteral("Analogies")},
        Tr{QStringLiteral("Determinálók"), QStringLiteral("Determinants")},
        Tr{QStringLiteral("Fényszög-közeledés"), QStringLiteral("Aspect direction")},
        Tr{QStringLiteral("Prioritás"), QStringLiteral("Priority")},
    };
}

// The view emits rowOpened for loaded rows only. An empty record would turn into a
// default-constructed scheme here and be edited as if it were stored.
void LifeEventSchemesPage::openRecord(int row)
{
    editLifeEvent(model()->record(row).value<LifeEventDTO>());
}

// The dialog answers with "ok" or "delete", and the scheme as opened is kept beside the edited
// copy, since the two may differ in name by then.
void LifeEventSchemesPage::editLifeEvent(const std::optional<LifeEventDTO>& scheme)
{
    QPointer<LifeEventSchemesPage> page(this);
    // Asks the page's own connection; once the page is gone no name counts as taken.
    auto* dialog = new LifeEventSchemeDialog(scheme, [page](const QString& name) -> std::optional<LifeEventDTO> {
        return page ? LifeEventDTO::find(page->database("chart database"), name) : std::nullopt;
    });
    LifeEventSchemeEditor* editor = dialog->editor();
    // Taken when the dialog starts to close, while the editor still lives.
    auto edited = std::make_shared<LifeEventDTO>();
    QPointer<LifeEventSchemesPage> self(this);
    // The three functions tell whether something was typed, what to call it and how to save it.
    // The scheme is read into opened right here, before the user can type, and later results are
    // compared with that snapshot.
    dialog->setTypedWork([editor, opened = editor->result()] { return editor->result() != opened; },
                         [editor, dialog] {
                             // Trimmed for the caption only; the scheme is saved with the name as
                             // typed.
                             const QString name = editor->result().name.trimmed();
                             return name.isEmpty() ? dialog->titleText() : name;
                         },
                         [self, editor, scheme] { return self && self->saved(scheme, editor->result()); });
    AppDialogOptions options;
    options.blurSigma = 8;
    AppDialog* shown = showAppDialog(
        this, [dialog] { return dialog; },
        [self, scheme, edited](const QVariant& result) {
            if (!self)
                return;
            // OK saves the copy taken at closing. Delete uses the scheme as it was opened, so a
            // name typed but not saved does not change which record goes.
            if (result.toString() == QLatin1String("ok"))
                self->saved(scheme, *edited);
            else if (result.toString() == QLatin1String("delete") && scheme)
                self->deleted(*scheme);
        },
        options);
    // The editor is the context object, so the connection ends with it and the copy is not read
    // from a destroyed editor.
    if (shown)
        connect(shown, &AppDialog::closedWith, editor, [editor, edited] { *edited = editor->result(); });
}

// Callers must not patch the table unless the answer is written: a queued change is not in the
// database yet, and a failed one never got there. The change may run long after this call returns,
// so it has to own what it captures.
LifeEventSchemesPage::SchemeWrite LifeEventSchemesPage::writeSchemes(const QString& lead,
                                                                     const std::function<void(SQLite::Database&)>& change)
{
    QPointer<LifeEventSchemesPage> self(this);
    // The window never waits for a merge of thousands of charts: the write follows it.
    const std::shared_ptr<void> turn = HoroscopeStore::turnBesideMerge([self, lead, change] {
        // If the page was closed while the write waited, the change is still made and the messages
        // appear over the active window.
        QWidget* where = self ? static_cast<QWidget*>(self) : QApplication::activeWindow();
        try {
            // Declared before the connection and therefore destroyed after it: it stands until the
            // connection has closed.
            const HoroscopeStore::OwnWrite own;
            // A connection of its own, because the page with its database may no longer exist by
            // now.
            SQLite::Database db = Horoscopes::open();
            change(db);
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << lead + QString::fromUtf8(e.what());
            Toast::error(where, QString::fromUtf8(e.what()));
            return;
        }
        if (self)
            self->model()->reset();
        toast(where, Texts::pick(QStringLiteral("Az életesemények a szinkronizálás után mentve."),
                                 QStringLiteral("The life events were saved after the synchronisation.")));
    });
    // No turn means that the function above was queued and will run later. Otherwise the turn is
    // held until this method returns, so it spans the write below.
    if (!turn) {
        toast(this, Texts::pick(QStringLiteral("Szinkronizálás van folyamatban: az életesemények a végén mentődnek."),
                                QStringLiteral("A synchronisation is running: the life events are saved once it has ended.")));
        return SchemeWrite::queued;
    }
    const HoroscopeStore::OwnWrite own;
    return write(lead, change) ? SchemeWrite::written : SchemeWrite::failed;
}

// The scheme is captured by value, since a queued write outlives the reference given here. Queued
// counts as saved, failed does not.
bool LifeEventSchemesPage::saved(const std::optional<LifeEventDTO>& before, const LifeEventDTO& edited)
{
    const SchemeWrite write =
        writeSchemes(QStringLiteral("Life-event scheme not saved: "), [edited](SQLite::Database& db) { edited.save(db); });
    // A queued write reads the schemes again once it is made.
    if (write != SchemeWrite::written)
        return write == SchemeWrite::queued;
    // Where a new scheme falls in the sorted or filtered list is not known here, so the table
    // counts and loads again.
    if (!before) {
        model()->reset();
        return true;
    }
    // Names are unique: the row of the saved name shows the new values, wherever it is.
    const QString name = edited.name;
    // Only cached rows are searched. A row not loaded yet needs no patch: its page is read from
    // the database when it is shown.
    model()->replace([name](const QVariant& row) { return row.value<LifeEventDTO>().name == name; },
                     QVariant::fromValue(edited));
    return true;
}

void LifeEventSchemesPage::deleted(const LifeEventDTO& scheme)
{
    // After a failed write the row stays; after a queued one it stays until the write is made and
    // resets the table.
    if (writeSchemes(QStringLiteral("Life-event scheme not deleted: "), [scheme](SQLite::Database& db) { scheme.remove(db); })
        != SchemeWrite::written)
        return;
    const QString name = scheme.name;
    const std::optional<int> row = model()->rowWhere([name](const QVariant& r) { return r.value<LifeEventDTO>().name == name; });
    // A scheme that is not among the cached rows gives -1, which removeRowAt answers with a full
    // reset, so the count is right in either case.
    model()->removeRowAt(row.value_or(-1));
}

void LifeEventSchemesPage::restore()
{
    QPointer<LifeEventSchemesPage> self(this);
    RestoreConfirmDialog::show(this, [self](bool yes) {
        // The answer may come after the page has closed, and without an open database there is
        // nothing to restore.
        if (!yes || !self || !self->m_db)
            return;
        self->writeSchemes(QStringLiteral("Life-event schemes not restored: "),
                           [](SQLite::Database& db) { Horoscopes::resetLifeEvents(db); });
        // Done whatever the write answered: after a failed or queued one the table simply reads
        // the schemes as they still are.
        self->model()->reset();
    });
}

// --- LifeEventSchemesDialog ---

LifeEventSchemesDialog::LifeEventSchemesDialog(const QString& searchText, QWidget* parent) : AbstractDialog(parent)
{
    setFrame(QMargins(0, 0, 0, 12), QMargins(15, 0, 15, 0), -1, -1);
    m_page = new LifeEventSchemesPage(searchText, this);
    setContent(m_page);
    m_close = addButton(Tr{QStringLiteral("Bezárás"), QStringLiteral("Close")}, [this] { closeWith({}); });
    // The page's own back button closes the dialog too.
    QObject::disconnect(m_page->backButton(), &QToolButton::clicked, nullptr, nullptr);
    // Has to follow the disconnect, which drops every connection of this signal and would take
    // this one with it.
    connect(m_page->backButton(), &QToolButton::clicked, this, [this] { closeWith({}); });
}

AppDialog* showLifeEventsSettingsDialog(QWidget* context, const QString& text)
{
    AppDialogOptions options;
    options.blurSigma = 8;
    options.fillWidth = true;
    options.fillHeight = true;
    // Fills the window up to a limit: a window of 1400 x 700 gives at most 1024 x 700.
    options.maxSize = [](const QSize& window) { return QSize(std::min(window.width(), 1024), std::min(window.height(), 800)); };
    return showAppDialog(context, [text] { return new LifeEventSchemesDialog(text); }, {}, options);
}

} // namespace orvelle
