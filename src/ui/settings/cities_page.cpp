#include "ui/settings/cities_page.h"

#include "core/db.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "storage/cities.h"
#include "storage/city_list_query.h"
#include "ui/widgets/city.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/paged_table.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/abstract_dialog.h"
#include "ui/widgets/alert_dialogs.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/guarded.h"
#include "ui/widgets/text_form_field_select_all.h"
#include "ui/widgets/toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>

Q_DECLARE_METATYPE(orvelle::CityDTO)

namespace orvelle {

namespace {

// Fixed at first use: a later language switch keeps them until the next run.
const QStringList& columnTitles()
{
    static const QStringList titles = {
        Tr{QStringLiteral("Település"), QStringLiteral("City")},
        Tr{QStringLiteral("Ország"), QStringLiteral("Country")},
        Tr{QStringLiteral("Szélesség"), QStringLiteral("Latitude")},
        Tr{QStringLiteral("Hosszúság"), QStringLiteral("Longitude")},
        Tr{QStringLiteral("Időzóna"), QStringLiteral("Time zone")},
    };
    return titles;
}

QString cellOf(const QVariant& row, int column)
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

bool sameId(const QVariant& row, qint64 id)
{
    return row.value<CityDTO>().id == id;
}

} // namespace

// --- CityDialog ---

CityDialog::CityDialog(const CityDTO& city, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto* title = new QLabel(city.id ? Tr{QStringLiteral("Település szerkesztése"), QStringLiteral("Edit settlement")}
                                     : Tr{QStringLiteral("Új település felvétele"), QStringLiteral("New settlement")},
                             this);
    title->setProperty("role", "dialogTitle");
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    column->addWidget(title);
    m_editor = new City(city, this);
    m_editor->setFixedSize(640, 480);
    column->addWidget(m_editor);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    if (city.id) {
        m_delete = new QPushButton(Tr{QStringLiteral("Törlés"), QStringLiteral("Delete")}, this);
        m_delete->setFlat(true);
        m_delete->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; }"));
        setButtonKind(m_delete, DialogButtonKind::text);
        actions->addWidget(m_delete);
        connect(m_delete, &QPushButton::clicked, this, [this] {
            ConfirmOptions o;
            o.title = new QLabel(Tr{QStringLiteral("Megerősítés"), QStringLiteral("Confirm")});
            o.text = Tr{QStringLiteral("Valóban törli ezt a települést?"), QStringLiteral("Do you really want to delete this settlement?")};
            QPointer<CityDialog> self(this);
            confirm(this, [self](bool yes) {
                // Only while the settlement dialog is still open.
                if (!yes || !self)
                    return;
                if (AppDialog* d = AppDialog::of(self); d && !d->isClosing())
                    d->closeWith(QStringLiteral("delete"));
            }, o);
        });
    }
    actions->addStretch(1);
    m_cancel = new QPushButton(Tr{QStringLiteral("Mégse"), QStringLiteral("Cancel")}, this);
    setButtonKind(m_cancel, DialogButtonKind::text);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    setButtonKind(m_ok, DialogButtonKind::raised);
    actions->addWidget(m_cancel);
    actions->addWidget(m_ok);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (AppDialog* d = AppDialog::of(this))
            d->closeWith();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (AppDialog* d = AppDialog::of(this))
            d->closeWith(QStringLiteral("ok"));
    });
}

// --- CitiesPage ---

CitiesPage::CitiesPage(QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Települések"), QStringLiteral("Cities")}, true, parent)
{
    try {
        m_db = std::make_unique<SQLite::Database>(DB::open(DB::citiesFile));
        // A gazetteer installed before the index existed gets it now, once.
        ensureCityNameIndex(*m_db);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Cannot open the gazetteer: ") + QString::fromUtf8(e.what());
    }
    PagedSource source;
    source.count = [this](const QString& search) {
        if (!m_db)
            throw std::runtime_error("the gazetteer is not open");
        return countCities(*m_db, search);
    };
    source.page = [this](const QString& search, int offset, int limit) {
        if (!m_db)
            throw std::runtime_error("the gazetteer is not open");
        QList<QVariant> rows;
        for (const CityDTO& c : citiesPage(*m_db, search, offset, limit))
            rows.append(QVariant::fromValue(c));
        return rows;
    };
    source.cell = cellOf;
    m_model = new PagedTableModel(std::move(source), columnTitles(), this);
    connect(m_model, &PagedTableModel::failed, this, [this](const QString& message) {
        Toast::error(this, message);
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateHint(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { updateHint(); });

    // The page's own Restore: it is not about the settings.
    // Only the click: the style keeps its own connections to the button.
    QObject::disconnect(restoreButton(), &QPushButton::clicked, nullptr, nullptr);
    connect(restoreButton(), &QPushButton::clicked, this, [this] { guarded(this, [this] { restore(); }); });
    rebuild();
}

CitiesPage::~CitiesPage()
{
    m_model->dispose();
    m_db.reset();
}

QString CitiesPage::hint() const
{
    const QString n = NumExtension::format(m_model->count());
    return Tr{QStringLiteral("Keresés %1 db között.").arg(n), QStringLiteral("Searching among %1.").arg(n)};
}

void CitiesPage::updateHint()
{
    if (m_search)
        m_search->setPlaceholderText(m_model->appliedSearch().isEmpty() ? hint() : QString());
}

QWidget* CitiesPage::buildBody()
{
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(10);

    auto* tools = new QHBoxLayout();
    tools->setSpacing(10);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("citiesSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(Icon::search, palette().color(QPalette::PlaceholderText), 20), QLineEdit::LeadingPosition);
    m_search->setText(m_searchText);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        m_model->searchChanged(text);
    });
    tools->addWidget(m_search, 1);
    m_new = new QPushButton(Icons::icon(Icon::add), Tr{QStringLiteral("Új"), QStringLiteral("New")}, body);
    m_new->setObjectName(QStringLiteral("citiesNew"));
    connect(m_new, &QPushButton::clicked, this, [this] { guarded(this, [this] { editCity(CityDTO()); }); });
    tools->addWidget(m_new);
    column->addLayout(tools);

    m_table = new PagedTableView(m_model, {4, 3, 2, 2, 2}, 40, body);
    m_table->setObjectName(QStringLiteral("citiesTable"));
    connect(m_table, &PagedTableView::rowOpened, this, [this](int row) {
        guarded(this, [this, row] { editCity(m_model->record(row).value<CityDTO>()); });
    });
    column->addWidget(m_table, 1);
    updateHint();
    return body;
}

bool CitiesPage::eventFilter(QObject* watched, QEvent* event)
{
    // Down in the search field goes on into the list.
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        m_table->setFocus(Qt::TabFocusReason);
        return true;
    }
    return SettingsPageFrame::eventFilter(watched, event);
}

void CitiesPage::changeEvent(QEvent* event)
{
    SettingsPageFrame::changeEvent(event);
}

void CitiesPage::editCity(const CityDTO& city)
{
    auto* dialog = new CityDialog(city);
    City* editor = dialog->editor();
    // The record as the editor left it, taken when the dialog starts to close.
    auto edited = std::make_shared<CityDTO>(city);
    connect(editor, &City::changed, dialog, [editor, edited] { *edited = editor->city(); });
    QPointer<CitiesPage> self(this);
    AppDialogOptions options;
    options.blurSigma = 8;
    showAppDialog(
        this, [dialog] { return dialog; },
        [self, city, edited](const QVariant& result) {
            if (!self)
                return;
            if (result.toString() == QLatin1String("ok"))
                self->saved(city, *edited);
            else if (result.toString() == QLatin1String("delete"))
                self->deleted(city);
        },
        options);
    editor->nameField()->setFocus();
}

void CitiesPage::saved(const CityDTO& before, CityDTO edited)
{
    if (!m_db)
        return;
    try {
        edited.save(*m_db);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Settlement not saved: ") + QString::fromUtf8(e.what());
        Toast::error(this, QString::fromUtf8(e.what()));
        return;
    }
    if (!before.id) {
        m_model->reset();
        return;
    }
    // Kept in place though renamed, until the list is loaded again.
    const qint64 id = *before.id;
    m_model->replace([id](const QVariant& row) { return sameId(row, id); }, QVariant::fromValue(edited));
}

void CitiesPage::deleted(const CityDTO& city)
{
    if (!m_db || !city.id)
        return;
    try {
        city.remove(*m_db);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Settlement not deleted: ") + QString::fromUtf8(e.what());
        Toast::error(this, QString::fromUtf8(e.what()));
        return;
    }
    const qint64 id = *city.id;
    const std::optional<int> row = m_model->rowWhere([id](const QVariant& r) { return sameId(r, id); });
    m_model->removeRowAt(row.value_or(-1));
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
        QString failure;
        try {
            Cities::reset(DB::path(DB::citiesFile));
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            qCWarning(lcUi).noquote() << QStringLiteral("Gazetteer not restored: ") + failure;
        }
        try {
            self->m_db = std::make_unique<SQLite::Database>(DB::open(DB::citiesFile));
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << QStringLiteral("Cannot reopen the gazetteer: ") + QString::fromUtf8(e.what());
            if (failure.isEmpty())
                failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            Toast::error(self, failure);
        self->m_model->reset();
    });
}

} // namespace orvelle
