#pragma once
// Asked before a chart whose notebook holds entries is closed: the entries live only with the
// open chart. Cancel (or a click outside, or Escape) gives none and keeps the chart, Close gives
// true.
#include "storage/horoscope.h"
#include "ui/widgets/overlays/abstract_dialog.h"

#include <QStringList>

namespace orvelle {

// How the questions of a close name the notebooks that go with it: "Anna's notebook (1 entry,
// lost on closing)", one a line for each open chart whose notebook holds entries. `quitting`
// says "lost on quitting" instead.
QStringList notebooksLost(const QList<HoroscopePtr>& charts, bool quitting);

class DropNotebookDialog : public AbstractDialog {
    Q_OBJECT
public:
    DropNotebookDialog(const QString& chartName, int entryCount, QWidget* parent = nullptr);
};

} // namespace orvelle
