#pragma once
// Asked before a chart whose notebook holds entries is closed: the entries live only with the
// open chart. Cancel (or a click outside, or Escape) gives none and keeps the chart, Close gives
// true.
#include "ui/widgets/overlays/abstract_dialog.h"

namespace orvelle {

class DropNotebookDialog : public AbstractDialog {
    Q_OBJECT
public:
    DropNotebookDialog(const QString& chartName, int entryCount, QWidget* parent = nullptr);
};

} // namespace orvelle
