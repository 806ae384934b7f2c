#include "ui/browser/open_horoscope_page.h"

#include "calc/calc.h"
#include "calc/threads.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "ui/browser/astrogram_grid_layout.h"
#include "ui/browser/list_layout.h"
#include "ui/browser/tags_layout.h"
#include "ui/editing/edit_horoscope_dialog.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/chart_actions.h"
#include "ui/navigation/navigator.h"
#include "ui/browser/search_filters_dialog.h"
#include "ui/browser/tags_filter_dialog.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/themes.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace orvelle {

namespace {

// The charts as the page's worker read them, with what the search and the letter groups read of
// every chart, kept side by side so that a keystroke scans one block of memory.
struct ReadCharts {
    // In list order; null where a record is still to be read (a long list's first message).
    ChartList charts;
    // The charts' ids in list order, with a list of which not every record is read.
    QList<qint64> ids;
    OpenHoroscopePage::NameIndex names;
    // The whole list laid out for the list view, which tens of thousands of rows take a frame to,
    // and a block for the list view to lay the found charts out in.
    std::shared_ptr<const ListSections> sections;
    std::shared_ptr<ListSections> spare;
};

// Appends the name lower-cased as QString::toLower does: ASCII and the Latin-1 capitals map one
// unit to one, which covers most names without a string of their own.
void appendLower(QString& lower, const QString& name)
{
    const qsizetype at = lower.size();
    lower += name;
    char16_t* out = reinterpret_cast<char16_t*>(lower.data()) + at;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = out[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                out[i] = char16_t(c + 0x20);
        } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
            out[i] = char16_t(c + 0x20);
        } else if (c > 0xFF) {
            lower.truncate(at);
            lower += name.toLower();
            return;
        }
    }
}

// What the index reads of chart i: its name and whether it has tags.
struct OfRecords {
    const ChartList& charts;
    QString name(qsizetype i) const { return charts[i]->name(); }
    bool tagged(qsizetype i) const { return !charts[i]->tags.isEmpty(); }
    qsizetype size() const { return charts.size(); }
};
struct OfOrder {
    const ChartListOrder& order;
    const QString& name(qsizetype i) const { return order.names[i]; }
    bool tagged(qsizetype i) const { return order.tagged[i]; }
    qsizetype size() const { return order.ids.size(); }
};

// The index of charts [begin, end).
template <class Of>
OpenHoroscopePage::NameIndex indexRange(const Of& of, qsizetype begin, qsizetype end)
{
    OpenHoroscopePage::NameIndex index;
    index.starts.reserve(end - begin + 1);
    index.keys.reserve(end - begin);
    index.tagged.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        const QString name = of.name(i);
        index.starts.append(index.lower.size());
        appendLower(index.lower, name);
        index.keys.append(browser::letterKeyOf(name));
        index.tagged.append(of.tagged(i));
    }
    index.starts.append(index.lower.size());
    return index;
}

template <class Of>
OpenHoroscopePage::NameIndex indexNames(const Of& charts)
{
    // A long list is indexed in runs on threads of their own (the records lie apart in memory,
    // so most of the time is waiting for them), then joined.
    constexpr qsizetype kRun = 8192;
    const qsizetype n = charts.size();
    const qsizetype runs = std::min<qsizetype>(4, (n + kRun - 1) / kRun);
    if (runs <= 1)
        return indexRange(charts, 0, n);
    std::vector<OpenHoroscopePage::NameIndex> parts(static_cast<size_t>(runs));
    {
        TaskGroup group;
        for (qsizetype r = 0; r < runs; ++r)
            group.run([&charts, &part = parts[size_t(r)], begin = n * r / runs, end = n * (r + 1) / runs] {
                part = indexRange(charts, begin, end);
            });
        group.wait();
    }
    OpenHoroscopePage::NameIndex index;
    qsizetype length = 0;
    for (const auto& part : parts)
        length += part.lower.size();
    index.lower.reserve(length);
    index.starts.reserve(n + 1);
    index.keys.reserve(n);
    index.tagged.reserve(n);
    for (const auto& part : parts) {
        const qsizetype shift = index.lower.size();
        index.lower += part.lower;
        for (qsizetype k = 0; k + 1 < part.starts.size(); ++k)
            index.starts.append(part.starts[k] + shift);
        index.keys += part.keys;
        index.tagged += part.tagged;
    }
    index.starts.append(index.lower.size());
    return index;
}

// From this many charts on, the list shows its first rows before every record is read; those
// are the first rows' records it comes with, a screen and more.
constexpr qsizetype kFirstRowsFrom = 4096;
constexpr qsizetype kFirstRows = 64;

// A chart computed for opening, as the worker sends it back, with its row stamped as opened
// and the recent list read after that, or the reason the stamp could not be written.
struct ComputedChart {
    std::shared_ptr<const CalculationResult> result;
    HoroscopeManager::OpenStamp stamp;
    QString stampError;
};

} // namespace
} // namespace orvelle

Q_DECLARE_METATYPE(orvelle::ReadCharts)
Q_DECLARE_METATYPE(orvelle::ComputedChart)

namespace orvelle {

namespace {

Icon iconOf(ViewMode mode)
{
    if (mode == ViewMode::tags)
        return Icon::tags;
    if (mode == ViewMode::astrograms)
        return Icon::astrograms;
    return Icon::list;
}

// A centred turning arc while the list loads.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("browserLoading"));
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 8) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(width() / 2.0 - 18, height() / 2.0 - 18, 36, 36);
        p.setPen(QPen(ThemeData::current().primaryColor, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(r, -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// Runs `then` in the turn after the window's next paint, or after a short wait when no paint
// comes (a hidden window).
class AfterNextPaint : public QObject {
public:
    AfterNextPaint(QWidget* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
        QTimer::singleShot(kLongest, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Queued, so that it runs once this paint is done.
        if (event->type() == QEvent::UpdateRequest)
            QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
        return false;
    }

private:
    static constexpr int kLongest = 100;
    void run()
    {
        if (!m_then)
            return;
        auto then = std::exchange(m_then, {});
        deleteLater();
        then();
    }
    std::function<void()> m_then;
};

} // namespace

void OpenHoroscopePage::registerPage()
{
    AppRouter::registerPage(QStringLiteral("OpenHoroscopePage"), [](const RouteSettings&) -> QWidget* { return new OpenHoroscopePage(); });
}

OpenHoroscopePage::OpenHoroscopePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("openHoroscopePage"));
    // The route's box decides the size: as large as it allows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_viewMode = App::settings().openHoroscopeViewMode;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("browserHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    m_back = new QToolButton(header);
    m_back->setObjectName(QStringLiteral("browserBack"));
    m_back->setIconSize(QSize(22, 22));
    row->addWidget(m_back);

    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("browserSearch"));
    m_search->setClearButtonEnabled(false);
    m_search->installEventFilter(this);
    row->addWidget(m_search, 1);
    m_clear = new QToolButton(header);
    m_clear->setObjectName(QStringLiteral("browserClear"));
    m_clear->setVisible(false);
    m_tags = new QToolButton(header);
    m_tags->setObjectName(QStringLiteral("browserTags"));
    m_detailed = new QToolButton(header);
    m_detailed->setObjectName(QStringLiteral("browserDetailedSearch"));
    for (QToolButton* b : {m_clear, m_tags, m_detailed}) {
        b->setIconSize(QSize(20, 20));
        b->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(b);
    }
    row->addSpacing(6);
    m_viewModeButton = new QToolButton(header);
    m_viewModeButton->setObjectName(QStringLiteral("browserViewMode"));
    m_viewModeButton->setIconSize(QSize(22, 22));
    m_viewModeButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_viewModeButton);
    menu->setObjectName(QStringLiteral("browserViewModeMenu"));
    for (const ViewMode mode : {ViewMode::list, ViewMode::tags, ViewMode::astrograms}) {
        QAction* action = menu->addAction(QString());
        action->setData(mode.index());
        connect(action, &QAction::triggered, this, [this, mode] { guarded(this, [&] { setViewMode(mode); }); });
    }
    m_viewModeButton->setMenu(menu);
    row->addWidget(m_viewModeButton);
    column->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("browserDivider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    column->addWidget(divider);

    m_body = new QStackedWidget(this);
    m_spinner = new Spinner(m_body);
    m_viewHolder = new QWidget(m_body);
    auto* holder = new QVBoxLayout(m_viewHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    // A list that could not be read is said so here, in place of the list.
    m_failure = new QLabel(m_body);
    m_failure->setObjectName(QStringLiteral("browserReadFailure"));
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setMargin(24);
    m_body->addWidget(m_spinner);
    m_body->addWidget(m_viewHolder);
    m_body->addWidget(m_failure);
    column->addWidget(m_body, 1);

    connect(m_back, &QToolButton::clicked, this, [this] { guarded(this, [this] { back(); }); });
    connect(m_clear, &QToolButton::clicked, this, [this] { guarded(this, [this] { m_search->clear(); }); });
    connect(m_tags, &QToolButton::clicked, this, [this] { guarded(this, [this] { openTagsFilter(); }); });
    connect(m_detailed, &QToolButton::clicked, this, [this] { guarded(this, [this] { openDetailedSearch(); }); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { updateList(); }); });
    auto* focusSearch = new QShortcut(QKeySequence(QStringLiteral("Ctrl+L")), this);
    focusSearch->setContext(Qt::WidgetWithChildrenShortcut);
    connect(focusSearch, &QShortcut::activated, this, [this] { m_search->setFocus(Qt::ShortcutFocusReason); });

    m_tags->setToolTip(Texts::pick("Címkék", "Tags"));
    m_detailed->setToolTip(Texts::pick("Részletes keresés", "Detailed search"));
    m_viewModeButton->setToolTip(Texts::pick("Megjelenés módja", "View mode"));
    m_worker = new WorkerThread(this);
    connect(m_worker, &WorkerThread::message, this,
            [this](const WorkerMessage& m) { guarded(this, [&] { onMessage(m); }); });
    m_reader = new WorkerThread(this);
    connect(m_reader, &WorkerThread::message, this,
            [this](const WorkerMessage& m) { guarded(this, [&] { onMessage(m); }); });

    // The rows shown belong to the file they were read from: a click on one after the file was
    // replaced would open another chart of the new file under its id, or nothing.
    QPointer<OpenHoroscopePage> self(this);
    m_onDatabaseReplaced = HoroscopeManager::onDatabaseReplaced().listen([self](const bool&) {
        if (self)
            guarded(self, [&] { self->refresh(); });
    });
    // A list that could not be read is read again once a synchronisation has let go of the file.
    m_onEvent = Events::on([self](const Event& e) {
        if (self && self->m_readFailed && e.name == QLatin1String("sync.ready"))
            guarded(self, [&] { self->refresh(); });
    });

    updateIcons();
    refresh();
    m_search->setFocus();
    // The dialog or page that shows the browser gives the keys to its search field too.
    setFocusProxy(m_search);
    // While the charts are read, once the opening frames are drawn, the list's fonts and glyphs
    // are loaded rather than in the list's first paint: a face per turn, between the frames of
    // the opening fade.
    constexpr int kWarmUpMs = 40;
    if (m_viewMode == ViewMode::list)
        QTimer::singleShot(kWarmUpMs, this, [this] { warmUpList(0); });
}

void OpenHoroscopePage::warmUpList(int face)
{
    constexpr int kFaceMs = 16;
    if (m_loading && !m_list && ListLayout::warmUp(m_viewHolder->font(), face))
        QTimer::singleShot(kFaceMs, this, [this, face] { warmUpList(face + 1); });
}

OpenHoroscopePage::~OpenHoroscopePage()
{
    // A read still running stops; its answer no longer arrives. The list's reader is not waited
    // for: the rest of a long list's records may take a while, and its job works on copies.
    m_worker->stop();
    m_reader->release();
    struct Lists {
        ChartList all;
        NameIndex names;
        QList<int> foundRows;
        std::optional<ChartList> found;
        std::optional<ChartList> tagView;
        std::shared_ptr<const ListSections> sections;
        std::shared_ptr<ListSections> spare;
    };
    browser::freeOffThread(Lists{std::move(m_all), std::move(m_names), std::move(m_foundRows), std::move(m_found),
                                 std::move(m_tagViewCharts), std::move(m_allSections), std::move(m_spareSections)});
}

ListLayout* OpenHoroscopePage::listLayout() const { return m_list; }
TagsLayout* OpenHoroscopePage::tagsLayout() const { return m_tagsView; }
AstrogramGridLayout* OpenHoroscopePage::astrogramGridLayout() const { return m_grid; }

const ChartList& OpenHoroscopePage::foundCharts() const
{
    // The list view shows the matches by their rows; their handles are copied only for a view
    // or a caller that asks for them.
    if (!m_found)
        m_found = browser::chartsAtRows(m_all, m_foundRows);
    return *m_found;
}

const ChartList& OpenHoroscopePage::shownCharts() const
{
    return m_search->text().isEmpty() ? m_all : foundCharts();
}

void OpenHoroscopePage::showInList()
{
    if (m_search->text().isEmpty()) {
        // The whole list is laid out once and kept: erasing the search shows it again as it was.
        m_list->setCharts(m_all, m_names.keys, m_names.tagged, m_allSections);
        m_list->keepSpare(std::move(m_spareSections));
        if (!m_allSections && m_list->charts().constData() == m_all.constData())
            m_allSections = m_list->sections();
    } else {
        m_list->setRows(m_all, m_foundRows, m_names.keys, m_names.tagged);
    }
}

void OpenHoroscopePage::setFilters(const Json& filters)
{
    m_filters = filters.is_object() ? filters : Json::object();
    updateIcons();
}

void OpenHoroscopePage::refresh()
{
    m_loading = true;
    m_partial = false;
    m_readFailed = false;
    m_body->setCurrentWidget(m_spinner);
    const qint64 generation = ++m_generation;
    // Tens of thousands of charts take longer than a frame to read: the reader reads them and the
    // list arrives as a message; a newer request makes an older answer void. A long list first
    // comes as its order with the records of its first rows, which shows it long before every
    // record is made; the rows that come into view meanwhile have their records read apart.
    m_reader->cancel();
    m_reader->post([filters = m_filters, generation](const WorkerThread::Job& job) {
        ReadCharts read;
        try {
            const ChartListOrder order = HoroscopeManager::allOrder(filters);
            const qsizetype n = order.ids.size();
            if (n >= kFirstRowsFrom) {
                ReadCharts first;
                first.ids = order.ids;
                first.names = indexNames(OfOrder{order});
                first.charts = ChartList(n);
                const QList<qint64> firstIds = order.ids.first(std::min<qsizetype>(n, kFirstRows));
                const ChartList records = HoroscopeManager::records(firstIds);
                std::copy(records.begin(), records.end(), first.charts.begin());
                first.sections = ListLayout::layOut(first.charts, first.names.keys, first.names.tagged);
                job.send({QStringLiteral("first"), QVariant::fromValue(first), generation});
            }
            if (job.cancelled())
                return;
            read.charts = HoroscopeManager::all(filters);
        } catch (const ChartDatabaseKeptAside&) {
            // Its notice tells it; the list is read again from the new file, never standing as a chart.
            job.send({QStringLiteral("keptAside"), QVariant(), generation});
            return;
        } catch (const std::exception& e) {
            job.send({QStringLiteral("error"), QString::fromUtf8(e.what()), generation});
            return;
        }
        read.names = indexNames(OfRecords{read.charts});
        read.sections = ListLayout::layOut(read.charts, read.names.keys, read.names.tagged);
        read.spare = ListLayout::spareFor(read.charts.size());
        job.send({QStringLiteral("ready"), QVariant::fromValue(read), generation});
    });
}

void OpenHoroscopePage::onMessage(const WorkerMessage& message)
{
    if (message.id == QStringLiteral("computed") || message.id == QStringLiteral("computeFailed")) {
        if (!m_opening || m_closing)
            return;
        if (message.id == QStringLiteral("computeFailed")) {
            m_opening = nullptr;
            // As a failure of the click itself: one log line and an error toast; the browser stays.
            const QString text = message.value.toString();
            guarded(this, [&] { throw Error(text); });
            return;
        }
        const RadixHoroscopePtr& chart = m_opening;
        const ComputedChart computed = message.value.value<ComputedChart>();
        chart->result = *computed.result;
        HoroscopeManager::openCalculated(chart, computed.stamp);
        // As when the window writes the stamp itself: the chart is open, the failure is shown.
        if (!computed.stampError.isEmpty())
            throw Error(computed.stampError);
        closeOnceDrawn();
        return;
    }
    if (message.requestId != m_generation)
        return;
    if (message.id == QStringLiteral("first")) {
        ReadCharts first = message.value.value<ReadCharts>();
        applyFirstRows(std::move(first.charts), std::move(first.ids), std::move(first.names), std::move(first.sections));
    } else if (message.id == QStringLiteral("ready")) {
        ReadCharts read = message.value.value<ReadCharts>();
        m_spareSections = std::move(read.spare);
        applyCharts(read.charts, std::move(read.names), std::move(read.sections));
    } else if (message.id == QStringLiteral("keptAside")) {
        // The replacement's announcement, still to come, reads the list again from the new file.
    } else if (message.id == QStringLiteral("error")) {
        const QString text = message.value.toString();
        qCWarning(lcUi).noquote() << QStringLiteral("Chart list query failed: ") + text;
        showReadFailure(text);
    }
}

void OpenHoroscopePage::showReadFailure(const QString& reason)
{
    // No list stands for the charts now: a chart row would be taken for one of them.
    applyCharts({});
    m_readFailed = true;
    m_failure->setText(Texts::pick(QStringLiteral("A horoszkópok listája nem olvasható be: %1\nA lista a következő "
                                                  "szinkronizálás után újra betöltődik, vagy nyissa meg újra."),
                                   QStringLiteral("The list of charts could not be read: %1\nIt is read again after the "
                                                  "next synchronisation, or when the browser is opened again."))
                           .arg(reason));
    m_body->setCurrentWidget(m_failure);
}

void OpenHoroscopePage::applyCharts(const ChartList& charts, std::optional<NameIndex> names,
                                    std::shared_ptr<const ListSections> sections)
{
    // The list read before (a long one takes longer than a frame to free) goes on the release thread,
    // as does the list view's own handle of it.
    browser::freeOffThread(std::exchange(m_all, charts));
    m_names = names && names->keys.size() == m_all.size() ? std::move(*names) : indexNames(OfRecords{m_all});
    m_allSections = std::move(sections);
    m_loading = false;
    m_partial = false;
    m_ids = {};
    m_asked = {};
    m_body->setCurrentWidget(m_viewHolder);
    showView();
    updateList();
}

void OpenHoroscopePage::applyFirstRows(ChartList charts, QList<qint64> ids, NameIndex names,
                                       std::shared_ptr<const ListSections> sections)
{
    // The other views show every chart at once: they wait for every record.
    if (m_viewMode != ViewMode::list)
        return;
    browser::freeOffThread(std::exchange(m_all, std::move(charts)));
    m_ids = std::move(ids);
    m_names = std::move(names);
    m_allSections = std::move(sections);
    m_asked.assign(size_t(m_all.size()), false);
    // Read only: a write would copy the list the message still shares.
    for (qsizetype i = 0; i < m_all.size() && std::as_const(m_all)[i]; ++i)
        m_asked[size_t(i)] = true;
    m_partial = true;
    m_body->setCurrentWidget(m_viewHolder);
    showView();
    updateList();
}

void OpenHoroscopePage::askForRecords(const QList<int>& rows)
{
    if (!m_partial)
        return;
    QList<int> asked;
    QList<qint64> ids;
    for (const int row : rows)
        if (row >= 0 && row < m_ids.size() && !m_asked[size_t(row)]) {
            m_asked[size_t(row)] = true;
            asked.append(row);
            ids.append(m_ids[row]);
        }
    if (ids.isEmpty())
        return;
    // Read on a thread of the pool with a connection of its own: the reader is busy with the rest.
    // The page's guard is only passed along there, and looked at back on this thread.
    auto self = std::make_shared<QPointer<OpenHoroscopePage>>(this);
    QThreadPool::globalInstance()->start([self = std::move(self), asked, ids, generation = m_generation]() mutable {
        ChartList records;
        try {
            records = HoroscopeManager::records(ids);
        } catch (const ChartDatabaseKeptAside&) {
            // The rows shown belong to the kept file: the replacement's announcement reads the list
            // again from the new one.
            return;
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << QStringLiteral("Chart list rows could not be read: ") + QString::fromUtf8(e.what());
            return;
        }
        QMetaObject::invokeMethod(
            qApp,
            [self = std::move(self), asked, records, generation] {
                OpenHoroscopePage* page = *self;
                if (page && page->m_generation == generation)
                    page->fillRecords(asked, records);
            },
            Qt::QueuedConnection);
    });
}

void OpenHoroscopePage::fillRecords(const QList<int>& rows, const ChartList& records)
{
    if (!m_partial)
        return;
    for (qsizetype k = 0; k < rows.size() && k < records.size(); ++k)
        if (!std::as_const(m_all)[rows[k]] && records[k])
            m_all[rows[k]] = records[k];
    m_found.reset();
    if (m_list)
        m_list->replaceRecords(m_all);
}

void OpenHoroscopePage::updateList()
{
    const QString text = m_search->text();
    // The last matches' handles, when they were asked for, may be tens of thousands: let go on
    // a pool thread.
    if (m_found && !m_found->isEmpty())
        browser::freeOffThread(std::move(*m_found));
    m_found.reset();
    m_foundRows = {};
    if (!text.isEmpty()) {
        // As typed: no trimming and no folding of accents. The matches are kept as rows of the
        // whole list: a keystroke copies no record's handle.
        // The names lie one after another: one search runs through them all, and a match that
        // runs over a name's end counts for no chart.
        const QString needle = text.toLower();
        const QStringView lower(m_names.lower);
        const QList<qsizetype>& starts = m_names.starts;
        const qsizetype charts = std::min(m_all.size(), starts.size() - 1);
        m_foundRows.reserve(m_all.size());
        qsizetype chart = 0;
        for (qsizetype at = lower.indexOf(needle, 0); at >= 0 && chart < charts;) {
            while (chart < charts && starts[chart + 1] <= at)
                ++chart;
            if (chart >= charts)
                break;
            const qsizetype end = starts[chart + 1];
            if (at + needle.size() <= end)
                m_foundRows.append(int(chart));
            // A later match in the same name would run over its end, or is this chart again.
            ++chart;
            at = lower.indexOf(needle, end);
        }
    }
    m_clear->setVisible(!text.isEmpty());
    redraw();
}

void OpenHoroscopePage::redraw()
{
    m_search->setPlaceholderText(hintText());
    if (!rowsShown())
        return;
    if (m_list)
        showInList();
    if (m_tagsView)
        m_tagsView->setCharts(shownCharts());
    if (m_grid)
        m_grid->setCharts(shownCharts());
}

QString OpenHoroscopePage::hintText() const
{
    const qint64 n = m_tagViewCharts ? m_tagViewCharts->size() : m_all.size();
    const QString count = NumExtension::format(n);
    return Texts::isHungarian() ? QStringLiteral("Keresés ") + count + QStringLiteral(" db között.")
                                : QStringLiteral("Searching among ") + count + QStringLiteral(".");
}

void OpenHoroscopePage::showView()
{
    const bool exists = (m_viewMode == ViewMode::list && m_list) || (m_viewMode == ViewMode::tags && m_tagsView)
        || (m_viewMode == ViewMode::astrograms && m_grid);
    if (exists)
        return;
    for (QWidget* old : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_tagsView), static_cast<QWidget*>(m_grid)})
        if (old) {
            old->hide();
            old->deleteLater();
        }
    m_list = nullptr;
    m_tagsView = nullptr;
    m_grid = nullptr;
    m_tagViewCharts.reset();
    QPointer<OpenHoroscopePage> self(this);
    RadixChartCallback selected = [self](const RadixHoroscopePtr& chart) {
        if (self)
            self->onSelected(chart);
    };
    RadixChartCallback edit = [self](const RadixHoroscopePtr& chart) {
        if (self)
            self->onEdit(chart);
    };
    QWidget* view = nullptr;
    if (m_viewMode == ViewMode::tags) {
        m_tagsView = new TagsLayout(shownCharts(), selected, edit, [self](const std::optional<ChartList>& charts) {
            if (!self)
                return;
            self->m_tagViewCharts = charts;
            self->m_search->setPlaceholderText(self->hintText());
        }, m_viewHolder);
        view = m_tagsView;
    } else if (m_viewMode == ViewMode::astrograms) {
        m_grid = new AstrogramGridLayout(shownCharts(), selected, edit, std::chrono::milliseconds(250), 120, 360,
                                         App::settings().astrogramViewModeTileExtent, m_viewHolder);
        view = m_grid;
    } else {
        m_list = new ListLayout({}, selected, edit, m_viewHolder);
        m_list->setOnMissingRecords([self](const QList<int>& rows) {
            if (self)
                self->askForRecords(rows);
        });
        showInList();
        view = m_list;
    }
    m_viewHolder->layout()->addWidget(view);
}

void OpenHoroscopePage::setViewMode(ViewMode mode)
{
    m_viewMode = mode;
    App::settings().openHoroscopeViewMode = mode;
    App::applySettings();
    updateIcons();
    if (!m_loading) {
        showView();
    } else if (m_partial) {
        // Only the list shows a list whose records are still read.
        if (mode == ViewMode::list) {
            m_body->setCurrentWidget(m_viewHolder);
            showView();
            updateList();
        } else {
            m_body->setCurrentWidget(m_spinner);
        }
    }
    m_search->setPlaceholderText(hintText());
}

void OpenHoroscopePage::updateIcons()
{
    const ThemeData& theme = ThemeData::current();
    const QColor text = theme.textColor.value_or(theme.colorScheme.onSurface);
    m_back->setIcon(Icons::icon(Icon::back, text, 24));
    if (m_search->actions().isEmpty())
        m_search->addAction(Icons::icon(Icon::search, theme.hintColor, 24), QLineEdit::LeadingPosition);
    else
        m_search->actions().first()->setIcon(Icons::icon(Icon::search, theme.hintColor, 24));
    m_clear->setIcon(Icons::icon(Icon::close, text, 24));
    const auto tags = m_filters.find("tags");
    const bool tagFilter = tags != m_filters.end() && tags->is_array() && !tags->empty();
    m_tags->setIcon(Icons::icon(Icon::tag, tagFilter ? theme.primaryColor : theme.hintColor, 24));
    bool detailed = false;
    const auto groups = m_filters.find("logicGroups");
    if (groups != m_filters.end() && groups->is_array() && !groups->empty() && (*groups)[0].is_object()) {
        const auto conditions = (*groups)[0].find("conditions");
        detailed = conditions != (*groups)[0].end() && conditions->is_array() && !conditions->empty();
    }
    m_detailed->setIcon(Icons::icon(Icon::detailedSearch, detailed ? theme.primaryColor : theme.hintColor, 24));
    m_viewModeButton->setIcon(Icons::icon(iconOf(m_viewMode), text, 24));
    const QList<QAction*> actions = m_viewModeButton->menu()->actions();
    for (QAction* action : actions) {
        const ViewMode mode = ViewMode::values()[action->data().toInt()];
        action->setIcon(Icons::icon(iconOf(mode), text, 24));
        action->setText(mode == ViewMode::list   ? Texts::pick("Lista", "List")
                        : mode == ViewMode::tags ? Texts::pick("Címkék", "Tags")
                                                 : Texts::pick("Astrogramok", "Chart wheels"));
    }
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.error.name(QColor::HexArgb)));
    if (QWidget* divider = findChild<QWidget*>(QStringLiteral("browserDivider"))) {
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, theme.dividerColor);
        divider->setPalette(palette);
    }
}

void OpenHoroscopePage::openDetailedSearch()
{
    QPointer<OpenHoroscopePage> self(this);
    SearchFiltersDialog::open(this, m_filters, [self](const Json& filters) {
        if (!self)
            return;
        self->setFilters(filters);
        self->refresh();
    });
}

void OpenHoroscopePage::openTagsFilter()
{
    QPointer<OpenHoroscopePage> self(this);
    TagsFilterDialog::open(this, m_filters, [self](const Json& filters) {
        if (!self)
            return;
        self->setFilters(filters);
        self->refresh();
    });
}

void OpenHoroscopePage::closeOnceDrawn()
{
    // The window shows and draws the chart's page in the events that opening it posts; the
    // browser begins to fade out once the window has drawn it, so that the fade's first frame
    // (the box drawn into its picture) does not add to that frame. Meanwhile no other choice
    // counts.
    m_closing = true;
    const AppDialog* dialog = AppDialog::of(this);
    QWidget* window = dialog && dialog->host() ? dialog->host()->window() : this->window();
    QPointer<OpenHoroscopePage> self(this);
    new AfterNextPaint(window, [self] {
        if (self)
            self->close();
    });
}

void OpenHoroscopePage::onSelected(const RadixHoroscopePtr& chart)
{
    if (!chart || m_opening || m_closing)
        return;
    // A chart is open once: an open one is switched to, with its unsaved changes.
    if (const RadixHoroscopePtr open = HoroscopeManager::openCopyOf(chart->id)) {
        HoroscopeManager::openStored(*open->id);
        closeOnceDrawn();
        return;
    }
    m_opening = chart;
    // Computing the chart takes longer than a frame: the worker computes from the chart's
    // fields (a copy) and the chart opens when the result arrives. The worker also stamps the
    // chart's row as opened and reads the recent list, so the window waits for no disk write.
    m_worker->post([fields = chart->chartFields(), id = chart->id](const WorkerThread::Job& job) {
        ComputedChart computed;
        try {
            computed.result = std::make_shared<const CalculationResult>(Calc::radixFromHoroscope(fields));
        } catch (const std::exception& e) {
            job.send({QStringLiteral("computeFailed"), QString::fromUtf8(e.what()), 0});
            return;
        }
        try {
            computed.stamp = HoroscopeManager::stampOpened(id);
        } catch (const std::exception& e) {
            computed.stamp = {QDateTime::currentDateTime(), std::nullopt};
            computed.stampError = QString::fromUtf8(e.what());
        }
        job.send({QStringLiteral("computed"), QVariant::fromValue(std::move(computed)), 0});
    });
}

void OpenHoroscopePage::onEdit(const RadixHoroscopePtr& chart)
{
    if (!chart)
        return;
    // A chart that is open is edited as it is open: one copy in memory, so the window shows the
    // edit and a later save of the open chart does not write the old form back.
    const RadixHoroscopePtr open = HoroscopeManager::openCopyOf(chart->id);
    showEditor(open ? open : chart, open);
}

AppDialog* OpenHoroscopePage::showEditor(const RadixHoroscopePtr& chart, const RadixHoroscopePtr& open)
{
    QPointer<OpenHoroscopePage> self(this);
    return EditHoroscopeDialog::show(this, chart, [self, open](const RadixHoroscopePtr& edited, bool) {
        // The open chart has changed in place, whether or not the save below succeeds.
        if (open)
            HoroscopeManager::triggerChangedHolding(open);
        // The editor has computed the edited chart: the stored planet, house, aspect and
        // pattern rows come from its new result. During a sync's merge the edit as it stands is
        // saved once the merge has ended, which is said now and when it is made.
        try {
            if (!ChartActions::saveNowOrLater(self, edited, [self](bool saved) {
                    if (self && saved)
                        guarded(self, [&] { self->refresh(); });
                }))
                return;
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            qCWarning(lcUi).noquote() << QStringLiteral("Saving the edited chart failed: ") + message;
            if (!self)
                return;
            // A chart that is not open has the edit nowhere else: the editor comes back with it,
            // and the notice stands on the editor's window, above its blurred backdrop.
            AppDialog* again = open ? nullptr : self->showEditor(edited, nullptr);
            Toast::error(again ? static_cast<QWidget*>(again) : self.data(),
                         Texts::pick(QStringLiteral("A mentés nem sikerült: "), QStringLiteral("Saving failed: "))
                             + message);
            return;
        }
        if (self)
            self->refresh();
    });
}

void OpenHoroscopePage::back()
{
    if (m_viewMode == ViewMode::tags && m_tagsView && m_tagsView->handleBack())
        return;
    close();
}

void OpenHoroscopePage::close()
{
    Navigator::closeHolderOf(this);
}

bool OpenHoroscopePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            // Past the field's own buttons, towards the charts.
            const int steps = m_clear->isVisible() ? 3 : 2;
            QWidget* target = m_search;
            for (int i = 0; i < steps; ++i) {
                QWidget* next = target->nextInFocusChain();
                while (next && next != m_search
                       && (!next->isVisible() || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus)))
                    next = next->nextInFocusChain();
                if (!next || next == m_search)
                    break;
                target = next;
            }
            target->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OpenHoroscopePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        updateIcons();
}

} // namespace orvelle
