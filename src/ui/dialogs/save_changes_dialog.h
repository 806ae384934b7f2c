#pragma once
// Asked before typed or changed work would be left: Cancel (or a click beside it, or Escape)
// gives none and keeps everything as it is, Discard gives false, Save gives true. The chart
// editor asks it when it is closed with changes in its form, the window when it is closed with
// modified charts or typed work.
#include "ui/widgets/overlays/abstract_dialog.h"

#include <QStringList>

namespace orvelle {

class SaveChangesDialog : public AbstractDialog {
    Q_OBJECT
public:
    // The question, and the names of what holds the changes (listed under it when given). A
    // Save that cannot be done now is shown disabled, with the reason on hover.
    SaveChangesDialog(const QString& title, const QString& question, const QStringList& names = {},
                      const QString& cannotSave = {}, QWidget* parent = nullptr);

    QPushButton* saveButton() const { return m_save; }
    QPushButton* discardButton() const { return m_discard; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_save;
    QPushButton* m_discard;
    QPushButton* m_cancel;
};

} // namespace orvelle
