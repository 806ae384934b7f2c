#include "ui/navigation/chart_actions.h"

#include "storage/horoscope_store.h"

#include "core/log.h"
#include "core/text/texts.h"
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

enum class SaveOutcome { saved, failed, afterMerge };

// The store clears the modified flag only after a commit, so the chart stays marked.
SaveOutcome saveFailed(QWidget* context, const std::exception& e)
{
    qCWarning(lcUi).noquote() << QStringLiteral("Saving the chart failed: ") + QString::fromUtf8(e.what());
    Toast::error(context, Texts::pick(QStringLiteral("A mentés nem sikerült: "), QStringLiteral("Saving failed: "))
                              + QString::fromUtf8(e.what()));
    return SaveOutcome::failed;
}

SaveOutcome saveNow(QWidget* context, const RadixHoroscopePtr& chart, const std::function<void(bool)>& later)
{
    try {
        RadixHoroscope::save(chart);
    } catch (const SaveDuringMerge& e) {
        // Without a caller to tell later, the save fails saying why.
        if (!later)
            return saveFailed(context, e);
        qCInfo(lcUi).noquote() << QStringLiteral("Chart \"%1\" is saved once the sync's merge has ended").arg(chart->name());
        if (dynamic_cast<const SaveDuringCheck*>(&e))
            toast(context, SaveDuringCheck::waitNotice());
        QPointer<QWidget> where(context);
        HoroscopeStore::afterMerge([where, chart, later] {
            try {
                QWidget* shown = where ? where.data() : QApplication::activeWindow();
                const SaveOutcome outcome = saveNow(shown, chart, later);
                if (outcome != SaveOutcome::afterMerge)
                    later(outcome == SaveOutcome::saved);
            } catch (const std::exception& e) {
                qCWarning(lcUi).noquote() << QStringLiteral("After a save that followed a merge: ") + QString::fromUtf8(e.what());
            }
        });
        return SaveOutcome::afterMerge;
    } catch (const ChartDatabaseKeptAside& e) {
        // The keep-aside's own notice names the kept file and stays until read.
        qCWarning(lcUi).noquote() << QStringLiteral("Saving the chart failed: ") + QString::fromUtf8(e.what());
        Toast::error(context, Texts::pick(QStringLiteral("A mentés nem sikerült: a horoszkóp-adatbázis sérült, semmi sem került mentésre."),
                                          QStringLiteral("Saving failed: the chart database is damaged, so nothing was saved.")));
        return SaveOutcome::failed;
    } catch (const std::exception& e) {
        return saveFailed(context, e);
    }
    toast(context, Texts::pick(QStringLiteral("Mentve!"), QStringLiteral("Saved!")));
    return SaveOutcome::saved;
}

} // namespace

bool save(QWidget* context, const RadixHoroscopePtr& chart, std::function<void(bool saved)> later)
{
    if (!chart)
        return false;
    return saveNow(context, chart, later) == SaveOutcome::saved;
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
