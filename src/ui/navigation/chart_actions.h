#pragma once
// The chart commands the toolbar, the drawer and the home screen share.
#include "storage/horoscope.h"

#include <QString>
#include <functional>

class QWidget;

namespace orvelle {

namespace ChartActions {

// Pushes a named route of the table with the caller as its context (when asked for).
void push(QWidget* context, const QString& route, bool withContext = true);
// Whether the route's page exists.
bool canOpen(const QString& route);

// Edits the current chart: "/edit" for a radix chart, the pair dialog for a pair.
bool canEditCurrent();
void editCurrent(QWidget* context);

// Saves the chart and confirms with "Mentve!"/"Saved!"; a failure shows an error toast,
// leaves the chart marked modified and answers false. While the sync's merge holds the chart
// database the window does not wait for it: a copy of the chart as it stands now is saved once
// the merge has let go (said now, unless the caller says it with `told`, and once more when it is
// made), the answer now is false and `later` learns the outcome. Only that version is saved:
// the chart is marked saved then only when it has not changed since.
bool save(QWidget* context, const RadixHoroscopePtr& chart, std::function<void(bool saved)> later = {},
          bool told = false);
// The same without the toasts of a save made now: true when it was made now, false when it
// waits for the merge (said, with its outcome for `later`); a failure now is thrown as the store
// throws it.
bool saveNowOrLater(QWidget* context, const RadixHoroscopePtr& chart, std::function<void(bool saved)> later = {});
// Whether a save asked for during a merge has not been made yet.
bool savesWait();
// Before the charts are left (the window's close, a sign-in): saves a modified chart unless a
// waiting save already holds it as it stands, the waiting shown by the caller; false only when
// the save failed, which it has shown.
bool saveUnlessWaiting(QWidget* context, const RadixHoroscopePtr& chart);
// Whether the chart's last save that waits holds the chart as it stands: leaving the chart
// now loses nothing of it.
bool waitsAsItStands(const RadixHoroscopePtr& chart);
// Runs `then` once no save waits (at once when none does): `made` is false when one of them
// failed meanwhile, which its toast has said.
void whenSavesMade(std::function<void(bool made)> then);
// At exit, after the merge has been stopped: the saves still waiting are made now, a check of the
// file they wait for too (no worker is left to run it).
void makeWaitingSaves();
// The radix chart a save of the current chart writes: the current radix chart, or the half of
// the current pair the wheel leads with.
RadixHoroscopePtr chartToSave();

// Opens a stored chart by id: its open copy when it is open, else its full record.
void openStored(qint64 id);

} // namespace ChartActions

} // namespace orvelle
