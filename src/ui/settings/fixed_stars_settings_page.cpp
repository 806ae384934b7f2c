/*
 * Shows a star catalogue as a searchable table and lets the user switch stars in and out of the
 * fixed-star selection. The selection lives in FixedStars: the page changes it there, copies its
 * keys back into the model with currentKeys() and then raises "settings.changed". FixedStarsModel
 * keeps the whole catalogue plus a list of indexes for the rows that pass the filter, so a row
 * number is a position in the filtered list. StarDelegate paints what the model's roles report.
 * The table starts empty, and the catalogue is read from a zero-delay timer.
 */
#include "ui/settings/fixed_stars_settings_page.h"

#include "core/chart/fixed_stars.h"
#include "core/num_extension.h"
#include "core/settings/orbis_defaults.h"
#include "storage/events.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/paged_table.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/overlays/guarded.h"

#include <QApplication>
#include <QHash>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {

namespace {

// Width shares of the five columns after the check box. They add up to 10, the divisor in
// layoutColumns(), and the header titles take the same numbers as stretches, so titles and columns
// line up. Change them together with that divisor.
const int flexes[] = {3, 2, 2, 2, 1};
constexpr int boxWidth = 48;

// Writes a sign for positive values and at least one decimal: 2 gives "+2.0", -1.46 stays "-1.46"
// and 0 gives "0.0". A text in exponent form gets no ".0", which would spoil it.
QString magnitudeText(double m)
{
    QString n = QString::number(m, 'g', QLocale::FloatingPointShortest);
    if (!n.contains(QLatin1Char('.')) && !n.contains(QLatin1Char('e')))
        n += QStringLiteral(".0");
    return m > 0 ? QStringLiteral("+") + n : n;
}

// The keys of this run's selection.
QSet<QString> currentKeys()
{
    // Read anew after each change rather than patched, so the table shows what the selection
    // really holds.
    QSet<QString> keys;
    for (const FixedStarEntry& e : FixedStars::current())
        keys.insert(e.key);
    return keys;
}

// Paints the cells entirely by itself, without the base class, so a row can have a cursor tint, a
// drawn check box and a second line for aliases. The look depends only on the model's roles and
// the palette.
class StarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QPalette& pal = option.palette;
        // The cursor's tint goes before the stripe of the odd rows. It is made from the highlight
        // colour according to the base: 170 lightens it on a light base, while a factor below 100,
        // as 60 is, darkens it on a dark one.
        QColor background = Qt::transparent;
        if (index.data(FixedStarsModel::CursorRole).toBool())
            background = pal.color(QPalette::Highlight).lighter(pal.color(QPalette::Base).lightness() > 128 ? 170 : 60);
        else if (index.row() % 2 == 1)
            background = QColor(0, 0, 0, 31);
        painter->fillRect(option.rect, background);
        if (index.column() == 0) {
            QStyleOptionButton box;
            // The left edge of 14 equals the left margin of the header, which puts the boxes under
            // the header's own box.
            box.rect = QRect(option.rect.left() + 14, option.rect.center().y() - 9, 18, 18);
            box.state = QStyle::State_Enabled | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            // The view's style draws the box when there is a view, else the application's.
            const QWidget* w = option.widget;
            (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_CheckBox, &box, painter, w);
            // This early way out needs its own restore() to match the save() above.
            painter->restore();
            return;
        }
        const QRect cell = option.rect.adjusted(8, 0, -8, 0);
        QColor colour = index.column() == 1 ? pal.color(QPalette::Text) : pal.color(QPalette::PlaceholderText);
        // Comes after the column's colour and overrides it, so the placeholder text of a star
        // without a name looks disabled.
        if (index.data(FixedStarsModel::UnnamedRole).toBool())
            colour = pal.color(QPalette::Disabled, QPalette::Text);
        const QString aliases = index.data(FixedStarsModel::AliasesRole).toString();
        painter->setFont(option.font);
        painter->setPen(colour);
        const QFontMetrics fm(option.font);
        if (aliases.isEmpty()) {
            painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(index.data().toString(), Qt::ElideRight, cell.width()));
        } else {
            QFont small = option.font;
            small.setPixelSize(11);
            const QFontMetrics sm(small);
            // Centres the two lines as one block. With heights of 16 and 13 the block starts 14
            // above the middle, and the alias line starts 16 below that.
            const int top = option.rect.center().y() - (fm.height() + sm.height()) / 2;
            painter->drawText(QRect(cell.left(), top, cell.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              fm.elidedText(index.data().toString(), Qt::ElideRight, cell.width()));
            painter->setFont(small);
            painter->setPen(pal.color(QPalette::Link));
            painter->drawText(QRect(cell.left(), top + fm.height(), cell.width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              sm.elidedText(aliases, Qt::ElideRight, cell.width()));
        }
        painter->restore();
    }
};

} // namespace

// --- FixedStarsModel ---

void FixedStarsModel::setStars(QList<CatalogueStar> stars)
{
    // m_shown and m_cursor refer to positions in m_stars, so they are renewed within the same
    // reset; a view never sees old rows on new stars.
    beginResetModel();
    m_stars = std::move(stars);
    m_shown.clear();
    for (int i = 0; i < m_stars.size(); ++i)
        m_shown.append(i);
    m_cursor.reset();
    endResetModel();
}

// Searches the whole catalogue each time, not the rows now shown, so a shorter text brings rows
// back. Letter case does not matter, and an empty text shows everything.
void FixedStarsModel::applyFilter(const QString& text)
{
    const QString f = text.toLower();
    beginResetModel();
    m_shown.clear();
    for (int i = 0; i < m_stars.size(); ++i) {
        const CatalogueStar& s = m_stars[i];
        bool match = f.isEmpty() || s.name.toLower().contains(f) || s.nomenclature.toLower().contains(f);
        // Aliases are tried only when name and nomenclature did not match, and the loop stops at
        // the first hit. "age" finds Hadar through its alias "Agena".
        for (int a = 0; !match && a < s.aliases.size(); ++a)
            match = s.aliases[a].toLower().contains(f);
        if (match)
            m_shown.append(i);
    }
    // The cursor is a row number and would point at a different star after filtering.
    m_cursor.reset();
    endResetModel();
}

bool FixedStarsModel::isChosen(const CatalogueStar& star) const
{
    if (m_chosen.contains(star.key()))
        return true;
    // A key of the selection may be an alias the catalogue files under another name
    // ("Agena" is Hadar's): the star's row shows it.
    for (const QString& alias : star.aliases)
        if (m_chosen.contains(alias))
            return true;
    return false;
}

// Gives the key together with the aliases, since the selection may hold the star under one of
// those. The first star with the key counts; an unknown key comes back without aliases.
StarNames FixedStarsModel::namesOf(const QString& key) const
{
    for (const CatalogueStar& s : m_stars)
        if (s.key() == key)
            return {key, s.aliases};
    return {key, {}};
}

void FixedStarsModel::setChosen(QSet<QString> keys)
{
    m_chosen = std::move(keys);
    // Only the check marks depend on the selection, so column 0 is enough. With no rows there is
    // no valid index to announce.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_shown.size()) - 1, 0), {Qt::CheckStateRole});
}

void FixedStarsModel::setCursor(std::optional<int> row)
{
    m_cursor = row;
    // Announces all rows and columns: the tint covers the full row, and the row the cursor left
    // must be painted again as well.
    if (!m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_shown.size()) - 1, columnCount() - 1), {CursorRole});
}

bool FixedStarsModel::allShownChosen() const
{
    // Without this an empty result would count as fully chosen, and the header box would show a
    // check mark over no rows.
    if (m_shown.isEmpty())
        return false;
    for (int i : m_shown)
        if (!isChosen(m_stars[i]))
            return false;
    return true;
}

bool FixedStarsModel::someShownChosen() const
{
    for (int i : m_shown)
        if (isChosen(m_stars[i]))
            return true;
    return false;
}

int FixedStarsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int FixedStarsModel::columnCount(const QModelIndex& parent) const
{
    // The check box column and the five that flexes describes.
    return parent.isValid() ? 0 : 6;
}

QVariant FixedStarsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const CatalogueStar& s = shown(index.row());
    switch (role) {
    case CursorRole:
        return m_cursor == index.row();
    case Qt::CheckStateRole:
        // Other columns return an empty value, so they report no check state.
        return index.column() == 0 ? QVariant(isChosen(s) ? Qt::Checked : Qt::Unchecked) : QVariant();
    case UnnamedRole:
        return index.column() == 1 && s.name.isEmpty();
    case AliasesRole:
        return index.column() == 1 ? s.aliases.join(QStringLiteral(", ")) : QString();
    case Qt::DisplayRole:
        switch (index.column()) {
        case 1: return s.name.isEmpty() ? QString(Tr{QStringLiteral("Névtelen"), QStringLiteral("Unnamed")}) : s.name;
        case 2: return s.nomenclature;
        case 3: return DoubleExtension::toArcString(s.rightAscension);
        case 4: return DoubleExtension::toAngleString(s.declination);
        case 5: return magnitudeText(s.magnitude);
        default: return {};
        }
    default:
        return {};
    }
}

// --- FixedStarsSettingsPage ---

FixedStarsSettingsPage::FixedStarsSettingsPage(const QString& catalogue, QWidget* parent, const OneShot::Factory& timers)
    : SettingsPageFrame(Tr{QStringLiteral("Állócsillagok"), QStringLiteral("Fixed stars")}, true, parent),
      m_model(new FixedStarsModel(this)), m_debounce(OneShot::make(timers))
{
    // Works before the catalogue is there: the keys are kept and matched against the stars once
    // they arrive.
    m_model->setChosen(currentKeys());
    // A reset of the model gives the columns their default widths back.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { layoutColumns(); });
    rebuild();
    // Read after the first frame, so the page shows at once.
    QPointer<FixedStarsSettingsPage> self(this);
    QTimer::singleShot(0, this, [self, catalogue] {
        if (!self)
            return;
        self->m_model->setStars(readFixedStarCatalogue(catalogue));
        // The reading brought in all rows, so a filter set in the meantime has to be applied
        // again.
        if (!self->m_filter.isEmpty())
            self->m_model->applyFilter(self->m_filter);
        // The hint names the number of stars, which was still zero when the field was built.
        if (self->m_search && self->m_filter.isEmpty())
            self->m_search->setPlaceholderText(self->hint());
        // Last, because the header box depends on which rows are shown and which of them are
        // chosen.
        self->refreshAllBox();
    });
}

FixedStarsSettingsPage::~FixedStarsSettingsPage()
{
    // The waiting callback captures the page and must not run after it is gone.
    m_debounce->cancel();
}

QString FixedStarsSettingsPage::hint() const
{
    const QString n = NumExtension::format(m_model->stars().size());
    return Tr{QStringLiteral("Keresés %1 db között.").arg(n), QStringLiteral("Searching among %1.").arg(n)};
}

// Creates the widgets only. The model, the typed text and the filter belong to the page, so a
// rebuilt body takes up the same state.
QWidget* FixedStarsSettingsPage::buildBody()
{
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("starsSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(Icon::search, palette().color(QPalette::PlaceholderText), 20), QLineEdit::LeadingPosition);
    // Set before textChanged is connected, so putting the old text back does not start the
    // debounce.
    m_search->setText(m_searchText);
    m_search->setPlaceholderText(m_filter.isEmpty() ? hint() : QString());
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        // The filter runs once typing pauses, since it scans the whole catalogue. m_searchText
        // follows at once, while m_filter holds what is really applied.
        m_debounce->start(PagedTableModel::debounceMs, [this, text] {
            // Typing a letter and deleting it again ends with the same text; skipping it keeps the
            // cursor, which a filter run would clear.
            if (text == m_filter)
                return;
            m_filter = text;
            m_model->applyFilter(text);
            m_search->setPlaceholderText(m_filter.isEmpty() ? hint() : QString());
            refreshAllBox();
        });
    });
    column->addWidget(m_search);

    auto* area = new QWidget(body);
    auto* areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(0);
    auto* header = new QFrame(area);
    header->setObjectName(QStringLiteral("starsHeader"));
    header->setFixedHeight(45);
    header->setStyleSheet(QStringLiteral("#starsHeader { border-bottom: 1px solid rgba(0,0,0,31); }"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 0, 0, 0);
    headerRow->setSpacing(0);
    m_all = new QCheckBox(header);
    m_all->setObjectName(QStringLiteral("starsAll"));
    m_all->setTristate(true);
    // With the left margin of 14 this makes up boxWidth, so the first title starts where the
    // table's second column does.
    m_all->setFixedWidth(boxWidth - 14);
    // The box shows the state; a click decides from what it showed.
    connect(m_all, &QCheckBox::clicked, this, [this] {
        // Asks the model, not the box, because the click has already moved the box to its next
        // state. With 3 of 10 shown stars chosen the click clears them; with none chosen it
        // selects all 10.
        const bool wasEmpty = !m_model->someShownChosen();
        toggleAll(wasEmpty);
    });
    headerRow->addWidget(m_all);
    const QStringList titles = {
        Tr{QStringLiteral("Állócsillag"), QStringLiteral("Fixed Star")},
        Tr{QStringLiteral("Nomenklatúra"), QStringLiteral("Nomenclature")},
        Tr{QStringLiteral("Rektaszcenzió"), QStringLiteral("Rectascension")},
        Tr{QStringLiteral("Deklináció"), QStringLiteral("Declination")},
        Tr{QStringLiteral("Fényesség"), QStringLiteral("Brightness")},
    };
    for (int i = 0; i < titles.size(); ++i) {
        auto* title = new ElidedLabel(titles[i].toUpper(), header);
        QFont f = title->font();
        f.setWeight(QFont::DemiBold);
        title->setFont(f);
        title->setContentsMargins(8, 0, 8, 0);
        title->setMinimumWidth(1);
        headerRow->addWidget(title, flexes[i]);
    }
    // Leaves room for the table's vertical scroll bar, which is always on; otherwise the titles
    // would spread wider than the columns.
    headerRow->addSpacing(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    areaColumn->addWidget(header);

    m_table = new QTableView(area);
    m_table->setObjectName(QStringLiteral("starsTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new StarDelegate(m_table));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One height for all rows is what lets scrollToRow() compute a position by multiplying.
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Makes the scroll bar count in pixels, the unit scrollToRow() works in, rather than in rows.
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->viewport()->setCursor(Qt::PointingHandCursor);
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    // A click on a row moves the cursor there and turns its star over.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        m_model->setCursor(index.row());
        const CatalogueStar& star = m_model->shown(index.row());
        toggle(star.key(), !m_model->isChosen(star));
    });
    areaColumn->addWidget(m_table, 1);
    column->addWidget(area, 1);
    refreshAllBox();
    return body;
}

bool FixedStarsSettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && event->type() == QEvent::Resize)
        layoutColumns();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Down leaves the search field for the table, where the arrow keys then move the cursor.
        if (watched == m_search && key->key() == Qt::Key_Down) {
            m_table->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == m_table) {
            const int count = m_model->shownCount();
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                // std::clamp() needs a lower bound not above the upper one, which fails with no
                // rows, where count - 1 is -1.
                if (count > 0) {
                    const bool down = key->key() == Qt::Key_Down;
                    // Without a cursor both keys start at the top: Down gives -1 + 1 and Up gives
                    // 1 - 1. With 5 rows, Down on row 4 stays on 4.
                    const int row = std::clamp(down ? m_model->cursor().value_or(-1) + 1 : m_model->cursor().value_or(1) - 1, 0, count - 1);
                    m_model->setCursor(row);
                    scrollToRow(row);
                }
                // Taken even when there are no rows, so the table's own arrow handling never runs
                // beside the cursor.
                return true;
            }
            // Space does nothing here until a row has the cursor. Filtering clears the cursor, so
            // it cannot switch a star that is no longer where it was.
            if (key->key() == Qt::Key_Space && m_model->cursor()) {
                const CatalogueStar& star = m_model->shown(*m_model->cursor());
                toggle(star.key(), !m_model->isChosen(star));
                return true;
            }
        }
    }
    return SettingsPageFrame::eventFilter(watched, event);
}

void FixedStarsSettingsPage::layoutColumns()
{
    // A model reset can ask for the layout when there is no table yet.
    if (!m_table)
        return;
    const int width = m_table->viewport()->width() - boxWidth;
    m_table->setColumnWidth(0, boxWidth);
    int used = 0;
    for (int i = 0; i < 5; ++i) {
        // Whole-number division drops fractions, so the last column takes what is left. For 605
        // the first four get 181, 121, 121 and 121, and the last gets 61 instead of 60.
        const int w = i == 4 ? width - used : width * flexes[i] / 10;
        m_table->setColumnWidth(i + 1, w);
        used += w;
    }
}

// Scrolls as little as possible: a row above the view goes to its top edge, one below to its
// bottom edge, and a visible one moves nothing. If rows were 40 high in a view of 400 scrolled to
// 0, row 12 would end at 520 and the bar would go to 120.
void FixedStarsSettingsPage::scrollToRow(int row)
{
    QScrollBar* bar = m_table->verticalScrollBar();
    const int top = row * rowHeight;
    const int h = m_table->viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight > bar->value() + h)
        bar->setValue(top + rowHeight - h);
}

void FixedStarsSettingsPage::refreshAllBox()
{
    if (!m_all)
        return;
    const bool all = m_model->allShownChosen();
    const bool some = m_model->someShownChosen();
    // Sets the state without a clicked signal, so it does not run toggleAll(). It also replaces
    // whatever state the user's click gave the box.
    m_all->setCheckState(all ? Qt::Checked : (some ? Qt::PartiallyChecked : Qt::Unchecked));
}

// The order matters: the selection changes first, then the model and the header box take it over,
// and the event goes out last, when the page already agrees with the selection.
void FixedStarsSettingsPage::toggle(const QString& key, bool on)
{
    FixedStars::switchStars({m_model->namesOf(key)}, on);
    m_model->setChosen(currentKeys());
    refreshAllBox();
    Events::trigger(QStringLiteral("settings.changed"));
}

void FixedStarsSettingsPage::toggleAll(bool on)
{
    // The names of every shown star, with the catalogue indexed once (as namesOf finds them), so
    // thousands of shown stars take no longer than reading them.
    const QList<CatalogueStar>& stars = m_model->stars();
    // Holds the first position of each key, the same star namesOf() would find when a key occurs
    // twice.
    QHash<QString, qsizetype> firstWithKey;
    firstWithKey.reserve(stars.size());
    for (qsizetype i = 0; i < stars.size(); ++i)
        if (!firstWithKey.contains(stars[i].key()))
            firstWithKey.insert(stars[i].key(), i);
    QList<StarNames> shown;
    shown.reserve(m_model->shownCount());
    for (int row = 0; row < m_model->shownCount(); ++row) {
        const QString key = m_model->shown(row).key();
        const auto star = firstWithKey.constFind(key);
        shown.append({key, star != firstWithKey.cend() ? stars[*star].aliases : QStringList()});
    }
    // Passes the shown stars in one call and raises one event after it, instead of one per star.
    // Stars hidden by the filter are not in the list.
    FixedStars::switchStars(shown, on);
    m_model->setChosen(currentKeys());
    refreshAllBox();
    Events::trigger(QStringLiteral("settings.changed"));
}

void FixedStarsSettingsPage::restore()
{
    QPointer<FixedStarsSettingsPage> self(this);
    // The answer comes later, so the page is held by a QPointer. A refusal, or a page that has
    // closed by then, leaves the selection untouched.
    RestoreConfirmDialog::show(this, [self](bool yes) {
        if (!yes || !self)
            return;
        FixedStars::restore(FixedStarsDefaults());
        self->m_model->setChosen(currentKeys());
        self->refreshAllBox();
        // Announced like a toggle, so the chart follows at once.
        Events::trigger(QStringLiteral("settings.changed"));
    });
}

} // namespace orvelle
