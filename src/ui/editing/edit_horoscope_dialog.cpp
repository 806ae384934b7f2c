#include "ui/editing/edit_horoscope_dialog.h"

#include "core/log.h"
#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/dialogs/save_changes_dialog.h"
#include "ui/editing/edit_horoscope_page.h"
#include "ui/editing/life_events_page.h"
#include "ui/widgets/controls/chip_input.h"
#include "ui/widgets/controls/text_form_field_select_all.h"
#include "ui/navigation/app_router.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/places_autocomplete.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace orvelle {

namespace {

constexpr int kLeastWidth = 650;

} // namespace

void EditHoroscopeDialog::registerPage()
{
    AppRouter::registerPage(QStringLiteral("EditHoroscopeDialog"), [](const RouteSettings& s) -> QWidget* {
        RadixHoroscopePtr chart = s.argument<RadixHoroscopePtr>(QStringLiteral("horoscope")).value_or(nullptr);
        if (!chart)
            chart = std::dynamic_pointer_cast<RadixHoroscope>(
                s.argument<HoroscopePtr>(QStringLiteral("horoscope")).value_or(nullptr));
        return new EditHoroscopeDialog(chart);
    });
}

EditHoroscopeDialog::EditHoroscopeDialog(RadixHoroscopePtr horoscope, OnSaved onSaved, QWidget* parent)
    : AbstractDialog(parent), m_horoscope(std::move(horoscope)), m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("editHoroscopeDialog"));
    setFrame(QMargins(0, 0, 0, 12), QMargins(16, 0, 16, 0), -1, -1);
    // Cancel leaves the form as Escape does: changes are asked about first.
    m_cancel = addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), [this] {
        if (!keepOnClose())
            closeWith({});
    });
    m_ok = addButton(QStringLiteral("OK"), [this] { accept(); });
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setEnabled(false);
    if (parent)
        buildPage();
}

void EditHoroscopeDialog::buildPage()
{
    if (m_page)
        return;
    // Made a piece a turn only in a dialog's box, which shows it once it is whole.
    m_page = new EditHoroscopePage(
        m_horoscope, [this] { if (m_valid) accept(); }, [this](bool v) { setValid(v); }, this,
        AppDialog::of(this) != nullptr);
    m_page->setMaximumSize(800, 800);
    m_page->setMinimumWidth(kLeastWidth);
    setContent(m_page);
    takeKeysAtName();
    tellValidity();
    // Tab goes from the form's last field on to the buttons, which are made first; the form may
    // be finished a turn later.
    m_page->setTabAfter({m_cancel, m_ok});
}

EditHoroscopePage* EditHoroscopeDialog::page() const
{
    const_cast<EditHoroscopeDialog*>(this)->buildPage();
    m_page->complete();
    const_cast<EditHoroscopeDialog*>(this)->takeKeysAtName();
    const_cast<EditHoroscopeDialog*>(this)->tellValidity();
    return m_page;
}

void EditHoroscopeDialog::takeKeysAtName()
{
    // The name takes the keys when the editor opens; made in pieces, it comes with the first.
    if (!focusProxy() && m_page && m_page->nameField())
        setFocusProxy(m_page->nameField());
}

bool EditHoroscopeDialog::makeNextPiece()
{
    if (!m_page) {
        buildPage();
        return true;
    }
    const bool more = m_page->buildNext();
    takeKeysAtName();
    tellValidity();
    return more;
}

bool EditHoroscopeDialog::event(QEvent* event)
{
    // The dialog is made alone and then put into its box (or a page): a form made before that
    // would be restyled whole as it moves, some forty fields and their lists, on the turn the
    // editor opens. Made in place, it is styled once as it is shown; at the latest it is made as
    // the dialog is polished, before its children are.
    if ((event->type() == QEvent::ParentChange && parentWidget()) || event->type() == QEvent::Polish)
        buildPage();
    return AbstractDialog::event(event);
}

void EditHoroscopeDialog::showEvent(QShowEvent* event)
{
    // The least width holds in a box over a wide window; a window narrower than it (the form
    // shown as a page, or a small window) gets the form at its own width rather than cut.
    const QWidget* top = window();
    const bool room = AppDialog::of(this) && top && top->width() >= AppRouter::kDialogBreakpoint;
    page()->setMinimumWidth(room ? kLeastWidth : 0);
    AbstractDialog::showEvent(event);
    if (AppDialog* holder = AppDialog::of(this)) {
        QPointer<EditHoroscopeDialog> self(this);
        holder->setCloseGuard([self] { return self && self->keepOnClose(); });
    }
}

void EditHoroscopeDialog::keyPressEvent(QKeyEvent* event)
{
    // Shown as a page, no dialog box catches Escape: it goes through the same question. An open
    // suggestion list has taken it before it comes here.
    if (event->key() == Qt::Key_Escape && !AppDialog::of(this)) {
        event->accept();
        guarded(this, [this] {
            if (!keepOnClose())
                closeWith({});
        });
        return;
    }
    AbstractDialog::keyPressEvent(event);
}

AppDialog* EditHoroscopeDialog::show(QWidget* context, RadixHoroscopePtr horoscope, OnSaved onSaved)
{
    AppDialogOptions o;
    o.barrierDismissible = false;
    o.blurSigma = 8;
    o.maxSize = [](const QSize&) { return QSize(1024, 800); };
    return showAppDialog(
        context, [horoscope, onSaved] { return new EditHoroscopeDialog(horoscope, onSaved); }, {}, o);
}

bool EditHoroscopeDialog::keepOnClose()
{
    if (m_asking)
        return true;
    if (!m_page || !m_page->hasChanges())
        return false;
    m_asking = true;
    const QString cannotSave = m_valid ? QString() : m_page->problems().join(QLatin1Char('\n'));
    auto* question = new SaveChangesDialog(
        Texts::pick(QStringLiteral("Nem mentett változások"), QStringLiteral("Unsaved changes")),
        Texts::pick(QStringLiteral("A képlet adatai megváltoztak. Menti a változásokat?"),
                    QStringLiteral("The chart's data have changed. Save the changes?")),
        {}, cannotSave);
    QPointer<EditHoroscopeDialog> self(this);
    question->show(this, [self](const QVariant& answer) {
        if (!self)
            return;
        self->m_asking = false;
        if (!answer.isValid())
            return; // Cancel: the form stays as typed
        if (answer.toBool())
            self->accept();
        else
            self->closeWith({});
    });
    return true;
}

void EditHoroscopeDialog::tellValidity()
{
    // OK says from the start what it waits for; the fields are marked only once the user has begun.
    if (!m_validityTold && m_page && m_page->isComplete()) {
        m_validityTold = true;
        setValid(m_page->isValid());
    }
}

void EditHoroscopeDialog::setValid(bool valid)
{
    // A disabled OK says why on the line above it and on hover; the reasons can change while
    // validity stays.
    const QString why = valid ? QString() : m_page->problems().join(QLatin1Char('\n'));
    m_ok->setToolTip(why);
    m_valid = valid;
    setBlocked(m_ok, valid || !why.isEmpty() ? why : Texts::pick(QStringLiteral("A képlet adatai hiányosak."),
                                                                 QStringLiteral("The chart's data are incomplete.")));
}

bool EditHoroscopeDialog::accept()
{
    // A tag typed but not yet entered is part of what OK takes.
    page()->tagInput()->commitText();
    // A settlement typed over the chart's place and not chosen names no place.
    if (!page()->refuseTypedPlace())
        return false;
    // A named life event still without its date would be dropped, an event on a day the chart's
    // calendar lacks read as another day, and a place typed there but not chosen left unseen: its
    // tab says so instead.
    page()->openOffCalendarEvents();
    if (LifeEventsPage* events = page()->lifeEventsPage(); events && !events->refusalMessage().isEmpty()) {
        page()->tabs()->setCurrentWidget(events->parentWidget());
        events->checkBeforeSave();
        return false;
    }
    // Computed before anything is closed or written: a moment the engine cannot compute keeps
    // the dialog open with the chart as it was.
    const bool isNew = !m_horoscope;
    const RadixHoroscopePtr chart = calculate();
    if (!chart)
        return false;
    // The chart is opened or switched to after the dialog has gone; the form itself is
    // deleted only later, so it can still be read.
    closeWith(true);
    finish(chart, isNew);
    return true;
}

bool EditHoroscopeDialog::hasTypedWork() const
{
    return m_page && m_page->hasChanges();
}

QString EditHoroscopeDialog::typedWorkName() const
{
    // A chart's editor goes by the chart's name, so that the two make one entry of the quit
    // question even while the form renames it.
    if (m_horoscope)
        return m_horoscope->name();
    const QString typed = m_page && m_page->nameField() ? m_page->nameField()->text().trimmed() : QString();
    return typed.isEmpty() ? Texts::pick(QStringLiteral("Új képlet"), QStringLiteral("New horoscope")) : typed;
}

QString EditHoroscopeDialog::typedWorkProblem() const
{
    if (!m_page)
        return {};
    if (!m_valid)
        return m_page->problems().join(QLatin1Char('\n'));
    if (const QString events = m_page->lifeEventsRefusal(); !events.isEmpty())
        return events;
    return m_page->placeField()->unchosenReason();
}

void EditHoroscopeDialog::saveTypedWork(std::function<void(bool saved)> done)
{
    done(m_valid && accept());
}

namespace {

bool outsideEphemeris(const QString& engineMessage)
{
    return engineMessage.contains(QLatin1String("outside the range"));
}

QString yearOutOfRange()
{
    return Texts::pick(QStringLiteral("Ez az év kívül esik az efemerisz tartományán (kb. i.e. 5400 és i.sz. 5400 között "
                                      "számolható)."),
                       QStringLiteral("This year is outside the ephemeris range (about 5400 B.C. to A.D. 5400 can be "
                                      "computed)."));
}

} // namespace

void EditHoroscopeDialog::writeForm(RadixHoroscope& chart, const ChartDateTime& when) const
{
    const EditHoroscopePageState& s = m_page->state();
    chart.setName(s.name);
    chart.description = s.description;
    chart.genderId = s.genderId;
    // The form's clock time carries which reading of a repeated hour it stands for.
    chart.dateTime = when;
    auto axis = [](int sign, int degrees, int minutes, double seconds) {
        return sign * (std::abs(degrees) + minutes / 60.0 + std::trunc(seconds) / 3600.0);
    };
    const GeoPosition position(
        axis(s.longitudeDirection, s.longitudeDegree, s.longitudeMinute, s.longitudeSecond),
        axis(s.latitudeDirection, s.latitudeDegree, s.latitudeMinute, s.latitudeSecond), 0);
    chart.location = GeoLocation(s.city, position, s.country, s.timezoneName.value_or(QString()), s.timezoneOffset());
    chart.houseSystem = s.houseSystem;
    chart.timeZoneType = s.timeZoneType;
    chart.calendarType = s.calendarType;
    chart.lifeEvents = m_page->lifeEvents();
    chart.tags = s.tags;
    // OK on a form left as it came is no change to the chart.
    if (!m_horoscope || m_page->hasChanges())
        chart.isModified = true;
}

RadixHoroscopePtr EditHoroscopeDialog::calculate()
{
    const std::optional<ChartDateTime> when = page()->state().clockTime();
    if (!when) {
        m_page->showDateError(yearOutOfRange());
        return nullptr;
    }
    RadixHoroscope edited = m_horoscope ? *m_horoscope : RadixHoroscope(*when);
    writeForm(edited, *when);
    // A form changed and brought back (a calendar refused at OK and turned back) changes nothing:
    // the chart is compared as computed, its zone's offset taken again.
    const bool wasModified = !m_horoscope || m_horoscope->isModified;
    const Json before = m_horoscope ? m_horoscope->stateForComparison() : Json();
    try {
        const RadixHoroscopePtr chart = HoroscopeManager::calculate(std::move(edited), m_horoscope);
        if (!wasModified && chart->isModified && chart->stateForComparison() == before)
            chart->isModified = false;
        return chart;
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        qCWarning(lcUi).noquote() << QStringLiteral("The edited chart cannot be computed: ") + message;
        m_page->showDateError(outsideEphemeris(message)
                                  ? yearOutOfRange()
                                  : Texts::pick(QStringLiteral("Ezt az időpontot és helyet nem lehet kiszámítani."),
                                                QStringLiteral("This moment and place cannot be computed.")));
        return nullptr;
    }
}

RadixHoroscopePtr EditHoroscopeDialog::apply()
{
    const bool isNew = !m_horoscope;
    const RadixHoroscopePtr chart = calculate();
    if (chart)
        finish(chart, isNew);
    return chart;
}

void EditHoroscopeDialog::finish(const RadixHoroscopePtr& chart, bool isNew)
{
    if (m_onSaved)
        m_onSaved(chart, isNew);
    else if (isNew)
        HoroscopeManager::openCalculated(chart);
    else
        HoroscopeManager::switchTo(chart, chart);
}

} // namespace orvelle
