/*
 * Gives the settings pages their common behaviour: storing a change, checking typed numbers,
 * restoring defaults, stepping back, and a frame with a title bar over a replaceable body. A
 * change runs through applyAndNotify(), which edits the live settings, saves them and announces
 * "settings.changed"; SettingsPageFrame::apply() then calls refresh(), which here rebuilds the
 * body. Restoring takes the same path after a confirmation, with installDefaults() as the change
 * and restored() as the last step. Widgets that may die in the meantime are held by QPointer.
 */
#include "ui/settings/settings_page_frame.h"

#include "core/app.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "storage/events.h"
#include "ui/dialogs/restore_confirm_dialog.h"
#include "ui/settings/settings_navigator.h"
#include "ui/navigation/navigator.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/app_dialog.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/themes.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

// The change is made in memory before the save, so a failed save returns false but does not undo
// it. For that reason the event is sent in both cases. A null context only drops the error notice;
// the change function must not be empty.
bool applyAndNotify(QWidget* context, const std::function<void(Settings&)>& change)
{
    change(App::settings());
    const bool saved = App::applySettings();
    Events::trigger(QStringLiteral("settings.changed"));
    if (!saved && context)
        Toast::error(context, Texts::pick(QStringLiteral("A beállítások mentése nem sikerült"),
                                          QStringLiteral("The settings could not be saved")));
    return saved;
}

QString SettingRange::message() const
{
    // The default locale formats the limits, so they appear with the user's own separators.
    const QString low = QLocale().toString(lowest), high = QLocale().toString(highest);
    return Texts::pick(QStringLiteral("Az érték %1 és %2 között lehet."), QStringLiteral("The value must be between %1 and %2."))
        .arg(low, high);
}

std::optional<qint64> wholeSetting(const QString& text, const SettingRange& range)
{
    // Spaces around the number are dropped, so " 12 " gives 12. Blank text gives 0 before the
    // range is looked at. Text such as "12a" or "1.5", a number too large for 64 bits and one
    // outside the range give no value.
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || !range.holds(double(value)))
        return std::nullopt;
    return value;
}

void refuseSetting(QWidget* context, QLineEdit* field, const QString& stored, const SettingRange& range)
{
    // setText() emits textChanged but not textEdited, so handlers of the latter do not take this
    // for typing.
    if (field)
        field->setText(stored);
    if (context)
        Toast::error(context, range.message());
}

namespace {

// The property shared by the keeper and valueBeforeEdit(). An invalid value means that no edit is
// noted.
const char* const kValueBeforeEdit = "valueBeforeEdit";

// Notes a field's text where an edit begins: as the focus comes in, and before a key that
// replaces the whole text (typing or pasting over a full selection); forgets it as the focus goes.
class EditStartKeeper : public QObject {
public:
    // As a child of the field the keeper dies with it, so m_field stays valid for as long as the
    // filter can run.
    explicit EditStartKeeper(QLineEdit* field) : QObject(field), m_field(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return QObject::eventFilter(watched, event);
        // The test for a selection matters in an empty field, where the selected text and the full
        // text are both empty and would otherwise match.
        const bool wholeSelected = m_field->hasSelectedText() && m_field->selectedText() == m_field->text();
        // The filter runs before the field handles the key, so text() is still the old value. With
        // "12" fully selected, typing 5 notes "12"; a following 0 finds a valid note and no full
        // selection, so "12" is kept while the field reads "50". The last condition covers a field
        // that has the focus but no note yet.
        if (event->type() == QEvent::FocusIn
            || (event->type() == QEvent::KeyPress && (wholeSelected || !m_field->property(kValueBeforeEdit).isValid())))
            m_field->setProperty(kValueBeforeEdit, m_field->text());
        else if (event->type() == QEvent::FocusOut)
            m_field->setProperty(kValueBeforeEdit, QVariant());
        // The event is passed on, so the field still handles its keys and focus as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* m_field;
};

} // namespace

void keepValueBeforeEdit(QLineEdit* field)
{
    if (field)
        new EditStartKeeper(field);
}

QString valueBeforeEdit(const QLineEdit* field, const QString& stored)
{
    const QVariant before = field ? field->property(kValueBeforeEdit) : QVariant();
    // A noted empty string is a valid value and is returned as empty; the stored text stands in
    // only when there is no note or no field.
    return before.isValid() ? before.toString() : stored;
}

void restoreDefaults(QWidget* context, std::function<void(Settings&)> install, std::function<void()> after)
{
    // The answer arrives through a callback, so the context is held weakly and nothing happens if
    // it has gone by then.
    QPointer<QWidget> ctx(context);
    RestoreConfirmDialog::show(context, [ctx, install = std::move(install), after = std::move(after)](bool yes) {
        if (!yes || !ctx)
            return;
        guarded(ctx, [&] {
            // The defaults are in place and announced before the last step runs, so that step
            // reads the new values. It runs even when the save failed.
            applyAndNotify(ctx, install);
            if (after)
                after();
        });
    });
}

void settingsBack(QWidget* from)
{
    // The settings window's own pages go first. On its grid canPop() is false, so the step passes
    // to the outer navigator, which closes the settings as a whole. If neither can pop, nothing
    // happens.
    if (SettingsNavigator* nested = SettingsNavigator::of(from); nested && nested->canPop()) {
        nested->pop();
        return;
    }
    if (Navigator* nav = Navigator::of(from); nav && nav->canPop())
        nav->pop();
}

QWidget* applicationWindow(const QWidget* widget)
{
    QWidget* w = widget ? widget->window() : nullptr;
    // For a widget inside a dialog, window() is the dialog itself. Going through its host gives
    // the application window, whose width is what applicationWindowWidth() has to measure.
    if (auto* dialog = qobject_cast<AppDialog*>(w); dialog && dialog->host())
        w = dialog->host()->window();
    return w;
}

int applicationWindowWidth(const QWidget* widget)
{
    const QWidget* w = applicationWindow(widget);
    // A null widget gives 0.
    return w ? w->width() : (widget ? widget->width() : 0);
}

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent)
{
    // Being checkable is enough for clicks and the space key to toggle it; the base class does
    // that, and only the painting is done here.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = ThemeData::current();
    // The track is centred vertically: at a height of 30 its top is at 4.
    const QRectF track = QRectF(0, 0, 40, 22).translated(2, (height() - 22) / 2.0);
    const bool on = isChecked();
    // White on the primary colour, as the style sheet's buttons; the hint colour when off.
    QColor fill = on ? t.primaryColor : t.colorScheme.surfaceContainerHighest;
    QColor edge = on ? t.primaryColor : t.hintColor;
    QColor knob = on ? QColor(Qt::white) : t.hintColor;
    if (!isEnabled()) {
        fill.setAlpha(60);
        edge.setAlpha(60);
        knob.setAlpha(97);
    }
    p.setPen(QPen(edge, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(track, 11, 11);
    const double r = on ? 8 : 6;
    // The knob sits 11 from the end, the same as the corner radius, so it shares its centre with
    // the rounded end. The track spans x 2 to 42, which puts the knob at 31 when on and 13 when
    // off.
    const QPointF centre(on ? track.right() - 11 : track.left() + 11, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(centre, r, r);
    if (hasFocus()) {
        QColor ring = t.primaryColor;
        ring.setAlpha(70);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), 12, 12);
    }
}

SettingsTapRow::SettingsTapRow(std::function<void()> onTap, QWidget* parent) : QFrame(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("settingsTapRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the row as the pointer enters and leaves; the highlight in paintEvent()
    // depends on it.
    setAttribute(Qt::WA_Hover);
}

void SettingsTapRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the row cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        guarded(this, m_onTap);
}

void SettingsTapRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        guarded(this, m_onTap);
    else
        QFrame::keyPressEvent(event);
}

void SettingsTapRow::paintEvent(QPaintEvent* event)
{
    // The highlight also marks keyboard focus. It is painted before the frame, so it stays beneath
    // it.
    if (underMouse() || hasFocus()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = ThemeData::current().brightness() == Brightness::dark;
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? QColor(255, 255, 255, 16) : QColor(0, 0, 0, 12));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    QFrame::paintEvent(event);
}

SettingsPageFrame::SettingsPageFrame(Tr title, bool restorable, QWidget* parent)
    : QWidget(parent), m_titleText(std::move(title))
{
    setObjectName(QStringLiteral("settingsPageFrame"));
    setFocusPolicy(Qt::StrongFocus);
    // Only the title bar is added in the constructor; the body comes with rebuild().
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settingsAppBar"));
    // The settings' header, as the window's caption is: notices stand below it.
    ToastHost::keepToastsBelow(bar);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("settingsBack"));
    m_back->setIconSize(QSize(24, 24));
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QToolButton::clicked, this, [this] { guarded(this, [&] { settingsBack(this); }); });
    row->addWidget(m_back);
    m_title = new ElidedLabel(bar);
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    QFont f = m_title->font();
    f.setPixelSize(22);
    f.setWeight(QFont::Medium);
    m_title->setFont(f);
    // The title's own width is ignored in the layout, so a long one cannot widen the page; it gets
    // the space left between the buttons.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    if (restorable) {
        m_restore = new QPushButton(bar);
        m_restore->setObjectName(QStringLiteral("settingsRestore"));
        m_restore->setProperty("variant", QStringLiteral("outlined"));
        m_restore->setCursor(Qt::PointingHandCursor);
        connect(m_restore, &QPushButton::clicked, this, [this] { guarded(this, [&] { reset(); }); });
        row->addWidget(m_restore);
    }
    m_column->addWidget(bar);
    retitle();
}

// Sets all that depends on the language or the theme, and so must be safe to call repeatedly. The
// back icon is drawn in a fixed colour and has to be made again when the theme changes.
void SettingsPageFrame::retitle()
{
    m_title->setFullText(m_titleText.text());
    m_back->setToolTip(Texts::pick(QStringLiteral("Vissza"), QStringLiteral("Back")));
    const ThemeData& t = ThemeData::current();
    m_back->setIcon(Icons::icon(Icon::back, t.textColor.value_or(t.colorScheme.onSurface)));
    // Only a restorable page has this button.
    if (m_restore)
        m_restore->setText(Texts::pick(QStringLiteral("Visszaállítás"), QStringLiteral("Restore")));
}

void SettingsPageFrame::rebuild()
{
    // A rebuild after a change keeps the reader where they were: the scroll position and the
    // control that had the keys.
    QString focused;
    int scrolled = -1;
    if (m_body) {
        // Read before the old body is hidden, since hiding it takes the focus away. The control is
        // found again by object name, so one without a name does not get the focus back.
        if (QWidget* f = QApplication::focusWidget(); f && m_body->isAncestorOf(f))
            focused = f->objectName();
        if (auto* area = qobject_cast<QScrollArea*>(m_body))
            scrolled = area->verticalScrollBar()->value();
    }
    // The new body is built while the old one is still in place. A null result leaves the page
    // with its title bar alone.
    QWidget* next = buildBody();
    if (m_body) {
        // The old body may hold the control whose handler is running: it goes later.
        m_column->removeWidget(m_body);
        m_body->hide();
        // Detached at once, so a search by name from the page cannot meet the old controls while
        // they wait for deletion.
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = next;
    if (!m_body)
        return;
    m_column->addWidget(m_body, 1);
    // Shown at once, not on the next turn of the loop, so the next click finds it in place.
    if (isVisible()) {
        m_body->show();
        m_column->activate();
    }
    // A position of 0 needs no restoring, and -1 means the old body was no scroll area. If the new
    // content is shorter, the scroll bar limits the value to its own range.
    if (auto* area = qobject_cast<QScrollArea*>(m_body); area && scrolled > 0) {
        // The new content has its size only after the layout has run.
        QPointer<QScrollArea> a(area);
        QTimer::singleShot(0, area, [a, scrolled] {
            if (a)
                a->verticalScrollBar()->setValue(scrolled);
        });
    }
    if (!focused.isEmpty())
        if (auto* again = m_body->findChild<QWidget*>(focused))
            again->setFocus(Qt::OtherFocusReason);
}

// Changes nothing by itself; a confirmed reset() still saves, announces and calls restored().
void SettingsPageFrame::installDefaults(Settings&) {}

void SettingsPageFrame::restored()
{
    rebuild();
}

void SettingsPageFrame::refresh()
{
    rebuild();
}

bool SettingsPageFrame::apply(const std::function<void(Settings&)>& change)
{
    const bool saved = applyAndNotify(this, change);
    // Refreshed even after a failed save, because the settings in memory hold the change. With the
    // default refresh() the body is replaced here, so callers should not go on using pointers to
    // its controls.
    refresh();
    return saved;
}

void SettingsPageFrame::reset()
{
    // The frame may be closed while the question is open, so both callbacks check for it.
    QPointer<SettingsPageFrame> self(this);
    restoreDefaults(
        this, [self](Settings& s) { if (self) self->installDefaults(s); },
        [self] {
            if (self)
                self->restored();
        });
}

void SettingsPageFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retitle();
        // The body's texts are fixed when it is built, so a new language needs a new body. A style
        // or palette change only renews the title bar.
        rebuild();
    } else if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        retitle();
    }
}

} // namespace orvelle
