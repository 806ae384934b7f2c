#include "ui/settings/life_event_schemes_page.h"

#include "core/db.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "storage/horoscopes.h"
#include "storage/life_event_list_query.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/life_event_scheme_editor.h"
#include "ui/settings/paged_table.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/abstract_dialog.h"
#include "ui/widgets/alert_dialogs.h"
#include "ui/widgets/app_dialog.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/guarded.h"
#include "ui/widgets/toast.h"
#include "wheel/fonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <SQLiteCpp/Database.h>

Q_DECLARE_METATYPE(orvelle::LifeEventDTO)

namespace orvelle {

namespace {

QColor priorityColour(int priority, const QPalette& palette)
{
    switch (priority) {
    case 1: return QColor(0x43, 0xA0, 0x47);
    case 2: return QColor(0xFB, 0x8C, 0x00);
    case 3: return QColor(0x1E, 0x88, 0xE5);
    default: return palette.color(QPalette::PlaceholderText);
    }
}

QString cellOf(const QVariant& row, int column)
{
    const LifeEventDTO s = row.value<LifeEventDTO>();
    switch (column) {
    case 0:
        return s.name;
    case 1: {
        QStringList houses;
        for (int h : s.analogies)
            houses << QString::number(h);
        return houses.isEmpty() ? QStringLiteral("\u2013") : houses.join(QStringLiteral(", "));
    }
    case 2: {
        QString letters;
        for (const Planet& p : s.determines)
            letters += p.value();
        return letters.isEmpty() ? QStringLiteral("\u2013") : letters;
    }
    case 3:
        return s.aspectDirection.toString();
    default:
        return Tr{QStringLiteral("%1. körös").arg(s.priority), QStringLiteral("%1. priority").arg(s.priority)};
    }
}

QPushButton* deleteButtonFor(QWidget* parent)
{
    auto* b = new QPushButton(Tr{QStringLiteral("Törlés"), QStringLiteral("Delete")}, parent);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; }"));
    setButtonKind(b, DialogButtonKind::text);
    return b;
}

void closeDialogOf(QWidget* w, const QVariant& value)
{
    if (AppDialog* d = AppDialog::of(w); d && !d->isClosing())
        d->closeWith(value);
}

} // namespace

// --- LifeEventSchemeDialog ---

LifeEventSchemeDialog::LifeEventSchemeDialog(const std::optional<LifeEventDTO>& scheme, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(15, 15, 15, 15);
    auto* title = new QLabel(scheme ? Tr{QStringLiteral("Életesemény szerkesztése"), QStringLiteral("Edit life event")}
                                    : Tr{QStringLiteral("Új életesemény felvétele"), QStringLiteral("New life event")},
                             this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    column->addWidget(title);
    m_editor = new LifeEventSchemeEditor(scheme, this);
    m_editor->setFixedSize(800, 480);
    column->addWidget(m_editor);
    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    if (scheme) {
        m_delete = deleteButtonFor(this);
        actions->addWidget(m_delete);
        connect(m_delete, &QPushButton::clicked, this, [this] {
            ConfirmOptions o;
            o.title = new QLabel(Tr{QStringLiteral("Megerősítés"), QStringLiteral("Confirm")});
            o.text = Tr{QStringLiteral("Valóban törli ezt az eseményt?"), QStringLiteral("Do you really want to delete this life event?")};
            QPointer<LifeEventSchemeDialog> self(this);
            confirm(this, [self](bool yes) {
                if (yes && self)
                    closeDialogOf(self, QStringLiteral("delete"));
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
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeDialogOf(this, {}); });
    connect(m_ok, &QPushButton::clicked, this, [this] { closeDialogOf(this, QStringLiteral("ok")); });
}

// --- LifeEventSchemesPage ---

LifeEventSchemesPage::LifeEventSchemesPage(const QString& searchText, QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Életesemények"), QStringLiteral("Life events")}, true, parent),
      m_searchText(searchText)
{
    try {
        m_db = std::make_unique<SQLite::Database>(DB::open(DB::horoscopesFile));
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Cannot open the chart database: ") + QString::fromUtf8(e.what());
    }
    PagedSource source;
    source.count = [this](const QString& search) {
        if (!m_db)
            throw std::runtime_error("the chart database is not open");
        return countSchemes(*m_db, search);
    };
    source.page = [this](const QString& search, int offset, int limit) {
        if (!m_db)
            throw std::runtime_error("the chart database is not open");
        QList<QVariant> rows;
        for (const LifeEventDTO& s : schemesPage(*m_db, search, offset, limit))
            rows.append(QVariant::fromValue(s));
        return rows;
    };
    source.cell = cellOf;
    source.decoration = [this](const QVariant& row, int column, int role) -> QVariant {
        const LifeEventDTO s = row.value<LifeEventDTO>();
        if (column == 4) {
            if (role == PagedTableModel::BadgeRole)
                return true;
            if (role == Qt::ForegroundRole)
                return priorityColour(s.priority, palette());
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignCenter);
        }
        if (column == 2 && !s.determines.isEmpty()) {
            if (role == Qt::FontRole) {
                QFont glyphs(Fonts::glyphFamily());
                glyphs.setPointSizeF(font().pointSizeF() * 1.4);
                return glyphs;
            }
            if (role == Qt::ForegroundRole)
                return palette().color(QPalette::Text);
        }
        return {};
    };
    // The labels follow the language each time the table is built; the model keeps them.
    const QStringList titles = {
        Tr{QStringLiteral("Esemény"), QStringLiteral("Event")},
        Tr{QStringLiteral("Analógiák"), QStringLiteral("Analogies")},
        Tr{QStringLiteral("Determinálók"), QStringLiteral("Determinants")},
        Tr{QStringLiteral("Fényszög-közeledés"), QStringLiteral("Aspect direction")},
        Tr{QStringLiteral("Prioritás"), QStringLiteral("Priority")},
    };
    m_model = new PagedTableModel(std::move(source), titles, this);
    m_model->setAppliedSearch(m_searchText);
    connect(m_model, &PagedTableModel::failed, this, [this](const QString& message) { Toast::error(this, message); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateHint(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { updateHint(); });
    // Only the click: the style keeps its own connections to the button.
    QObject::disconnect(restoreButton(), &QPushButton::clicked, nullptr, nullptr);
    connect(restoreButton(), &QPushButton::clicked, this, [this] { guarded(this, [this] { restore(); }); });
    rebuild();
}

LifeEventSchemesPage::~LifeEventSchemesPage()
{
    m_model->dispose();
    m_db.reset();
}

QString LifeEventSchemesPage::hint() const
{
    const QString n = NumExtension::format(m_model->count());
    return Tr{QStringLiteral("Keresés %1 db között.").arg(n), QStringLiteral("Searching among %1.").arg(n)};
}

void LifeEventSchemesPage::updateHint()
{
    if (m_search)
        m_search->setPlaceholderText(m_model->appliedSearch().isEmpty() ? hint() : QString());
}

QWidget* LifeEventSchemesPage::buildBody()
{
    m_model->setTitles({
        Tr{QStringLiteral("Esemény"), QStringLiteral("Event")},
        Tr{QStringLiteral("Analógiák"), QStringLiteral("Analogies")},
        Tr{QStringLiteral("Determinálók"), QStringLiteral("Determinants")},
        Tr{QStringLiteral("Fényszög-közeledés"), QStringLiteral("Aspect direction")},
        Tr{QStringLiteral("Prioritás"), QStringLiteral("Priority")},
    });
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);

    auto* tools = new QHBoxLayout();
    tools->setSpacing(10);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("schemesSearch"));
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
    m_new->setObjectName(QStringLiteral("schemesNew"));
    connect(m_new, &QPushButton::clicked, this, [this] { guarded(this, [this] { editLifeEvent(std::nullopt); }); });
    tools->addWidget(m_new);
    column->addLayout(tools);

    // Never narrower than 900: a narrower page scrolls the table sideways.
    auto* sideways = new QScrollArea(body);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table = new PagedTableView(m_model, {2, 1, 1, 1, 1}, 38);
    m_table->setObjectName(QStringLiteral("schemesTable"));
    m_table->setMinimumWidth(leastTableWidth);
    sideways->setWidget(m_table);
    connect(m_table, &PagedTableView::rowOpened, this, [this](int row) {
        guarded(this, [this, row] { editLifeEvent(m_model->record(row).value<LifeEventDTO>()); });
    });
    column->addWidget(sideways, 1);
    updateHint();
    return body;
}

bool LifeEventSchemesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        m_table->setFocus(Qt::TabFocusReason);
        return true;
    }
    return SettingsPageFrame::eventFilter(watched, event);
}

void LifeEventSchemesPage::editLifeEvent(const std::optional<LifeEventDTO>& scheme)
{
    auto* dialog = new LifeEventSchemeDialog(scheme);
    LifeEventSchemeEditor* editor = dialog->editor();
    // Taken when the dialog starts to close, while the editor still lives.
    auto edited = std::make_shared<LifeEventDTO>();
    QPointer<LifeEventSchemesPage> self(this);
    AppDialogOptions options;
    options.blurSigma = 8;
    AppDialog* shown = showAppDialog(
        this, [dialog] { return dialog; },
        [self, scheme, edited](const QVariant& result) {
            if (!self)
                return;
            if (result.toString() == QLatin1String("ok"))
                self->saved(scheme, *edited);
            else if (result.toString() == QLatin1String("delete") && scheme)
                self->deleted(*scheme);
        },
        options);
    if (shown)
        connect(shown, &AppDialog::closedWith, editor, [editor, edited] { *edited = editor->result(); });
}

void LifeEventSchemesPage::saved(const std::optional<LifeEventDTO>& before, const LifeEventDTO& edited)
{
    if (!m_db)
        return;
    try {
        edited.save(*m_db);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Life-event scheme not saved: ") + QString::fromUtf8(e.what());
        Toast::error(this, QString::fromUtf8(e.what()));
        return;
    }
    if (!before) {
        m_model->reset();
        return;
    }
    // Names are unique: the row of the saved name shows the new values, wherever it is.
    const QString name = edited.name;
    m_model->replace([name](const QVariant& row) { return row.value<LifeEventDTO>().name == name; },
                     QVariant::fromValue(edited));
}

void LifeEventSchemesPage::deleted(const LifeEventDTO& scheme)
{
    if (!m_db)
        return;
    try {
        scheme.remove(*m_db);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << QStringLiteral("Life-event scheme not deleted: ") + QString::fromUtf8(e.what());
        Toast::error(this, QString::fromUtf8(e.what()));
        return;
    }
    const QString name = scheme.name;
    const std::optional<int> row = m_model->rowWhere([name](const QVariant& r) { return r.value<LifeEventDTO>().name == name; });
    m_model->removeRowAt(row.value_or(-1));
}

void LifeEventSchemesPage::restore()
{
    QPointer<LifeEventSchemesPage> self(this);
    RestoreConfirmDialog::show(this, [self](bool yes) {
        if (!yes || !self || !self->m_db)
            return;
        try {
            Horoscopes::resetLifeEvents(*self->m_db);
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << QStringLiteral("Life-event schemes not restored: ") + QString::fromUtf8(e.what());
            Toast::error(self, QString::fromUtf8(e.what()));
        }
        self->m_model->reset();
    });
}

// --- LifeEventSchemesDialog ---

LifeEventSchemesDialog::LifeEventSchemesDialog(const QString& searchText, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    m_page = new LifeEventSchemesPage(searchText, this);
    column->addWidget(m_page, 1);
    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(15, 0, 15, 0);
    actions->addStretch(1);
    m_close = new QPushButton(Tr{QStringLiteral("Bezárás"), QStringLiteral("Close")}, this);
    setButtonKind(m_close, DialogButtonKind::text);
    actions->addWidget(m_close);
    column->addLayout(actions);
    connect(m_close, &QPushButton::clicked, this, [this] { closeDialogOf(this, {}); });
    // The page's own back button closes the dialog too.
    QObject::disconnect(m_page->backButton(), &QToolButton::clicked, nullptr, nullptr);
    connect(m_page->backButton(), &QToolButton::clicked, this, [this] { closeDialogOf(this, {}); });
}

AppDialog* showLifeEventsSettingsDialog(QWidget* context, const QString& text)
{
    AppDialogOptions options;
    options.blurSigma = 8;
    options.fillWidth = true;
    options.fillHeight = true;
    options.maxSize = [](const QSize& window) { return QSize(std::min(window.width(), 1024), std::min(window.height(), 800)); };
    return showAppDialog(context, [text] { return new LifeEventSchemesDialog(text); }, {}, options);
}

} // namespace orvelle
