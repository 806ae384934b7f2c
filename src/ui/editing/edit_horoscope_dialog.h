#pragma once
// The chart-editor dialog: the chart editor form between Cancel and OK. OK hands the form to
// the open-chart manager, which computes it into a chart (a new one, or the edited one changed
// in place); the chart then goes to the caller's onSaved, or is opened when new, or switched to
// again when edited.
#include "storage/horoscope.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/overlays/typed_work.h"

#include <functional>

class QPushButton;

namespace orvelle {

class EditHoroscopePage;

class EditHoroscopeDialog : public AbstractDialog, public MadeInPieces, public TypedWork {
    Q_OBJECT
public:
    using OnSaved = std::function<void(const RadixHoroscopePtr& chart, bool isNew)>;

    explicit EditHoroscopeDialog(RadixHoroscopePtr horoscope = nullptr, OnSaved onSaved = {},
                                 QWidget* parent = nullptr);

    // Opens the dialog over the context's window with a barrier that does not dismiss it.
    static AppDialog* show(QWidget* context, RadixHoroscopePtr horoscope = nullptr, OnSaved onSaved = {});
    using QWidget::show;

    // The page of "/new" and "/edit", the route's "horoscope" argument the chart it edits.
    static void registerPage();

    // The form, whole; made when first needed (put into the dialog's box, shown, or asked for).
    EditHoroscopePage* page() const;
    bool makeNextPiece() override;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isFormValid() const { return m_valid; }

    // Has the form computed into the chart, then finishes; the chart it wrote, or none when
    // the engine refused the moment (the form then says why).
    RadixHoroscopePtr apply();

    // Asked when the dialog is to close otherwise than by OK (Cancel, Escape, a click beside
    // it): without changes in the form it closes; with changes it asks whether to save them.
    // True when the dialog stays.
    bool keepOnClose();

    // The form's changes, for the window's close: named by the chart's name, taken as OK takes
    // them.
    bool hasTypedWork() const override;
    QString typedWorkName() const override;
    QString typedWorkProblem() const override;
    void saveTypedWork(std::function<void(bool saved)> done) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeKeysAtName();
    void buildPage();
    void setValid(bool valid);
    // The form's validity once it is whole, before any edit reports it.
    void tellValidity();
    // OK: the chart computed from the form and handed on; false when the engine refused it.
    bool accept();
    void writeForm(RadixHoroscope& chart, const ChartDateTime& when) const;
    // The chart with the form and its result, or none (the form says why).
    RadixHoroscopePtr calculate();
    void finish(const RadixHoroscopePtr& chart, bool isNew);

    RadixHoroscopePtr m_horoscope;
    OnSaved m_onSaved;
    EditHoroscopePage* m_page = nullptr;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_valid = false;
    bool m_asking = false;
    bool m_validityTold = false;
};

} // namespace orvelle
