/*
 * Turns a ThemeData into the look of the whole application: a palette for what the style paints
 * itself, and a style sheet for the rest. apply() is the way in; it installs a wrapped Fusion
 * style once, then sets the font, the current theme, the palette and the sheet in that order.
 * styleSheet() maps names to colour texts and fill() writes them into kSheet, so a new @name in
 * the sheet needs an entry in that map too. The small colour functions give single tones, several
 * of them used by the sheet. ThemeChangeWatch stands apart and notices a new application palette
 * by its cache key.
 */
#include "ui/widgets/style/app_style.h"

#include "core/color_extension.h"
#include "wheel/fonts.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

#include <utility>

// A resource compiled into a static library is linked only when something names it.
static void initStyleResources() { Q_INIT_RESOURCE(style); }

namespace orvelle {

namespace {

bool isDark(const ThemeData& t)
{
    return t.brightness() == Brightness::dark;
}

// Plain text replacement, one pass over the sheet for each name. With "@primary" first,
// "@primaryHover" would turn into "rgba(...)Hover", which the style sheet parser can't read. A
// name without an entry in the map stays in the sheet as it is, unless a shorter name begins it: a
// missing "@textFoo" would be cut by "@text". Values must not contain an @name themselves, because
// a later pass would replace that as well.
QString fill(QString sheet, const QMap<QString, QString>& values)
{
    // Longest names first, so "@primary" does not eat into "@primaryAlpha".
    QStringList keys = values.keys();
    // Names of equal length may come in either order, since neither can be the beginning of the
    // other.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& k : keys)
        sheet.replace(QLatin1Char('@') + k, values.value(k));
    return sheet;
}

// The sheet with @names for the colours; fill() puts a theme's values in. A button that the
// keyboard's Tab focused ("keyFocus", KeyboardFocusMark) is drawn as its hover is. A progress
// bar is at least 2 pixels wide: the toolkit paints a busy bar's chunk by dividing by half the
// bar's width, which for a bar laid out one pixel wide was a division by zero.
const char* kSheet = R"CSS(
QWidget { color: @text; }
QMainWindow, QDialog { background: @scaffold; }
QWidget#routeSurface { background: @canvas; }
QWidget#scaffold, QWidget#rootView { background: @scaffold; }
QLabel#startWordmark { color: @hint; font-size: 56px; font-weight: 300; letter-spacing: 2px; }
QLabel { background: transparent; }
QLabel[role="hint"] { color: @hint; }
QLabel[role="title"] { font-size: 20px; font-weight: 500; }

QToolTip { background-color: @tooltipBg; color: @tooltipText; border: none; border-radius: 3px; padding: 4px 8px; }

QPushButton { font-weight: 500; border: none; border-radius: 4px; padding: 8px 20px; min-height: 20px; }
QPushButton, QPushButton[variant="raised"] { background: @primary; color: #FFFFFF; }
QPushButton:hover, QPushButton[keyFocus="true"], QPushButton[variant="raised"]:hover, QPushButton[variant="raised"][keyFocus="true"] { background: @primaryHover; }
QPushButton:pressed, QPushButton[variant="raised"]:pressed { background: @highlight; }
QPushButton:disabled, QPushButton[variant="raised"]:disabled { background: @disabled; color: @textDisabled; }
QPushButton[variant="text"] { background: transparent; color: @primary; }
QPushButton[variant="text"]:hover, QPushButton[variant="text"][keyFocus="true"] { background: @primaryFaint; }
QPushButton[variant="text"]:pressed { background: @primarySplash; }
QPushButton[variant="text"]:disabled { background: transparent; color: @textDisabled; }
QPushButton:focus { outline: none; }

QToolButton { background: transparent; border: none; border-radius: 4px; padding: 4px; color: @text; }
QToolButton:hover, QToolButton[keyFocus="true"] { background: @hover; }
QToolButton:pressed, QToolButton:checked { background: @primaryFaint; }
QToolButton::menu-indicator { image: none; width: 0px; }

QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
    background: @inputFill; color: @text; border: none; border-bottom: 1px solid @divider;
    border-top-left-radius: 4px; border-top-right-radius: 4px; padding: 5px;
    selection-background-color: @primary; selection-color: @onPrimary;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus { border-bottom: 2px solid @primary; }
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { color: @textDisabled; }
QSpinBox, QDoubleSpinBox, QTimeEdit { padding-right: 22px; }
QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button, QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button {
    subcontrol-origin: border; width: 20px; border: none; background: transparent;
}
QSpinBox::up-button, QDoubleSpinBox::up-button, QTimeEdit::up-button { subcontrol-position: top right; border-top-right-radius: 4px; }
QSpinBox::down-button, QDoubleSpinBox::down-button, QTimeEdit::down-button { subcontrol-position: bottom right; }
QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover, QTimeEdit::up-button:hover, QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover, QTimeEdit::down-button:hover { background: @hover; }
QSpinBox::up-button:pressed, QDoubleSpinBox::up-button:pressed, QTimeEdit::up-button:pressed, QSpinBox::down-button:pressed, QDoubleSpinBox::down-button:pressed, QTimeEdit::down-button:pressed { background: @primaryFaint; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QTimeEdit::up-arrow { image: url(:/style/plus-@stepTone.svg); width: 9px; height: 9px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QTimeEdit::down-arrow { image: url(:/style/minus-@stepTone.svg); width: 9px; height: 9px; }
QLineEdit[problem="true"] { border-bottom: 2px solid @error; }
QLabel#dateNote { color: @hint; }
QLabel#dateNote[problem="true"] { color: @error; font-weight: 500; }
QLabel#rangeNote { color: @error; font-weight: 500; }
QLabel#typedPlaceNote { color: @error; font-weight: 500; }
QLabel#blockedReason { color: @error; font-weight: 500; }
QLabel#placeHint { color: @hint; }
QComboBox::drop-down { border: none; width: 20px; }
QComboBox QAbstractItemView { background: @card; color: @text; border: 1px solid @divider; selection-background-color: @primarySelected; selection-color: @text; outline: none; }

QMenu { background: @surface; color: @text; border: 1px solid @divider; border-radius: 4px; padding: 4px 0px; }
QMenu::item { padding: 8px 24px 8px 16px; font-size: 16px; background: transparent; }
QMenu::item:selected { background: @hover; }
QMenu::item:disabled { color: @textDisabled; }
QMenu::icon { padding-left: 12px; }
QMenu::separator { height: 1px; background: @menuSeparator; margin: 2px 0px; }

QTabBar::tab { background: transparent; color: @text; padding: 8px 16px; border: none; border-bottom: 3px solid transparent; }
QTabBar::tab:selected { color: @primary; border-bottom: 3px solid @primary; }
QTabWidget::pane { border: none; }

QScrollBar:vertical { background: transparent; width: 14px; margin: 3px; }
QScrollBar:horizontal { background: transparent; height: 14px; margin: 3px; }
QScrollBar::handle { background: @thumb; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }

QHeaderView { background: transparent; }
QHeaderView::section { background: @heading; color: @headingText; font-size: 12px; font-weight: 600; padding: 6px 8px; border: none; border-bottom: 1px solid @divider; }
QTableView, QTreeView, QListView { background: @card; alternate-background-color: @altBase; color: @text; border: none; gridline-color: @divider; selection-background-color: @primarySelected; selection-color: @text; outline: none; }
QTableView::item:hover, QTreeView::item:hover, QListView::item:hover { background: @rowHover; }
QTableCornerButton::section { background: @heading; border: none; }

QProgressBar { background: @primaryTrack; border: none; border-radius: 0px; max-height: 4px; min-height: 4px; min-width: 2px; text-align: center; color: transparent; }
QProgressBar::chunk { background: @primary; }

QCheckBox, QRadioButton { background: transparent; color: @text; spacing: 8px; }
QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid @indicator; background: transparent; }
QCheckBox::indicator { border-radius: 2px; }
QRadioButton::indicator { border-radius: 9px; }
QCheckBox::indicator:checked { background: @primary; border-color: @primary; image: url(:/style/check.svg); }
QCheckBox::indicator:indeterminate { background: @primary; border-color: @primary; image: url(:/style/indeterminate.svg); }
QRadioButton::indicator:checked { border-color: @primary; background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 @primary, stop: 0.55 @primary, stop: 0.6 transparent, stop: 1 transparent); }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: @indicatorDisabled; }
QCheckBox::indicator:checked:disabled { background: @indicatorDisabled; }
QCheckBox:disabled, QRadioButton:disabled { color: @textDisabled; }

QFrame[role="divider"] { background: @dividerLine; border: none; max-height: 1px; min-height: 1px; }
QFrame[role="vdivider"] { background: @dividerLine; border: none; max-width: 1px; min-width: 1px; }
QFrame[role="card"] { background: @card; border-radius: 10px; }

QFrame#appDialogBox[boxed="true"] { background: @dialog; border-radius: 5px; }
QFrame#appDialogBox[boxed="false"] { background: transparent; }
QLabel#dialogTitle { font-size: 20px; font-weight: 500; }
QLabel#dialogText { font-size: 15px; }

QFrame#toast { background: @primary; border-radius: 8px; }
QFrame#toast QLabel { color: @onPrimary; font-weight: 500; }
QFrame#toast[kind="error"] { background: @error; }
QFrame#toast[kind="error"] QLabel { color: @onError; }
QToolButton#toastClose:hover { background: rgba(255, 255, 255, 40); }

QFrame#frameContainer { background: @card; border: 1px solid @frameBorder; border-radius: 15px; }
QWidget#frameHeader { background: transparent; border: none; border-bottom: 1px solid @frameBorder; border-radius: 0px; }
QLabel#frameTitle { color: @primary; font-size: 15px; font-weight: 600; }
QWidget#frameBody { background: transparent; border: none; }

QWidget#splitDivider { background: transparent; }

QFrame#updateNotification { background: @card; border: 1px solid @divider; border-radius: 10px; }
QLabel#updateTitle { font-size: 20px; font-weight: 500; }

QWidget#appWindowCaption, QWidget#narrowAppBar { background: @scaffold; }
QFrame#headerDivider, QFrame#listDivider, QFrame#drawerDivider { background: @dividerLine; border: none; }
QWidget#toolbarBox { background: @hover; border-radius: 5px; margin-left: 5px; margin-right: 5px; }
QWidget#toolbarBoxClear { background: transparent; margin-left: 5px; margin-right: 5px; }
QToolButton#toolbarName { border-radius: 5px; }
QToolButton#captionClose:hover { background: #E81123; }
QPushButton[variant="quiet"] { background: @altBase; color: @onSurfaceVariant; }
QPushButton[variant="outlined"] { background: transparent; color: @primary; border: 1px solid @hint; border-radius: 14px; padding: 6px 18px; }
QPushButton[variant="outlined"]:hover, QPushButton[variant="outlined"][keyFocus="true"] { background: @primaryFaint; }
QPushButton[variant="outlined"]:pressed { background: @primarySplash; }
QPushButton[variant="outlined"]:disabled { background: transparent; color: @textDisabled; border-color: @divider; }
QPushButton[variant="quiet"]:hover, QPushButton[variant="quiet"][keyFocus="true"] { background: @hover; }
QPushButton[variant="quiet"]:disabled { background: @altBase; color: @textDisabled; }
QPushButton#homeNew, QPushButton#homeOpen, QPushButton#homeTransit { padding: 8px 18px; border-radius: 20px; font-size: 14px; }
QLabel#homeVersion, QLabel#homeLastSync { color: @hint; font-size: 10px; }
QLabel#recentTitle { font-size: 15px; font-weight: 500; }
QLabel#recentHidden { color: @disabled; }
QLabel#tileSubtitle { color: @hint; }
QLabel#narrowTitle { font-size: 14px; }
QWidget#appDrawer { background: @card; }
QPushButton#drawerEntry, QPushButton#drawerExpand { background: transparent; color: @text; text-align: left; padding: 8px 16px; border: none; border-radius: 0px; font-size: 14px; }
QPushButton#drawerEntry:hover, QPushButton#drawerExpand:hover, QPushButton#drawerEntry[keyFocus="true"], QPushButton#drawerExpand[keyFocus="true"] { background: @hover; }
QPushButton#drawerEntry:disabled { background: transparent; color: @textDisabled; }
QLabel#drawerAccountName { color: @primary; font-size: 17px; font-weight: 500; }
QLabel#drawerAccountMail { color: @hint; font-weight: 300; }

QToolButton[role="fab"], QPushButton[role="fab"] { background: @fab; color: @onFab; border: none; border-radius: 24px; min-height: 48px; min-width: 48px; padding: 0px 20px 0px 16px; font-size: 14px; font-weight: 500; }
QToolButton[role="fab"][iconOnly="true"], QPushButton[role="fab"][iconOnly="true"] { padding: 0px; }
QToolButton[role="fab"]:hover, QPushButton[role="fab"]:hover, QToolButton[role="fab"][keyFocus="true"], QPushButton[role="fab"][keyFocus="true"] { background: @fabHover; }
QToolButton[role="fab"]:pressed, QPushButton[role="fab"]:pressed { background: @fabPressed; }

QPushButton[role="toggle"], QToolButton[role="toggle"] { background: transparent; color: @toggleText; border: 1px solid @toggleBorder; border-radius: 0px; padding: 0px 8px; font-size: 13px; font-weight: 300; }
QPushButton[role="toggle"]:hover, QToolButton[role="toggle"]:hover { background: @toggleSplash; }
QPushButton[role="toggle"]:focus, QToolButton[role="toggle"]:focus { background: @toggleFocus; }
QPushButton[role="toggle"]:pressed, QToolButton[role="toggle"]:pressed { background: @toggleHighlight; }
QPushButton[role="toggle"]:checked, QToolButton[role="toggle"]:checked { background: @toggleFill; color: #FFFFFF; border-color: @toggleSelectedBorder; }

QFrame[role="chip"], QToolButton[role="chip"] { background: @chip; color: @text; border: none; border-radius: 16px; }
QToolButton[role="chip"] { padding: 6px 12px; }
QToolButton[role="chip"]:checked { background: @primary; }
QFrame[role="chip"] QToolButton { background: transparent; border-radius: 9px; padding: 0px; color: @text; }
QFrame[role="chip"] QToolButton:hover, QFrame[role="chip"] QToolButton[keyFocus="true"] { background: @hover; }

QWidget#datePickerDialog { background: @picker; border-radius: 5px; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: @primary; }
QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton { color: @text; background: transparent; font-weight: 500; }
QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton:hover, QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton[keyFocus="true"] { background: @hover; }
QCalendarWidget QAbstractItemView { background: @picker; color: @text; selection-background-color: transparent; selection-color: @text; border: none; }
QCalendarWidget QSpinBox { background: @picker; color: @text; }
)CSS";

} // namespace

// The cache key is one number that changes when the palette is altered, so a caller can compare it
// instead of going through each role and group.
qint64 ThemeChangeWatch::currentKey()
{
    return QGuiApplication::palette().cacheKey();
}

// Answers true once for a change: the new key is kept before returning, so the next call says
// false until the palette changes again. Several changes between two calls count as one. Two
// readers sharing a watch would take the change from each other, so each needs its own.
bool ThemeChangeWatch::changed()
{
    const qint64 key = currentKey();
    if (key == m_key)
        return false;
    m_key = key;
    return true;
}

// Writes the colour with its alpha as a number from 0 to 255, the same scale as QColor's.
// QColor::fromRgba(0x1F000000) becomes "rgba(0, 0, 0, 31)". A "#RRGGBB" text would lose the alpha
// that many of the sheet's tones depend on.
QString AppStyle::css(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A theme that sets no text colour gets opaque black, whatever its brightness, so a dark theme has
// to bring its own. palette() and styleSheet() both ask here, which keeps painted text and styled
// text alike.
QColor AppStyle::textColor(const ThemeData& theme)
{
    return theme.textColor.value_or(QColor(Qt::black));
}

// fromRgba() reads 0xAARRGGBB and keeps the alpha, where QColor's constructor from the same number
// would ignore it and give an opaque colour. Here the alpha is FF, but the tooltip's 0xE6616161
// depends on the difference.
QColor AppStyle::dialogColor(const ThemeData& theme)
{
    return isDark(theme) ? QColor::fromRgba(0xFF424242) : QColor::fromRgba(0xFFFBFBFB);
}

// The light tone is a constant and doesn't follow the theme's primary: a light theme with another
// primary still gets this one until the number is changed. The hover and pressed tones in
// styleSheet() are derived from this result and need no change of their own.
QColor AppStyle::fabColor(const ThemeData& theme)
{
    // The primary lightened halfway to white in light; the primary itself in dark.
    return isDark(theme) ? theme.colorScheme.primary : QColor::fromRgba(0xFFACDBF9);
}

QColor AppStyle::onFabColor(const ThemeData& theme)
{
    return theme.colorScheme.onSecondary;
}

// An unselected chip is the primary at alpha 128 of 255, about half, so the background behind it
// shows through. The sheet asks only for this unselected tone; its rule for checked chips uses
// @primary, which comes from the same primaryColor as the selected tone here.
QColor AppStyle::chipColor(const ThemeData& theme, bool selected)
{
    return selected ? theme.primaryColor : withAlpha(theme.primaryColor, 128);
}

// The sheet uses this as @picker for the dialog, the calendar's day grid and its spin box, so the
// three stay one surface.
QColor AppStyle::datePickerColor(const ThemeData& theme)
{
    return isDark(theme) ? theme.colorScheme.surface : QColor(Qt::white);
}

// Black laid over what is behind: alpha 122 of 255 is about 48 percent in dark, 51 is 20 percent
// in light. A dark page needs the stronger veil for the dimming to be seen.
QColor AppStyle::routeBarrierColor(const ThemeData& theme)
{
    return QColor(0, 0, 0, isDark(theme) ? 122 : 51);
}

// Alpha 15 of 255 is about 6 percent. In dark the line is grey, because black that thin would
// hardly show on a dark background.
QColor AppStyle::frameBorderColor(const ThemeData& theme)
{
    return isDark(theme) ? QColor(158, 158, 158, 15) : QColor(0, 0, 0, 15);
}

// Builds the palette in two rounds: first each role gets one colour for all groups, then the
// disabled group gets its own colours for a few roles. The rounds can't be swapped, since the
// first writes the disabled group too.
QPalette AppStyle::palette(const ThemeData& t)
{
    const ColorScheme& s = t.colorScheme;
    const QColor text = textColor(t);
    // 97 of 255 is about 38 percent. The sheet's "textDisabled" is computed with the same number,
    // so change both together, or disabled text differs between widgets the sheet styles and those
    // painted from the palette.
    QColor textDisabled = withAlpha(text, 97);
    QPalette p;
    // QPalette::All covers the active, inactive and disabled groups, so a window that loses the
    // focus keeps its colours, the selection's included.
    auto set = [&p](QPalette::ColorRole role, const QColor& c) { p.setColor(QPalette::All, role, c); };
    set(QPalette::Window, t.scaffoldBackgroundColor);
    set(QPalette::WindowText, text);
    set(QPalette::Base, t.cardColor);
    set(QPalette::AlternateBase, s.surfaceContainerHighest);
    set(QPalette::Text, text);
    set(QPalette::PlaceholderText, t.hintColor);
    set(QPalette::Button, t.cardColor);
    set(QPalette::ButtonText, text);
    set(QPalette::BrightText, s.error);
    set(QPalette::Highlight, t.primaryColor);
    set(QPalette::HighlightedText, s.onPrimary);
    set(QPalette::Link, t.primaryColor);
    set(QPalette::LinkVisited, ColorExtension::darken(t.primaryColor, 20));
    set(QPalette::ToolTipBase, isDark(t) ? QColor::fromRgba(0xFF212121) : QColor::fromRgba(0xE6616161));
    set(QPalette::ToolTipText, isDark(t) ? QColor::fromRgba(0xFFBDBDBD) : QColor(Qt::white));
    // Fusion draws bevels and frames from these; keep them near the background.
    const QColor window = t.scaffoldBackgroundColor;
    set(QPalette::Light, window.lighter(isDark(t) ? 130 : 110));
    set(QPalette::Midlight, window.lighter(isDark(t) ? 115 : 105));
    set(QPalette::Mid, window.darker(isDark(t) ? 110 : 115));
    set(QPalette::Dark, window.darker(isDark(t) ? 130 : 140));
    set(QPalette::Shadow, QColor(0, 0, 0, 60));
    // Only these three text roles fade when disabled. PlaceholderText isn't among them and keeps
    // the hint colour from the first round.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, textDisabled);
    // The disabled button and selection lose the theme's accent. HighlightedText has no disabled
    // colour of its own, so onPrimary is then drawn on disabledColor and has to be readable there.
    p.setColor(QPalette::Disabled, QPalette::Button, t.disabledColor);
    p.setColor(QPalette::Disabled, QPalette::Highlight, t.disabledColor);
    return p;
}

// Collects one text for each @name of kSheet and lets fill() put them in. The keys are written
// without the "@", which fill() adds. Nearly all values are colours from css(); "stepTone" is a
// piece of a file name instead, so in dark "plus-@stepTone.svg" becomes "plus-dark.svg". Names
// that begin alike, such as "divider" and "dividerLine", are fine because of the order in which
// fill() works.
QString AppStyle::styleSheet(const ThemeData& t)
{
    const ColorScheme& s = t.colorScheme;
    const bool dark = isDark(t);
    const QColor text = textColor(t);
    const QColor primary = t.primaryColor;
    QMap<QString, QString> v;
    v[QStringLiteral("text")] = css(text);
    v[QStringLiteral("textDisabled")] = css(withAlpha(text, 97));
    v[QStringLiteral("hint")] = css(t.hintColor);
    v[QStringLiteral("scaffold")] = css(t.scaffoldBackgroundColor);
    v[QStringLiteral("canvas")] = css(t.canvasColor);
    v[QStringLiteral("card")] = css(t.cardColor);
    v[QStringLiteral("surface")] = css(s.surface);
    v[QStringLiteral("altBase")] = css(s.surfaceContainerHighest);
    v[QStringLiteral("onSurfaceVariant")] = css(s.onSurfaceVariant);
    v[QStringLiteral("dialog")] = css(dialogColor(t));
    v[QStringLiteral("primary")] = css(primary);
    // Hovering moves the primary away from the background's side: lighter in dark, darker in
    // light.
    v[QStringLiteral("primaryHover")] = css(dark ? ColorExtension::lighten(primary, 10) : ColorExtension::darken(primary, 8));
    // The same primary at growing strength: alpha 30 is about 12 percent and 60 about 24. Text and
    // outlined buttons use the first for hover and the second for pressed, so a press shows on top
    // of the hover.
    v[QStringLiteral("primaryFaint")] = css(withAlpha(primary, 30));
    v[QStringLiteral("primarySplash")] = css(withAlpha(primary, 60));
    // Half transparent, because the sheet's lists and tables keep the normal text colour on
    // selected rows. The palette does it the other way, with an opaque primary and onPrimary for
    // the text, so the two pairs must not be mixed.
    v[QStringLiteral("primarySelected")] = css(withAlpha(primary, 128));
    v[QStringLiteral("primaryTrack")] = css(withAlpha(primary, 70));
    v[QStringLiteral("onPrimary")] = css(s.onPrimary);
    v[QStringLiteral("error")] = css(s.error);
    // In dark the scheme's onError is passed over for white, which the error toast uses for its
    // text.
    v[QStringLiteral("onError")] = css(dark ? QColor(Qt::white) : s.onError);
    v[QStringLiteral("highlight")] = css(t.highlightColor);
    v[QStringLiteral("disabled")] = css(t.disabledColor);
    // Alpha 0x1F is 31, so this is "rgba(0, 0, 0, 31)", about 12 percent black, in both
    // brightnesses. "menuSeparator" and "toggleBorder" come out as the same text but are separate
    // entries, so each can change alone.
    v[QStringLiteral("divider")] = css(QColor::fromRgba(0x1F000000));
    // For the thin frames that act as divider lines, not for borders. Dark gets the same 12
    // percent black as "divider"; light gets grey 158 at alpha 25, about 10 percent.
    v[QStringLiteral("dividerLine")] = css(dark ? QColor::fromRgba(0x1F000000) : QColor::fromRgba(0x199E9E9E));
    v[QStringLiteral("menuSeparator")] = css(QColor(0, 0, 0, 31));
    // A thin veil and not a fixed colour, so one value works on the toolbar, menus and drawer,
    // whose backgrounds differ: white lightens a dark surface, black darkens a light one.
    v[QStringLiteral("hover")] = css(dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 15));
    // Weaker than "hover" in both cases (15 against 20, 8 against 15), since it covers a whole
    // item of a table or list.
    v[QStringLiteral("rowHover")] = css(dark ? withAlpha(primary, 15) : QColor(0, 0, 0, 8));
    // A veil of black over whatever the field lies on: alpha 38 is about 15 percent in dark, 0x0A
    // is 10, about 4 percent, in light.
    v[QStringLiteral("inputFill")] = css(dark ? QColor(0, 0, 0, 38) : QColor::fromRgba(0x0A000000));
    v[QStringLiteral("thumb")] = css(QColor(0, 0, 0, 40));
    v[QStringLiteral("heading")] = css(ColorExtension::lighten(s.onSurface, 15));
    v[QStringLiteral("headingText")] = css(dark ? QColor::fromRgba(0xFFBDBDBD) : QColor(Qt::black));
    // The same four numbers stand in palette() as ToolTipBase and ToolTipText. Change them in both
    // places, or a tooltip's colours depend on which of the two paints it. The light background's
    // alpha 0xE6 is 230, about 90 percent.
    v[QStringLiteral("tooltipBg")] = css(dark ? QColor::fromRgba(0xFF212121) : QColor::fromRgba(0xE6616161));
    v[QStringLiteral("tooltipText")] = css(dark ? QColor::fromRgba(0xFFBDBDBD) : QColor(Qt::white));
    v[QStringLiteral("indicator")] = css(withAlpha(text, 200));
    // Used for the border of a disabled box and also for its fill when checked. darker(115)
    // divides the brightness by 1.15, leaving about 87 percent, so in light the mark stands out a
    // little from disabledColor itself.
    v[QStringLiteral("indicatorDisabled")] = css(dark ? QColor::fromRgba(0xFF616161) : t.disabledColor.darker(115));
    v[QStringLiteral("frameBorder")] = css(frameBorderColor(t));
    v[QStringLiteral("fab")] = css(fabColor(t));
    v[QStringLiteral("onFab")] = css(onFabColor(t));
    // Both steps are taken from fabColor(), pressed further than hover. Unlike "primaryHover" they
    // darken in dark themes too.
    v[QStringLiteral("fabHover")] = css(ColorExtension::darken(fabColor(t), 4));
    v[QStringLiteral("fabPressed")] = css(ColorExtension::darken(fabColor(t), 10));
    // The + and - of the spin boxes' step buttons, drawn in the theme's text tone.
    v[QStringLiteral("stepTone")] = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // A fixed grey in both brightnesses; only a checked toggle changes its text, to the white
    // written directly in the sheet.
    v[QStringLiteral("toggleText")] = css(QColor::fromRgba(0xFF9E9E9E));
    v[QStringLiteral("toggleBorder")] = css(QColor::fromRgba(0x1F000000));
    // 191 of 255 is about 75 percent. The border below has the same value, so a checked toggle
    // reads as one filled shape.
    v[QStringLiteral("toggleFill")] = css(withAlpha(primary, 191));
    v[QStringLiteral("toggleSelectedBorder")] = css(withAlpha(primary, 191));
    v[QStringLiteral("toggleFocus")] = css(withAlpha(primary, 38));
    // In light a press already shows the strength of the checked fill, 191; in dark it stays at
    // the focus strength, 38. In the sheet the checked rule comes after hover, focus and pressed
    // with equal weight, so a checked toggle keeps its fill in all of those states.
    v[QStringLiteral("toggleHighlight")] = css(withAlpha(primary, dark ? 38 : 191));
    v[QStringLiteral("toggleSplash")] = css(withAlpha(primary, 26));
    v[QStringLiteral("chip")] = css(chipColor(t, false));
    v[QStringLiteral("picker")] = css(datePickerColor(t));
    // kSheet is turned into a fresh string at each call, so the @names are still there for the
    // next theme.
    return fill(QString::fromUtf8(kSheet), v);
}

namespace {

// Fusion, keeping the standard pictures it reads from its files (the folder dialog's buttons, the
// files' and places' pictures): the toolkit reads each one again at every widget that asks, and a
// folder dialog asks for some twenty as it is made.
class KeptPicturesStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Looks the picture up in m_kept and asks the base style only the first time. What is kept
    // must not depend on the widget: the widget isn't in the key, so the picture made for the
    // first one that asks serves the others too.
    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option, const QWidget* widget) const override
    {
        // A picture asked for with an option is drawn for it.
        if (option)
            return QProxyStyle::standardIcon(picture, option, widget);
        // The layout direction belongs to the key because some standard pictures, such as the back
        // and forward arrows, swap sides in right-to-left layouts. Without it, a change of
        // direction would go on showing the old ones.
        const auto key = std::pair(int(picture), QGuiApplication::isRightToLeft());
        if (const auto kept = m_kept.constFind(key); kept != m_kept.constEnd())
            return *kept;
        QIcon icon = QProxyStyle::standardIcon(picture, option, widget);
        m_kept.insert(key, icon);
        // QIcon shares its data, so returning a copy of the kept one costs little.
        return icon;
    }

private:
    // Mutable because standardIcon() is const. It holds at most one entry for a picture and
    // direction and is never emptied; as the style is installed once, the pictures also outlive a
    // change of theme.
    mutable QHash<std::pair<int, bool>, QIcon> m_kept;
};

} // namespace

// Needs a QApplication to exist, and can be called again for each change of theme: the style is
// installed by the first call alone, while the font, current theme, palette and sheet are set
// anew. The order of the steps matters, as noted at each.
void AppStyle::apply(const ThemeData& theme)
{
    // Before the font is made below, so that a family loaded here can be found by its name.
    Fonts::load();
    // Before the sheet is set, because its url(:/style/...) pictures are read from compiled-in
    // resources. The function stands outside the namespace since Q_INIT_RESOURCE can't be used
    // inside one.
    initStyleResources();
    // Once: with a style sheet in place the style reports the sheet's wrapper, not Fusion.
    static const bool fusion = [] {
        // Null when Qt has no style of that name. The application then keeps the style it has, and
        // the font, palette and sheet are applied over that.
        QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
        // Ownership passes along: the proxy takes the Fusion style and the application takes the
        // proxy, so neither is deleted here.
        if (style)
            QApplication::setStyle(new KeptPicturesStyle(style));
        return style != nullptr;
    }();
    // The value itself isn't read; the static is there so that its initialiser runs once. A failed
    // attempt isn't repeated either.
    Q_UNUSED(fusion);
    QFont font(theme.fontFamily);
    // In pixels, like the font sizes in the sheet, so that 14 here and "font-size: 15px" there are
    // on one scale. Widgets whose rule names no size get this one.
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::PreferAntialias);
    QApplication::setFont(font);
    // Before the palette and the sheet, because setting those sends change events to the widgets,
    // and a handler that reads the current theme must find the new one.
    ThemeData::setCurrent(theme);
    // This also gives the application palette a new key, which is what ThemeChangeWatch::changed()
    // looks for.
    QApplication::setPalette(palette(theme));
    // Last, since it makes the widgets take on their style again: by now the font, theme and
    // palette they may draw on are the new ones.
    qApp->setStyleSheet(styleSheet(theme));
}

} // namespace orvelle
