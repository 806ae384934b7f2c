#pragma once
// The chart-pair dialog: two exclusive choosers over the open radix charts (and a changed
// pair's own two charts). Open makes a new pair; Modify puts the chosen charts themselves
// into the pair and switches to it.
#include "storage/horoscope.h"
#include "ui/widgets/overlays/abstract_dialog.h"

class QComboBox;
class QPushButton;

namespace orvelle {

class OpenSynastryDialog : public AbstractDialog {
    Q_OBJECT
public:
    explicit OpenSynastryDialog(SynastryHoroscopePtr synastry = nullptr, RadixHoroscopePtr preselected = nullptr,
                                QWidget* parent = nullptr);

    // The page the pair's edit action (F4, toolbar, drawer, the chart name) opens on an open
    // pair, given as the "horoscope" argument.
    static void registerPage();

    const QList<RadixHoroscopePtr>& candidates() const { return m_candidates; }
    QComboBox* firstBox() const { return m_firstBox; }
    QComboBox* secondBox() const { return m_secondBox; }
    QPushButton* confirmButton() const { return m_confirm; }
    int first() const { return m_first; }
    int second() const { return m_second; }

protected:
    AppDialogOptions dialogOptions() const override;

private:
    void rebuild();
    void confirmChoice();

    SynastryHoroscopePtr m_synastry;
    QList<RadixHoroscopePtr> m_candidates;
    int m_first = -1;
    int m_second = -1;
    QComboBox* m_firstBox;
    QComboBox* m_secondBox;
    QPushButton* m_confirm;
};

} // namespace orvelle
