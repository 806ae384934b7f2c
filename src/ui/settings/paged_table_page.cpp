/*
 * Joins a search field, a paged table and a database connection into a settings page, and holds
 * the dialog in which a record is edited. Typed text goes to the model, whose resets and removed
 * rows come back as a new hint in the field. A failed read is told in a toast and sets a flag,
 * which makes the next "sync.ready" event reset the model. The model has to be set before the body
 * is built, since the body reads it at once. In the dialog, OK passes through confirmOk, while the
 * other ways out pass through keepOnClose, which may hold the dialog open for a question.
 */
#include "ui/settings/paged_table_page.h"

#include "core/db.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "storage/events.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/settings/paged_table.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/alert_dialogs.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/style/font_size.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/preferred_size.h"
#include "ui/widgets/overlays/toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>

namespace orvelle {

// --- PagedTablePage ---

PagedTablePage::PagedTablePage(Tr title, Look look, const QString& searchText, QWidget* parent, OneShot::Factory timers)
    : SettingsPageFrame(std::move(title), true, parent), m_look(std::move(look)), m_searchText(searchText),
      m_timers(std::move(timers))
{
}

PagedTablePage::~PagedTablePage()
{
    // The model is a child of the page, so QObject deletes it only after the page's own members
    // are gone. Its timers are stopped here first, while the connection its source reads from
    // still exists.
    if (m_model)
        m_model->dispose();
    m_db.reset();
}

void PagedTablePage::openDatabase(const QString& file, const char* what,
                                  const std::function<void(SQLite::Database&)>& ready)
{
    try {
        // The connection is stored before `ready` runs, so a throw from `ready` leaves it usable;
        // a throw from the opening leaves m_db as it was.
        m_db = std::make_unique<SQLite::Database>(DB::open(file));
        if (ready)
            ready(*m_db);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Cannot open the %1: ").arg(QLatin1String(what)) + QString::fromUtf8(e.what());
    }
}

SQLite::Database& PagedTablePage::database(const char* what) const
{
    if (!m_db)
        throw std::runtime_error(std::string("the ") + what + " is not open");
    return *m_db;
}

void PagedTablePage::setSource(PagedSource source, const QStringList& titles)
{
    // The page is the model's parent and so owns it. The timer factory is copied and stays with
    // the page.
    m_model = new PagedTableModel(std::move(source), titles, this, m_timers);
    m_model->setAppliedSearch(m_searchText);
    connect(m_model, &PagedTableModel::failed, this, [this](const QString& message) { tellReadFailure(message); });
    // The first count ran before anyone listened: told once the page stands in the window.
    if (const QString failure = m_model->failure(); !failure.isEmpty())
        QTimer::singleShot(0, this, [this, failure] { tellReadFailure(failure); });
    // What could not be read is read again once a synchronisation has let go of the file.
    QPointer<PagedTablePage> self(this);
    m_onEvent = Events::on([self](const Event& e) {
        if (self && self->m_readFailed && e.name == QLatin1String("sync.ready"))
            guarded(self, [&] {
                // Cleared before the reset: the reset counts again, and if that count fails too,
                // tellReadFailure sets the flag anew. Cleared afterwards, the flag would be lost
                // and the next synchronisation would not retry.
                self->m_readFailed = false;
                self->m_model->reset();
            });
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateHint(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { updateHint(); });
}

void PagedTablePage::tellReadFailure(const QString& reason)
{
    m_readFailed = true;
    Toast::error(this, Texts::pick(QStringLiteral("A lista nem olvasható be: "), QStringLiteral("The list could not be read: "))
                           + reason);
}

// No transaction is opened here, so a change whose statements must stand or fall together has to
// bring its own. The lead goes only to the log; the toast shows the exception's text alone.
bool PagedTablePage::write(const QString& lead, const std::function<void(SQLite::Database&)>& change)
{
    if (!m_db)
        return false;
    try {
        change(*m_db);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << lead + QString::fromUtf8(e.what());
        Toast::error(this, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QString PagedTablePage::hint() const
{
    const QString n = NumExtension::format(m_model->count());
    return Tr{QStringLiteral("Keresés %1 db között.").arg(n), QStringLiteral("Searching among %1.").arg(n)};
}

void PagedTablePage::updateHint()
{
    // The field is missing until the body is built, though the model can reset earlier. The count
    // covers only rows matching the applied search, so it is shown as the list's size only when
    // that search is empty.
    if (m_search)
        m_search->setPlaceholderText(m_model->appliedSearch().isEmpty() ? hint() : QString());
}

QWidget* PagedTablePage::buildBody()
{
    m_model->setTitles(titles());
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(m_look.margins);
    column->setSpacing(10);

    auto* tools = new QHBoxLayout();
    tools->setSpacing(10);
    m_search = new QLineEdit(body);
    m_search->setObjectName(m_look.name + QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(Icon::search, palette().color(QPalette::PlaceholderText), 20), QLineEdit::LeadingPosition);
    // Set before textChanged is connected, so putting the kept text back does not start a new
    // search.
    m_search->setText(m_searchText);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Kept in the page as well, so that a body built again starts with the same text.
        m_searchText = text;
        m_model->searchChanged(text);
    });
    tools->addWidget(m_search, 1);
    // The page gives the keys to its search field, as the browser does: typing on the page searches.
    setFocusProxy(m_search);
    m_new = new QPushButton(Icons::icon(Icon::add), Tr{QStringLiteral("Új"), QStringLiteral("New")}, body);
    m_new->setObjectName(m_look.name + QStringLiteral("New"));
    connect(m_new, &QPushButton::clicked, this, [this] { guarded(this, [this] { newRecord(); }); });
    tools->addWidget(m_new);
    column->addLayout(tools);

    m_table = new PagedTableView(m_model, m_look.flexes, m_look.rowHeight);
    m_table->setObjectName(m_look.name + QStringLiteral("Table"));
    connect(m_table, &PagedTableView::rowOpened, this, [this](int row) { guarded(this, [this, row] { openRecord(row); }); });
    // With a least width of 900, an area 700 wide keeps the table at 900 and scrolls it sideways;
    // an area 1100 wide stretches it to 1100, because the area resizes its widget.
    if (m_look.leastTableWidth > 0) {
        auto* sideways = new QScrollArea(body);
        sideways->setFrameShape(QFrame::NoFrame);
        sideways->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
        sideways->setWidgetResizable(true);
        // The table scrolls its own rows, so a second vertical bar around it is not wanted.
        sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_table->setMinimumWidth(m_look.leastTableWidth);
        sideways->setWidget(m_table);
        column->addWidget(sideways, 1);
    } else {
        column->addWidget(m_table, 1);
    }
    // A new field has no placeholder yet, and building it causes no model reset that would set
    // one.
    updateHint();
    return body;
}

bool PagedTablePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        // The press is consumed, so this first Down only moves the focus into the table.
        m_table->setFocus(Qt::TabFocusReason);
        return true;
    }
    return SettingsPageFrame::eventFilter(watched, event);
}

// --- RecordDialog ---

RecordDialog::RecordDialog(const QString& title, const QMargins& margins, QWidget* parent)
    : AbstractDialog(parent), m_titleText(title)
{
    // The editor's own frame: no gap of an alert between the parts, a larger title.
    setFrame(margins, QMargins(), 8, -1);
    auto* label = new QLabel(title, this);
    label->setProperty("role", "dialogTitle");
    QFont f = label->font();
    f = scaledFont(f, 1.4);
    label->setFont(f);
    setTitleWidget(label);
    label->setContentsMargins(0, 0, 0, 0);
}

void RecordDialog::setEditor(QWidget* editor, const QSize& size, const QString& deleteQuestion)
{
    setContent(preferringSize(editor, size));

    if (!deleteQuestion.isEmpty()) {
        m_delete = addLeadingButton(Tr{QStringLiteral("Törlés"), QStringLiteral("Delete")}, [this, deleteQuestion] {
            ConfirmOptions o;
            o.title = new QLabel(Tr{QStringLiteral("Megerősítés"), QStringLiteral("Confirm")});
            o.text = deleteQuestion;
            QPointer<RecordDialog> self(this);
            confirm(this, [self](bool yes) {
                // Only while the record's dialog is still open.
                if (yes && self)
                    self->closeWith(QStringLiteral("delete"));
            }, o);
        });
        m_delete->setFlat(true);
        m_delete->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; }"));
    }
    m_cancel = addButton(Tr{QStringLiteral("Mégse"), QStringLiteral("Cancel")}, [this] {
        if (!keepOnClose())
            closeWith({});
    });
    m_ok = addButton(QStringLiteral("OK"), [this] { okPressed(); }, DialogButtonKind::raised);
}

void RecordDialog::showEvent(QShowEvent* event)
{
    AbstractDialog::showEvent(event);
    // Escape and a click beside the box go through Cancel's question.
    if (AppDialog* holder = AppDialog::of(this)) {
        QPointer<RecordDialog> self(this);
        holder->setCloseGuard([self] { return self && self->keepOnClose(); });
    }
}

void RecordDialog::okPressed()
{
    // Checked here and again in the callback, because confirmOk may answer much later, after its
    // own question, when the dialog may be closed or deleted.
    if (isClosed())
        return;
    QPointer<RecordDialog> self(this);
    confirmOk([self](bool proceed) {
        if (self && proceed && !self->isClosed())
            self->closeWith(QStringLiteral("ok"));
    });
}

bool RecordDialog::keepOnClose()
{
    // A second Escape or Cancel while the question is up keeps the dialog and does not stack
    // another question.
    if (m_asking)
        return true;
    // Both are needed: a question without changes, or changes without a question, lets the dialog
    // close at once.
    if (m_changedQuestion.isEmpty() || !hasTypedWork())
        return false;
    m_asking = true;
    auto* question = new SaveChangesDialog(Tr{QStringLiteral("Nem mentett változások"), QStringLiteral("Unsaved changes")},
                                           m_changedQuestion);
    QPointer<RecordDialog> self(this);
    question->show(this, [self](const QVariant& answer) {
        if (!self)
            return;
        // Cleared whatever the answer, so that after staying on the editor the next Cancel asks
        // again.
        self->m_asking = false;
        if (!answer.isValid())
            return; // Cancel: the editor stays as typed
        guarded(self, [&] {
            // True saves by way of OK, which may ask its own question and still leave the dialog
            // open; false drops the changes.
            if (answer.toBool())
                self->okPressed();
            else
                self->closeWith({});
        });
    });
    // The caller must not close the dialog itself, even if the changes end up dropped: the answer
    // closes it later.
    return true;
}

// The functions are kept and called later, so whatever they capture must live as long as the
// dialog may call them.
void RecordDialog::setTypedWork(std::function<bool()> changed, std::function<QString()> name,
                                std::function<bool()> save)
{
    m_changed = std::move(changed);
    m_name = std::move(name);
    m_save = std::move(save);
}

bool RecordDialog::hasTypedWork() const
{
    return m_changed && m_changed();
}

QString RecordDialog::typedWorkName() const
{
    return m_name ? m_name() : QString();
}

void RecordDialog::saveTypedWork(std::function<void(bool saved)> done)
{
    if (!m_save) {
        done(false);
        return;
    }
    QPointer<RecordDialog> self(this);
    confirmOk([self, done](bool proceed) {
        // The order matters: the save runs only if the dialog still exists and confirmOk agreed.
        // Otherwise, or when the save fails, `done` gets false and the dialog is not closed here.
        if (!self || !proceed || !self->m_save()) {
            done(false);
            return;
        }
        // Closed without "ok", since the record is already saved, and before `done`, so the caller
        // goes on with the dialog already told to close.
        self->closeWith({});
        done(true);
    });
}

} // namespace orvelle
