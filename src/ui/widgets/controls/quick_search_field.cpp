#include "ui/widgets/controls/quick_search_field.h"

#include "calc/calc.h"
#include "calc/threads.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/quick_search_query.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "wheel/themes.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QListWidgetItem>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace orvelle {

namespace {

QString stringOf(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

// A suggestion painted: the name on one line, under it in the hint colour its date and place,
// each cut with an ellipsis, and the open icon at the end. The row's background, highlight and
// divider are the list's own.
class SuggestionRowPainter : public QStyledItemDelegate {
public:
    static constexpr int kIconSize = 20;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        panel.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

        const ThemeData& theme = ThemeData::current();
        const QRect inner = option.rect.adjusted(16, 4, -12, -4);
        const QRect icon(inner.right() + 1 - kIconSize, inner.center().y() - kIconSize / 2, kIconSize, kIconSize);
        const int textWidth = std::max(0, inner.width() - kIconSize - 12);
        const QRect name(inner.left(), inner.top(), textWidth, inner.height() / 2);
        const QRect detail(inner.left(), name.bottom() + 1, textWidth, inner.height() - name.height());
        painter->save();
        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
        painter->setPen(theme.hintColor);
        painter->drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(index.data(QuickSearchTextField::kDetailRole).toString(), Qt::ElideRight,
                                             textWidth));
        painter->drawPixmap(icon, openIcon(theme.colorScheme.onSurfaceVariant, painter->device()->devicePixelRatioF()));
        painter->restore();
    }

private:
    // Made once per colour and pixel ratio, not for every row painted.
    const QPixmap& openIcon(const QColor& color, qreal dpr) const
    {
        if (m_icon.isNull() || m_iconColor != color || m_icon.devicePixelRatio() != dpr) {
            m_icon = Icons::pixmap(Icon::openExternal, kIconSize, color, dpr);
            m_iconColor = color;
        }
        return m_icon;
    }

    mutable QPixmap m_icon;
    mutable QColor m_iconColor;
};

// A suggestion's chart as the opening worker sends it: read and computed, its row stamped as
// opened and the recent list read after that, or why the stamp could not be written.
struct QuickSearchOpening {
    RadixHoroscopePtr chart;
    HoroscopeManager::OpenStamp stamp;
    QString stampError;
};

} // namespace

QuickSearchTextField::QuickSearchTextField(QuickSearchOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("quickSearchField"));
    setMaximumWidth(kMaxWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_field = new AutocompleteField(
        [this](const QString& text, OptionsReply reply) { debouncedFetch(text, std::move(reply)); }, this);
    m_field->setObjectName(QStringLiteral("quickSearchAutocomplete"));
    m_field->setMaxOptions(m_options.maxOptions);
    m_field->setElevation(m_options.elevation);
    m_field->setOptionsPadding(m_options.optionsInset);
    if (m_options.optionsColor)
        m_field->setOptionsColor(*m_options.optionsColor);
    m_field->setItemPainter(new SuggestionRowPainter(), [](QListWidgetItem* item, const Json& suggestion) {
        item->setText(stringOf(suggestion, "name"));
        item->setData(kDetailRole, detailOf(suggestion));
    });
    m_field->setEnabled(m_options.enabled);
    // Not focused by itself.
    m_field->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(m_field);
    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("quickSearchFailure"));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->setContentsMargins(20, 2, 20, 0);
    m_failure->hide();
    layout->addWidget(m_failure);
    applyLook();

    m_debounce = new QTimer(this);
    m_debounce->setObjectName(QStringLiteral("quickSearchPause"));
    m_debounce->setSingleShot(true);
    connect(m_debounce, &QTimer::timeout, this, [this] { guarded(this, [&] { query(); }); });
    connect(m_field, &AutocompleteField::selected, this,
            [this](const Json& suggestion) { guarded(this, [&] { openSuggestion(suggestion); }); });
}

QuickSearchTextField::~QuickSearchTextField()
{
    // A query under way reads the database alone: it ends by itself, its answer going nowhere.
    if (m_worker)
        m_worker->release();
    // An opening under way writes its stamp and ends by itself; its chart goes nowhere.
    if (m_opener)
        m_opener->release();
}

QSize QuickSearchTextField::sizeHint() const
{
    return {kMaxWidth, QWidget::sizeHint().height()};
}

QLineEdit* QuickSearchTextField::lineEdit() const
{
    return m_field->lineEdit();
}

void QuickSearchTextField::setMaxOptions(int maxOptions)
{
    m_options.maxOptions = maxOptions;
    m_field->setMaxOptions(maxOptions);
}

void QuickSearchTextField::debouncedFetch(const QString& text, OptionsReply reply)
{
    // A request superseded within the pause is dropped, and so is the answer of a query still
    // running: their text is no longer the field's.
    m_debounce->stop();
    tellFailure(QString());
    ++m_request;
    m_answerReply = nullptr;
    if (m_worker)
        m_worker->cancel();
    m_pendingText = text;
    m_pendingReply = std::move(reply);
    m_debounce->start(int(m_options.debounce.count()));
}

void QuickSearchTextField::query()
{
    m_answerReply = std::exchange(m_pendingReply, nullptr);
    const QString text = m_pendingText;
    emit queried(text);
    if (!m_worker) {
        m_worker = new WorkerThread(this);
        connect(m_worker, &WorkerThread::message, this,
                [this](const WorkerMessage& m) { guarded(this, [&] { onAnswer(m); }); });
    }
    m_worker->post(
        [text, limit = m_options.limit](const WorkerThread::Job& job) {
            if (job.cancelled())
                return;
            QList<Json> rows;
            try {
                rows = QuickSearchQuery::fetchSuggestions(text, limit);
            } catch (const ChartDatabaseKeptAside&) {
                // Its notice names the kept file; under the field, what became of the search.
                job.send({QStringLiteral("error"),
                          Texts::pick(QStringLiteral("a horoszkóp-adatbázis sérült: félre lett téve, és új, üres adatbázis készült."),
                                      QStringLiteral("the chart database is damaged: it was kept aside and a new, empty one was created.")),
                          job.requestId()});
                return;
            }
            job.send({QStringLiteral("ready"), QVariant::fromValue(rows), job.requestId()});
        },
        m_request);
}

void QuickSearchTextField::onAnswer(const WorkerMessage& message)
{
    if (message.requestId != m_request)
        return;
    const OptionsReply reply = std::exchange(m_answerReply, nullptr);
    if (message.id == QLatin1String("error")) {
        // The list stays as it was for this text; the failure is told under the field.
        qCWarning(lcUi).noquote() << QStringLiteral("Quick search failed: ") + message.value.toString();
        tellFailure(Texts::pick(QStringLiteral("A gyorskeresés nem sikerült: %1"), QStringLiteral("Quick search failed: %1"))
                        .arg(message.value.toString()));
        return;
    }
    tellFailure(QString());
    if (reply)
        reply(message.value.value<QList<Json>>());
    watchPanel();
}

QString QuickSearchTextField::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void QuickSearchTextField::tellFailure(const QString& text)
{
    if (text.isEmpty() && m_failure->isHidden())
        return;
    m_failure->setText(text);
    // The lines it wraps into at the field's width: a host that centres the field gives it its
    // size hint, in which a wrapping label counts one line, and the field itself would be cut.
    m_failure->setMinimumHeight(text.isEmpty() ? 0 : m_failure->heightForWidth(std::max(1, width())));
    m_failure->setVisible(!text.isEmpty());
    // A host that places the field (the overlay's card) follows its new height.
    emit optionsGeometryChanged();
}

void QuickSearchTextField::openSuggestion(const Json& suggestion)
{
    const auto it = suggestion.find("id");
    if (it == suggestion.end() || !it->is_number_integer())
        return;
    const qint64 id = it->get<qint64>();
    // One that is open already is switched to.
    if (HoroscopeManager::openCopyOf(id)) {
        HoroscopeManager::openStored(id, m_options.onSelected);
        return;
    }
    if (m_opening)
        return;
    m_opening = id;
    if (!m_opener) {
        m_opener = new WorkerThread(this);
        connect(m_opener, &WorkerThread::message, this,
                [this](const WorkerMessage& m) { guarded(this, [&] { onOpened(m); }); });
    }
    // Reading the row and computing the chart take longer than a frame: the window goes on
    // meanwhile, as the chart browser's opening does. The chart shows as soon as it is computed;
    // its opened stamp and the recent list read after it follow.
    m_opener->post([id](const WorkerThread::Job& job) {
        QuickSearchOpening opening;
        try {
            opening.chart = RadixHoroscope::open(id);
            opening.chart->result = Calc::radixFromHoroscope(opening.chart->chartFields());
        } catch (const std::exception& e) {
            job.send({QStringLiteral("openFailed"), QString::fromUtf8(e.what()), 0});
            return;
        }
        const QDateTime opened = QDateTime::currentDateTime();
        opening.stamp = {opened, std::nullopt};
        job.send({QStringLiteral("opened"), QVariant::fromValue(opening), 0});
        QuickSearchOpening stamped;
        try {
            stamped.stamp = HoroscopeManager::stampOpened(id, opened);
        } catch (const std::exception& e) {
            stamped.stampError = QString::fromUtf8(e.what());
        }
        job.send({QStringLiteral("stamped"), QVariant::fromValue(std::move(stamped)), 0});
    });
}

void QuickSearchTextField::onOpened(const WorkerMessage& message)
{
    if (message.id == QLatin1String("stamped")) {
        const QuickSearchOpening stamped = message.value.value<QuickSearchOpening>();
        if (stamped.stamp.recent)
            HoroscopeManager::showRecent(*stamped.stamp.recent);
        // As when the window writes the stamp itself: the chart is open, the failure is shown.
        if (!stamped.stampError.isEmpty())
            throw Error(stamped.stampError);
        return;
    }
    const std::optional<qint64> id = std::exchange(m_opening, std::nullopt);
    // A chart deleted since the query cannot be loaded: nothing opens, and the failure is told.
    if (message.id != QLatin1String("opened"))
        throw Error(message.value.toString());
    const QuickSearchOpening opening = message.value.value<QuickSearchOpening>();
    // Opened another way meanwhile: a chart is open once.
    if (id && HoroscopeManager::openCopyOf(*id)) {
        HoroscopeManager::openStored(*id, m_options.onSelected);
        return;
    }
    if (m_options.onSelected)
        m_options.onSelected(opening.chart);
    HoroscopeManager::openCalculated(opening.chart, opening.stamp);
}

QString QuickSearchTextField::detailOf(const Json& suggestion)
{
    QString detail;
    // As the chart's header dates it; asked for the rows of one answer only, not the whole table.
    if (const std::optional<ChartDateTime> reading = QuickSearchQuery::shownReadingOf(suggestion))
        detail = DateTimeExtension::YYMMDDHHmmss(*reading);
    const QString city = stringOf(suggestion, "city");
    if (!city.isEmpty())
        detail += QStringLiteral(", ") + city;
    return detail;
}

void QuickSearchTextField::applyLook()
{
    const ThemeData& theme = ThemeData::current();
    m_field->setHint(Texts::pick(QStringLiteral("Gyorskeresés a képletek között."),
                                 QStringLiteral("Quick search among horoscopes.")));
    QLineEdit* edit = m_field->lineEdit();
    // The icon's action is kept: removing it would delete its button under a caller that walks
    // the widgets (the language switch does).
    if (!m_searchAction)
        m_searchAction = edit->addAction(Icons::icon(Icon::search, theme.colorScheme.onSurfaceVariant, 24), QLineEdit::LeadingPosition);
    else
        m_searchAction->setIcon(Icons::icon(Icon::search, theme.colorScheme.onSurfaceVariant, 24));
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.error.name(QColor::HexArgb)));
    edit->setObjectName(QStringLiteral("quickSearchEdit"));
    edit->setStyleSheet(QStringLiteral("#quickSearchEdit { border: 1px solid %1; border-radius: 25px; "
                                       "padding: 0px 16px 0px 8px; background: %2; min-height: 48px; }")
                            .arg(theme.colorScheme.outlineVariant.name(QColor::HexArgb), theme.cardColor.name(QColor::HexArgb)));
}

void QuickSearchTextField::watchPanel()
{
    QFrame* panel = m_field->optionsPanel();
    if (panel && panel != m_watchedPanel) {
        m_watchedPanel = panel;
        panel->installEventFilter(this);
    }
    emit optionsGeometryChanged();
}

bool QuickSearchTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedPanel
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize))
        emit optionsGeometryChanged();
    return QWidget::eventFilter(watched, event);
}

void QuickSearchTextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && !m_applying) {
        m_applying = true;
        applyLook();
        m_applying = false;
    }
}

QuickSearch::QuickSearch(bool enabled, QWidget* parent)
    : QuickSearchTextField(QuickSearchOptions{.enabled = enabled, .limit = 25, .maxOptions = 5,
                                              .debounce = std::chrono::milliseconds(300), .elevation = 4},
                           parent)
{
    setObjectName(QStringLiteral("quickSearch"));
}

} // namespace orvelle

Q_DECLARE_METATYPE(orvelle::QuickSearchOpening)
