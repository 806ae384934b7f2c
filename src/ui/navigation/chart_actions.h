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
// database the window does not wait for it: with `later` the save is made once the merge has let
// go, with the same toasts, and `later` learns its outcome (the answer now is false, with no
// toast yet); without it the save fails, saying that a synchronisation is running.
bool save(QWidget* context, const RadixHoroscopePtr& chart, std::function<void(bool saved)> later = {});
// The radix chart a save of the current chart writes: the current radix chart, or the half of
// the current pair the wheel leads with.
RadixHoroscopePtr chartToSave();

// Opens a stored chart by id: its open copy when it is open, else its full record.
void openStored(qint64 id);

} // namespace ChartActions

} // namespace orvelle
