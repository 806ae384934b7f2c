/*
 * Shows the current chart's name and the buttons that act on it, in a row that is replaced as a
 * whole rather than updated in place. rebuild() describes everything the row depends on in a key
 * string, and makes a new m_content only when that key differs from the last one. Clicks run
 * inside guarded() and mostly hand over to ChartActions; the two drop-down menus are built at the
 * moment they are opened. Buttons carry object names, by which button() and buttonNames() find
 * them in the current row.
 */
#include "ui/window/toolbar.h"

#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "ui/navigation/chart_actions.h"
#include "ui/widgets/controls/horoscope_name.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/controls/two_line.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

namespace orvelle {

namespace {

// The chart name's button is as wide as the name it holds (its layout), so the rest of the
// title stays title bar: it drags the window and its double click maximises.
class NameButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Width comes from the longer of the two full lines, height from the layout. With margins of
    // 15 px at each side, a longest line of 120 px asks for 120 + 15 + 15 + 4 = 154 px.
    QSize sizeHint() const override
    {
        const QSize base = layout() ? layout()->sizeHint() : QToolButton::sizeHint();
        const auto* name = findChild<TwoLine*>();
        if (!name)
            return base;
        // The full texts: the labels elide to whatever width they were last given.
        const int text = std::max(QFontMetrics(name->firstLabel()->font()).horizontalAdvance(name->first()),
                                  QFontMetrics(name->secondLabel()->font()).horizontalAdvance(name->second()));
        const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
        return QSize(text + m.left() + m.right() + 4, base.height());
    }

    // A long name elides rather than widening the window.
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize() : QToolButton::minimumSizeHint();
    }

protected:
    bool event(QEvent* e) override
    {
        // A new name asks the row for the width it now needs (only when that changed, so the
        // row's layout and this one do not ask each other in turn).
        if (e->type() == QEvent::LayoutRequest) {
            const QSize wanted = sizeHint();
            if (wanted != m_asked) {
                m_asked = wanted;
                updateGeometry();
            }
        }
        return QToolButton::event(e);
    }

private:
    // The size hint last announced to the parent's layout. It starts as an invalid size, so the
    // first layout request is passed on.
    QSize m_asked;
};

} // namespace

Toolbar::Toolbar(bool wide, QWidget* parent) : QWidget(parent), m_wide(wide)
{
    setObjectName(QStringLiteral("toolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout made above, since the new row is added to it.
    rebuild();
}

void Toolbar::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    // The width mode is part of the build key, so this change is enough to make rebuild() replace
    // the row.
    m_wide = wide;
    rebuild();
}

// The box always gets a QHBoxLayout, and callers cast its layout() to that type without checking.
// The filled flag changes only the object name, by which a style sheet can tell the two kinds
// apart.
QWidget* Toolbar::box(QWidget* parent, bool filled)
{
    auto* b = new QWidget(parent);
    b->setObjectName(filled ? QStringLiteral("toolbarBox") : QStringLiteral("toolbarBoxClear"));
    b->setAttribute(Qt::WA_StyledBackground);
    b->setFixedHeight(36);
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return b;
}

// The row must already belong to a widget, because that widget becomes the button's parent. A
// drop-down arrow gets a narrow 24 px button with a 14 px icon, any other icon 40 px and 22 px.
// The icon is drawn in the palette's present text colour and does not follow a later change by
// itself.
QToolButton* Toolbar::addButton(QHBoxLayout* row, const QString& name, const QString& tooltip, int icon)
{
    auto* b = new QToolButton(row->parentWidget());
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    if (!tooltip.isEmpty())
        b->setToolTip(tooltip);
    const QColor color = palette().color(QPalette::WindowText);
    if (icon == int(Icon::dropDown)) {
        b->setFixedSize(24, 36);
        b->setIcon(Icons::icon(Icon::dropDown, color, 14));
        b->setIconSize(QSize(14, 14));
    } else {
        b->setFixedSize(40, 36);
        b->setIcon(Icons::icon(Icon(icon), color, 22));
        b->setIconSize(QSize(22, 22));
    }
    row->addWidget(b);
    return b;
}

// Whatever the row shows or enables by must be in this key, or the row stays stale when it
// changes. The chart's address alone is not enough: a chart edited in place keeps it, so the
// modified flag and the name lines are added. Without a chart the address is 0 and the flags taken
// from the chart are false.
QString Toolbar::buildKey() const
{
    const HoroscopePtr current = HoroscopeManager::current();
    const auto [first, second] = HoroscopeName::linesOf(current);
    QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|")
                      .arg(m_wide)
                      .arg(quintptr(current.get()))
                      .arg(current && current->isModified)
                      .arg(bool(std::dynamic_pointer_cast<RadixHoroscope>(current)))
                      .arg(ChartActions::canEditCurrent())
                      .arg(Texts::isHungarian())
                      .arg(palette().color(QPalette::WindowText).rgba());
    // One digit for each route in this order; 11100 means that only printing and notes cannot be
    // opened.
    for (const char* route : {"/open", "/new", "/settings", "/print", "/notes"})
        key += ChartActions::canOpen(QString::fromLatin1(route)) ? QLatin1Char('1') : QLatin1Char('0');
    // The name lines are joined on rather than passed to arg(), so a percent sign in a name stays
    // plain text.
    return key + QLatin1Char('|') + first + QLatin1Char('|') + second;
}

// There are three rows. Without a chart: new, open and, at the far end, settings. Wide with a
// chart: new, open, edit and save, print and notes, then the name. Narrow with a chart: save, open
// and the name.
void Toolbar::rebuild()
{
    // Made anew only when something it shows changed: every chart event and resize of the
    // window asks for a rebuild, and a new row must be styled and laid out again.
    const QString key = buildKey();
    if (m_content && key == m_builtKey)
        return;
    m_builtKey = key;
    // A button of the old row may be the caller (save).
    if (m_content) {
        // Deletion waits for the event loop, so the old row is hidden at once; a hidden widget
        // takes no room in the layout beside the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    // It pointed into the old row, and a row without a chart makes no new name.
    m_name = nullptr;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignVCenter);

    const HoroscopePtr current = HoroscopeManager::current();
    const bool open = bool(current);
    const bool radix = bool(std::dynamic_pointer_cast<RadixHoroscope>(current));

    // Fills a box made by box() with the open button and its list of recent charts. It runs once
    // in each build, so its object names stay unique in the row.
    auto openGroup = [&](QWidget* group) {
        auto* l = static_cast<QHBoxLayout*>(group->layout());
        QToolButton* o = addButton(l, QStringLiteral("toolbarOpen"), Texts::pick("Megnyitás", "Open"), int(Icon::open));
        o->setEnabled(ChartActions::canOpen(QStringLiteral("/open")));
        connect(o, &QToolButton::clicked, this, [this] { guarded(this, [&] { ChartActions::push(this, QStringLiteral("/open")); }); });
        QToolButton* r = addButton(l, QStringLiteral("toolbarRecent"), Texts::pick("Előzmények", "Recently opened"), int(Icon::dropDown));
        connect(r, &QToolButton::clicked, this, [this, r] {
            guarded(this, [&] {
                QMenu* menu = buildRecentMenu();
                // The menu is a child of the toolbar, not of the row, so a rebuild does not take
                // it away; without this attribute each click would leave another one behind.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                // The point is the button's lower left corner, so the menu opens right beneath it.
                menu->popup(r->mapToGlobal(QPoint(0, r->height())));
            });
        });
    };

    if (m_wide || !open) {
        QWidget* newBox = box(m_content);
        auto* l = static_cast<QHBoxLayout*>(newBox->layout());
        QToolButton* n = addButton(l, QStringLiteral("toolbarNew"), Texts::pick("Új képlet", "New horoscope"), int(Icon::add));
        n->setEnabled(ChartActions::canOpen(QStringLiteral("/new")));
        connect(n, &QToolButton::clicked, this, [this] { guarded(this, [&] { ChartActions::push(this, QStringLiteral("/new")); }); });
        QToolButton* s = addButton(l, QStringLiteral("toolbarSpecial"), Texts::pick("Új egyedi képlet", "New special horoscope"),
                                   int(Icon::dropDown));
        connect(s, &QToolButton::clicked, this, [this, s] {
            guarded(this, [&] {
                QMenu* menu = buildSpecialMenu();
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(s->mapToGlobal(QPoint(0, s->height())));
            });
        });
        row->addWidget(newBox);
        QWidget* openBox = box(m_content);
        openGroup(openBox);
        row->addWidget(openBox);
    }

    if (!open) {
        row->addStretch(1);
        auto* holder = new QWidget(m_content);
        auto* hl = new QHBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        QToolButton* st = addButton(hl, QStringLiteral("toolbarSettings"), Texts::pick("Beállítások", "Settings"), int(Icon::settings));
        st->setEnabled(ChartActions::canOpen(QStringLiteral("/settings")));
        connect(st, &QToolButton::clicked, this, [this] { guarded(this, [&] { ChartActions::push(this, QStringLiteral("/settings")); }); });
        row->addWidget(holder);
        // Everything below may use current without a null check because of this return.
        return;
    }

    if (m_wide) {
        QWidget* editBox = box(m_content);
        auto* el = static_cast<QHBoxLayout*>(editBox->layout());
        QToolButton* e = addButton(el, QStringLiteral("toolbarEdit"), Texts::pick("Adatok szerkesztése", "Edit data"), int(Icon::edit));
        e->setEnabled(ChartActions::canEditCurrent());
        connect(e, &QToolButton::clicked, this, [this] { guarded(this, [&] { ChartActions::editCurrent(this); }); });
        QToolButton* sv = addButton(el, QStringLiteral("toolbarSave"), Texts::pick("Mentés", "Save"), int(Icon::save));
        sv->setEnabled(current->isModified);
        connect(sv, &QToolButton::clicked, this, [this] { guarded(this, [&] { doSave(); }); });
        row->addWidget(editBox);
        QWidget* printBox = box(m_content);
        auto* pl = static_cast<QHBoxLayout*>(printBox->layout());
        QToolButton* p = addButton(pl, QStringLiteral("toolbarPrint"), Texts::pick("Nyomtatás", "Print"), int(Icon::print));
        p->setEnabled(ChartActions::canOpen(QStringLiteral("/print")));
        connect(p, &QToolButton::clicked, this, [this] { guarded(this, [&] { ChartActions::push(this, QStringLiteral("/print"), false); }); });
        QToolButton* nt = addButton(pl, QStringLiteral("toolbarNotes"), Texts::pick("Jegyzet írása", "Add notes"), int(Icon::note));
        // Notes need a radix chart as well as an open route.
        nt->setEnabled(radix && ChartActions::canOpen(QStringLiteral("/notes")));
        connect(nt, &QToolButton::clicked, this, [this] { guarded(this, [&] { ChartActions::push(this, QStringLiteral("/notes")); }); });
        row->addWidget(printBox);
    } else {
        auto* holder = new QWidget(m_content);
        auto* hl = new QHBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        QToolButton* sv = addButton(hl, QStringLiteral("toolbarSave"), Texts::pick("Mentés", "Save"), int(Icon::save));
        // Goes by the kind of chart here, while the wide row's save button goes by isModified.
        sv->setEnabled(radix);
        connect(sv, &QToolButton::clicked, this, [this] { guarded(this, [&] { doSave(); }); });
        row->addWidget(holder);
        QWidget* openBox = box(m_content, false);
        openGroup(openBox);
        row->addWidget(openBox);
    }

    // The name is centred in the width left; only the name itself is the button.
    auto* nameSlot = new QWidget(m_content);
    nameSlot->setObjectName(QStringLiteral("toolbarNameSlot"));
    auto* slotRow = new QHBoxLayout(nameSlot);
    slotRow->setContentsMargins(0, 0, 0, 0);
    slotRow->setSpacing(0);
    auto* nameButton = new NameButton(nameSlot);
    nameButton->setObjectName(QStringLiteral("toolbarName"));
    nameButton->setAutoRaise(true);
    nameButton->setFocusPolicy(Qt::NoFocus);
    nameButton->setCursor(Qt::PointingHandCursor);
    // Maximum makes the size hint the upper limit: the button may shrink and elide its name, but
    // the spare width goes to the stretches at its sides.
    nameButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    nameButton->setMinimumHeight(40);
    slotRow->addStretch(1);
    slotRow->addWidget(nameButton);
    slotRow->addStretch(1);
    auto* nl = new QHBoxLayout(nameButton);
    nl->setContentsMargins(15, 0, 15, 0);
    m_name = new HoroscopeName(nameButton);
    nl->addWidget(m_name);
    connect(nameButton, &QToolButton::clicked, this, [this] {
        guarded(this, [&] {
            // The name button is never disabled, so whether the chart can be edited is asked at
            // the click.
            if (ChartActions::canEditCurrent())
                ChartActions::editCurrent(this);
        });
    });
    row->addWidget(nameSlot, 1);
}

// Searches only the current row, so a replaced one still waiting for deletion is not found. Gives
// null for a button this row does not have, such as toolbarEdit in the narrow one.
QToolButton* Toolbar::button(const QString& name) const
{
    return m_content ? m_content->findChild<QToolButton*>(name) : nullptr;
}

QStringList Toolbar::buttonNames() const
{
    QStringList names;
    if (!m_content)
        return names;
    // In the order they stand.
    QList<QToolButton*> buttons = m_content->findChildren<QToolButton*>();
    // Each button's own x counts from its box, so the first button of every box would compare
    // equal; mapping to m_content gives one common scale. The positions are meaningful only once
    // the row has been laid out.
    std::sort(buttons.begin(), buttons.end(), [this](QToolButton* a, QToolButton* b) {
        return a->mapTo(m_content, QPoint()).x() < b->mapTo(m_content, QPoint()).x();
    });
    for (QToolButton* b : buttons)
        names.append(b->objectName());
    return names;
}

// Whether each route can be opened is asked anew at each opening, which is why these routes are
// not in the build key. The caller shows the menu and sees to its deletion.
QMenu* Toolbar::buildSpecialMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("specialMenu"));
    QPointer<Toolbar> self(this);
    QAction* transit = menu->addAction(Texts::pick("Tranzit", "Transit"));
    transit->setEnabled(ChartActions::canOpen(QStringLiteral("/transit")));
    connect(transit, &QAction::triggered, this, [self] {
        // After the menu has closed.
        QTimer::singleShot(0, self, [self] { guarded(self, [&] { ChartActions::push(self, QStringLiteral("/transit")); }); });
    });
    QAction* quarter = menu->addAction(Texts::pick("Kvartál képlet", "Quarter horoscope"));
    quarter->setEnabled(ChartActions::canOpen(QStringLiteral("/quartals")));
    connect(quarter, &QAction::triggered, this, [self] {
        QTimer::singleShot(0, self, [self] { guarded(self, [&] { ChartActions::push(self, QStringLiteral("/quartals")); }); });
    });
    return menu;
}

QMenu* Toolbar::buildRecentMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("recentMenu"));
    const QList<RadixHoroscopePtr> recent = HoroscopeManager::recent();
    QPointer<Toolbar> self(this);
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const RadixHoroscopePtr chart = recent[i];
        auto* action = new QWidgetAction(menu);
        // The tile stands in for the menu's own item, so its callback triggers the action itself.
        // It does so before closing the menu, as the close leads to the deletion of both menu and
        // action.
        auto* tile = new HoroscopeTile(chart, QMargins(), QIcon(), [menu, action] { action->trigger(); menu->close(); });
        tile->setMinimumWidth(300);
        tile->setFixedHeight(48);
        action->setDefaultWidget(tile);
        action->setText(chart->name());
        connect(action, &QAction::triggered, this, [self, chart] {
            guarded(self, [&] {
                // A chart without an id has nothing stored to open, and its entry does nothing.
                if (chart->id)
                    ChartActions::openStored(*chart->id);
            });
        });
        menu->addAction(action);
        // Separators stand only between entries: three charts get two.
        if (i + 1 < recent.size())
            menu->addSeparator();
    }
    return menu;
}

// The row is renewed on either outcome of save(): at once when it returns true, or from the
// callback when that reports a saved chart. Should both happen, the second rebuild finds an
// unchanged key and returns. The callback holds a QPointer because the toolbar may be gone by the
// time it runs.
void Toolbar::doSave()
{
    QPointer<Toolbar> self(this);
    if (ChartActions::save(this, ChartActions::chartToSave(), [self](bool saved) {
            if (self && saved)
                self->rebuild();
        }))
        rebuild();
}

void Toolbar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icons were drawn in the theme's colours of the build.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && m_content) {
        // An empty key matches no build, so the row is made anew even if the language and text
        // colour in the key are the same as before.
        m_builtKey.clear();
        rebuild();
    }
}

} // namespace orvelle
