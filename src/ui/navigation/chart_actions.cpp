#include "ui/navigation/chart_actions.h"

#include "storage/horoscope_store.h"
#include "storage/chart_file_check.h"

#include "core/json.h"
#include "core/log.h"
#include "core/text/texts.h"
#include "online/sync.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/astrogram_controller.h"

#include <QApplication>
#include <QPointer>

namespace orvelle {

namespace ChartActions {

namespace {

const QString kPairDialog = QStringLiteral("OpenSynastryDialog");

} // namespace

void push(QWidget* context, const QString& route, bool withContext)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    RouteArguments args;
    if (withContext)
        args[QStringLiteral("context")] = QPointer<QWidget>(context);
    nav->pushNamed(route, args);
}

bool canOpen(const QString& route)
{
    return AppRouter::canOpen(route);
}

bool canEditCurrent()
{
    const HoroscopePtr current = HoroscopeManager::current();
    if (std::dynamic_pointer_cast<SynastryHoroscope>(current))
        return AppRouter::isRegistered(kPairDialog);
    return current && AppRouter::canOpen(QStringLiteral("/edit"));
}

void editCurrent(QWidget* context)
{
    const HoroscopePtr current = HoroscopeManager::current();
    if (const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(current)) {
        const PageBuilder builder = AppRouter::registeredPage(kPairDialog);
        if (!builder)
            return;
        RouteSettings settings{QStringLiteral("OpenSynastryDialog"), {{QStringLiteral("horoscope"), current}}};
        QWidget* page = builder(settings);
        // A dialog of our own opens the way it asks (its blur, its barrier).
        if (auto* dialog = qobject_cast<AbstractDialog*>(page))
            dialog->show(context);
        else
            showAppDialog(context, [page] { return page; });
        return;
    }
    if (!current)
        return;
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return;
    RouteArguments args;
    args[QStringLiteral("horoscope")] = current;
    args[QStringLiteral("context")] = QPointer<QWidget>(context);
    nav->pushNamed(QStringLiteral("/edit"), args);
}

namespace {

QString savedText()
{
    return Texts::pick(QStringLiteral("Mentve!"), QStringLiteral("Saved!"));
}

QString failedText(const std::exception& e)
{
    // The keep-aside's own notice names the kept file and stays until read.
    if (dynamic_cast<const ChartDatabaseKeptAside*>(&e))
        return Texts::pick(QStringLiteral("A mentés nem sikerült: a horoszkóp-adatbázis sérült, semmi sem került mentésre."),
                           QStringLiteral("Saving failed: the chart database is damaged, so nothing was saved."));
    return Texts::pick(QStringLiteral("A mentés nem sikerült: "), QStringLiteral("Saving failed: ")) + QString::fromUtf8(e.what());
}

// The store clears the modified flag only after a commit, so the chart stays marked.
void tellFailed(QWidget* context, const std::exception& e)
{
    qCWarning(lcUi).noquote() << QStringLiteral("Saving the chart failed: ") + QString::fromUtf8(e.what());
    Toast::error(context, failedText(e));
}

// What a save writes of the chart and the user changes: its stamps and links are the store's.
Json savedContent(const RadixHoroscope& chart)
{
    Json state = chart.stateForComparison();
    for (const char* key : {"id", "remoteId", "createdOn", "modifiedOn", "lastOpenedOn"})
        state.erase(key);
    return state;
}

// A save the sync's merge made wait: the chart as it stood at the press, held apart from the
// chart the user goes on changing.
struct WaitingSave {
    RadixHoroscopePtr chart;
    RadixHoroscopePtr pressed;
    Json content;
    QPointer<QWidget> where;
    std::function<void(bool)> later;
};

struct SavesWaiting {
    QList<WaitingSave> saves;
    bool queued = false;
    // Failures of waiting saves so far, for those who wait for all of them.
    quint64 failures = 0;
    QList<std::pair<quint64, std::function<void(bool)>>> whenMade;
};

SavesWaiting& waiting()
{
    static SavesWaiting w;
    return w;
}

RadixHoroscopePtr pressedCopy(const RadixHoroscope& chart)
{
    auto copy = std::make_shared<RadixHoroscope>(chart);
    // Its own events: an event edited after the press is not the one saved.
    for (LifeEventPtr& e : copy->lifeEvents)
        e = std::make_shared<LifeEvent>(*e);
    copy->extras.clear();
    copy->primaryCorrectionSearch.reset();
    copy->otherKindOfSearch.reset();
    copy->stateBeforeAdoption.reset();
    return copy;
}

// A toast of a save that waited goes over what the window shows by then: a dialog above it too.
QWidget* shownOver(const QPointer<QWidget>& where)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && (!where || AppDialog::rootWindow(modal) == AppDialog::rootWindow(where)))
        return modal;
    return where ? where.data() : QApplication::activeWindow();
}

// Stores the pressed copy under the chart's row as it is known now (an earlier waiting save may
// have given a new chart its id, the merge its link), and takes the row's identity back to the
// chart. The chart is saved only when it still holds what was pressed. SaveDuringMerge passes
// with nothing changed.
void storePressed(const WaitingSave& w)
{
    RadixHoroscope& copy = *w.pressed;
    RadixHoroscope& chart = *w.chart;
    copy.id = chart.id;
    copy.storedIn = chart.storedIn;
    copy.remoteId = chart.remoteId;
    copy.created = chart.created;
    copy.lastModified = chart.lastModified;
    copy.lastOpened = chart.lastOpened;
    const auto takeIdentity = [&] {
        chart.id = copy.id;
        chart.storedIn = copy.storedIn;
        chart.remoteId = copy.remoteId;
        chart.lastModified = copy.lastModified;
    };
    try {
        RadixHoroscope::saveAll({w.pressed});
    } catch (const SaveDuringMerge&) {
        throw;
    } catch (...) {
        takeIdentity();
        throw;
    }
    takeIdentity();
    copy.isModified = false;
    copy.originalDateTime = copy.dateTime;
    chart.originalDateTime = copy.dateTime;
    const bool asItStands = savedContent(chart) == w.content;
    if (asItStands) {
        chart.isModified = false;
        chart.stateBeforeAdoption.reset();
    }
    // The open copies of the row follow what it holds now: an older version than the chart's is
    // handed to them at once, since a later save of the row may land before the bus delivers.
    if (asItStands) {
        Events::trigger(QStringLiteral("horoscope.saved"), HoroscopePtr(w.chart));
    } else {
        HoroscopeManager::takeSavedVersion(w.pressed);
        Events::trigger(QStringLiteral("horoscope.saved"));
    }
}

// Open on its own or as a pair's half.
bool isOpen(const RadixHoroscopePtr& chart)
{
    for (const HoroscopePtr& h : HoroscopeManager::horoscopes()) {
        if (h == chart)
            return true;
        const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(h);
        if (pair && (pair->inner == chart || pair->outer == chart))
            return true;
    }
    return false;
}

// A chart closed since the press is named: the window may show another chart or none by now.
QString madeText(const WaitingSave& save)
{
    if (!isOpen(save.chart))
        return Texts::pick(QStringLiteral("A(z) „%1” mentve, ahogy a mentés kérésekor állt."),
                           QStringLiteral("\"%1\" was saved as it stood when saving was asked for."))
            .arg(Sync::oneLine(save.pressed->name()));
    if (save.chart->isModified)
        return Texts::pick(QStringLiteral("Mentve, ahogy a mentés kérésekor állt; az azóta tett változások még "
                                          "nincsenek mentve."),
                           QStringLiteral("Saved as it stood when saving was asked for; the changes made "
                                          "since are not saved yet."));
    return savedText();
}

void tellWhenMade()
{
    SavesWaiting& w = waiting();
    if (!w.saves.isEmpty())
        return;
    const auto then = std::exchange(w.whenMade, {});
    for (const auto& [failuresBefore, done] : then) {
        try {
            done(w.failures == failuresBefore);
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << QStringLiteral("After the waiting saves: ") + QString::fromUtf8(e.what());
        }
    }
}

void makeWaiting();

void queueWaiting()
{
    SavesWaiting& w = waiting();
    if (w.queued)
        return;
    w.queued = true;
    HoroscopeStore::afterMerge([] {
        waiting().queued = false;
        makeWaiting();
    });
}

// The waiting saves in the order they were asked for; a merge that has taken the file again
// keeps the rest waiting for it.
void makeWaiting()
{
    SavesWaiting& w = waiting();
    while (!w.saves.isEmpty()) {
        const WaitingSave save = w.saves.first();
        bool made = false;
        try {
            storePressed(save);
            made = true;
            qCInfo(lcUi).noquote() << QStringLiteral("Chart \"%1\" saved as it stood when its save was asked for")
                                          .arg(save.pressed->name());
        } catch (const SaveDuringMerge&) {
            queueWaiting();
            return;
        } catch (const std::exception& e) {
            qCWarning(lcUi).noquote() << QStringLiteral("Saving the chart failed: ") + QString::fromUtf8(e.what());
            ++w.failures;
            w.saves.removeFirst();
            Toast::error(shownOver(save.where), failedText(e));
        }
        if (made) {
            w.saves.removeFirst();
            toast(shownOver(save.where), madeText(save));
        }
        if (save.later) {
            try {
                save.later(made);
            } catch (const std::exception& e) {
                qCWarning(lcUi).noquote() << QStringLiteral("After a save that followed a merge: ")
                                                 + QString::fromUtf8(e.what());
            }
        }
    }
    tellWhenMade();
}

// What holds the file: the sync's merge, or the whole-file check beside the window.
QString waitNotice(bool forTheCheck)
{
    if (forTheCheck)
        return SaveDuringCheck::waitNotice();
    return Texts::pick(QStringLiteral("A szinkronizálás még tart: a horoszkóp a mostani állapotában mentődik, amint véget ér."),
                       QStringLiteral("A synchronisation is running: the chart is saved as it stands now once it has ended."));
}

void waitForTurn(QWidget* context, const RadixHoroscopePtr& chart, std::function<void(bool)> later, bool told,
                 bool forTheCheck)
{
    qCInfo(lcUi).noquote() << QStringLiteral("Chart \"%1\" is saved as it stands once the %2 has ended")
                                  .arg(chart->name(), forTheCheck ? QStringLiteral("file check") : QStringLiteral("sync's merge"));
    waiting().saves.append({chart, pressedCopy(*chart), savedContent(*chart), QPointer<QWidget>(context), std::move(later)});
    queueWaiting();
    if (!told)
        toast(context, waitNotice(forTheCheck));
}

// Made now (true), or a copy as it stands made once the merge or the file check has let go
// (false). Saves asked for earlier go first, so that none writes an older version over a newer one.
bool saveOrWait(QWidget* context, const RadixHoroscopePtr& chart, std::function<void(bool)> later, bool told)
{
    if (!waiting().saves.isEmpty())
        makeWaiting();
    if (!waiting().saves.isEmpty()) {
        waitForTurn(context, chart, std::move(later), told, ChartFileCheck::checking());
        return false;
    }
    try {
        RadixHoroscope::save(chart);
    } catch (const SaveDuringMerge& e) {
        // Refused before anything changed.
        waitForTurn(context, chart, std::move(later), told, dynamic_cast<const SaveDuringCheck*>(&e) != nullptr);
        return false;
    }
    return true;
}

} // namespace

bool saveNowOrLater(QWidget* context, const RadixHoroscopePtr& chart, std::function<void(bool saved)> later)
{
    return chart && saveOrWait(context, chart, std::move(later), false);
}

bool save(QWidget* context, const RadixHoroscopePtr& chart, std::function<void(bool saved)> later, bool told)
{
    if (!chart)
        return false;
    try {
        if (!saveOrWait(context, chart, std::move(later), told))
            return false;
    } catch (const std::exception& e) {
        tellFailed(context, e);
        return false;
    }
    toast(context, savedText());
    return true;
}

bool savesWait()
{
    return !waiting().saves.isEmpty();
}

bool waitsAsItStands(const RadixHoroscopePtr& chart)
{
    const QList<WaitingSave>& saves = waiting().saves;
    for (auto it = saves.crbegin(); it != saves.crend(); ++it)
        if (it->chart == chart)
            return it->content == savedContent(*chart);
    return false;
}

void whenSavesMade(std::function<void(bool made)> then)
{
    SavesWaiting& w = waiting();
    w.whenMade.append({w.failures, std::move(then)});
    tellWhenMade();
}

bool saveUnlessWaiting(QWidget* context, const RadixHoroscopePtr& chart)
{
    // A save that now waits is no failure.
    return !chart || !chart->isModified || waitsAsItStands(chart) || save(context, chart, {}, true)
           || waitsAsItStands(chart);
}

void makeWaitingSaves()
{
    if (!savesWait())
        return;
    makeWaiting();
    if (savesWait() && ChartFileCheck::checking()) {
        ChartFileCheck::runCheck();
        makeWaiting();
    }
}

RadixHoroscopePtr chartToSave()
{
    return RadixHoroscope::inUse(HoroscopeManager::current(), AstrogramController::instance().synastryPaintMode());
}

void openStored(qint64 id)
{
    HoroscopeManager::openStored(id);
}

} // namespace ChartActions

} // namespace orvelle
