/*
 * Lets the user choose which signs count for one planet and one kind of dignity. The tabs set
 * m_kind and the rail buttons set m_planet, and both then call showSelection(), which brings rail,
 * tabs and grid in line with these two fields. A click on a cell travels as signTapped from the
 * grid to toggleSign(), which changes the stored set within apply(). The grid takes its column
 * count from the application window's width but its cell size from its own.
 */
#include "ui/settings/dignities_settings_page.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvelle {

namespace {
constexpr int kCellGap = 12;
constexpr std::chrono::milliseconds kCellChange{200};

// Blends each channel, alpha included, in a straight line: t = 0 gives a and t = 1 gives b. A red
// of 0.2 going to 0.6 is 0.3 at t = 0.25.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

// --- DignitySignCell ---

DignitySignCell::DignitySignCell(Zodiac sign, QWidget* parent) : QAbstractButton(parent), m_sign(sign)
{
    setObjectName(QStringLiteral("sign_") + sign.value());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// m_selected flips at once, so isSelected() is right even during the fade; only m_shown, which the
// painting reads, follows gradually.
void DignitySignCell::setSelected(bool selected)
{
    // showSelection() calls this on all cells after each change, so the unchanged ones must not
    // start a fade.
    if (selected == m_selected)
        return;
    m_selected = selected;
    const int ms = animationMs(kCellChange);
    // A fade nobody can see is skipped: cells filled in before the page is shown appear in their
    // final look straight away.
    if (ms <= 0 || !isVisible()) {
        m_shown = selected ? 1 : 0;
        update();
        return;
    }
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(ms);
    anim->setStartValue(m_shown);
    anim->setEndValue(selected ? 1.0 : 0.0);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        update();
    });
    // The animation deletes itself at its end, and as a child of the cell it also goes if the cell
    // is destroyed earlier.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void DignitySignCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = ThemeData::current();
    QColor idle = t.colorScheme.surfaceContainerHighest;
    idle.setAlpha(80);
    // The primary container: the primary colour laid lightly over the card.
    const QColor container = mix(t.cardColor, t.primaryColor, t.brightness() == Brightness::dark ? 0.35 : 0.2);
    const QColor fill = mix(idle, container, m_shown);
    QColor edge = t.primaryColor;
    edge.setAlphaF(float(m_shown));
    // The border is 2 wide and centred on the outline, so 1 of it lies outside the box; the inset
    // keeps that part within the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(fill);
    // m_shown sets both the fill and the opacity of the border: at 0.5 the fill is halfway and the
    // border half transparent. At 0 no border is drawn at all.
    p.setPen(m_shown > 0 ? QPen(edge, 2) : Qt::NoPen);
    p.drawRoundedRect(box, 20, 20);
    if (hasFocus()) {
        QColor ring = t.primaryColor;
        ring.setAlpha(90);
        p.setPen(QPen(ring, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Lies 3 further in, and the radius shrinks by the same 3, from 20 to 17, so the corners
        // run parallel to the box.
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 17, 17);
    }
    QFont f(Fonts::glyphFamily());
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(t.textColor.value_or(t.colorScheme.onSurface));
    p.drawText(rect(), Qt::AlignCenter, m_sign.value());
}

// --- DignitySignGrid ---

DignitySignGrid::DignitySignGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dignitySignGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (Zodiac sign : Zodiac::values()) {
        auto* cell = new DignitySignCell(sign, this);
        connect(cell, &QAbstractButton::clicked, this, [this, sign] { emit signTapped(sign); });
        m_cells << cell;
    }
}

// Each bound belongs to the wider layout: 599 gives 4 columns, 600 gives 6 and 900 gives 12. All
// three divide twelve, so twelve cells leave no gap in the last row.
int DignitySignGrid::columnsFor(int windowWidth)
{
    if (windowWidth < 600)
        return 4;
    if (windowWidth < 900)
        return 6;
    return 12;
}

// Must use the same arithmetic as place(), or the cells would not fit the height given. For a
// width of 480 and 4 columns, the cells are (480 - 36) / 4 = 111 wide and 92 high; twelve of them
// make 3 rows, so the height is 3 x 92 + 2 x 12 = 300. The row count is rounded up, so a partly
// filled row counts whole.
int DignitySignGrid::heightForWidth(int width) const
{
    const int cellWidth = std::max(1, (width - (m_columns - 1) * kCellGap) / m_columns);
    const int cellHeight = int(cellWidth / 1.2);
    const int rows = int((m_cells.size() + m_columns - 1) / m_columns);
    return rows * cellHeight + (rows - 1) * kCellGap;
}

void DignitySignGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void DignitySignGrid::showEvent(QShowEvent* event)
{
    // The grid may not sit in its final window until it is shown, so the window is looked up here
    // and not in the constructor.
    QWidget::showEvent(event);
    followWindow();
}

bool DignitySignGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        followWindow();
    // The resize is only observed; it goes on to the window as usual.
    return QWidget::eventFilter(watched, event);
}

void DignitySignGrid::followWindow()
{
    QWidget* w = applicationWindow(this);
    // The filter moves along when the grid turns up in another window, so one window at most is
    // watched. m_window turns null by itself if the old window has been destroyed.
    if (w != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = w;
        if (m_window)
            m_window->installEventFilter(this);
    }
    const int columns = columnsFor(applicationWindowWidth(this));
    // A resize that keeps the column count needs nothing here, since resizeEvent() places the
    // cells whenever the grid's own size changes.
    if (columns != m_columns) {
        m_columns = columns;
        // Another column count changes heightForWidth(), which the layout has to ask for again.
        // place() is also called directly, because the grid's size may stay the same and then no
        // resize event would come.
        updateGeometry();
        place();
    }
}

void DignitySignGrid::place()
{
    const int cellWidth = std::max(1, (width() - (m_columns - 1) * kCellGap) / m_columns);
    const int cellHeight = int(cellWidth / 1.2);
    // Fills row by row. With 4 columns, cell 5 goes to column 1 of row 1; at a width of 480 that
    // is x = 123 and y = 104.
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells[i]->setGeometry((i % m_columns) * (cellWidth + kCellGap), (i / m_columns) * (cellHeight + kCellGap), cellWidth,
                                cellHeight);
}

// --- DignitiesSettingsPage ---

DignitiesSettingsPage::DignitiesSettingsPage(QWidget* parent)
    : SettingsPageFrame(Tr{QStringLiteral("Méltóságok"), QStringLiteral("Dignities")}, true, parent)
{
    setObjectName(QStringLiteral("dignitiesSettingsPage"));
    rebuild();
}

// Refers to the live settings for the planet and kind selected at the moment, so callers fetch it
// anew after a selection change instead of keeping it.
OrderedSet<Zodiac>& DignitiesSettingsPage::currentSelectedSigns()
{
    return App::settings().dignities[m_planet][m_kind];
}

QWidget* DignitiesSettingsPage::buildBody()
{
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabs = new QTabBar(body);
    m_tabs->setObjectName(QStringLiteral("dignityTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    for (DignityType kind : DignityType::values())
        m_tabs->addTab(kind.toString());
    // Set before the signal is connected, so choosing the starting tab does not run
    // showSelection() on a half-built page.
    m_tabs->setCurrentIndex(m_kind.index());
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when it has no current tab, and no kind belongs to that.
        if (index < 0)
            return;
        m_kind = DignityType::fromIndex(index);
        showSelection();
    });
    column->addWidget(m_tabs);
    auto* line = new QFrame(body);
    line->setProperty("role", "divider");
    column->addWidget(line);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* rail = new QWidget(body);
    rail->setObjectName(QStringLiteral("dignityRail"));
    auto* railColumn = new QVBoxLayout(rail);
    railColumn->setContentsMargins(8, 8, 8, 8);
    railColumn->setSpacing(2);
    // These are plain pointers, so those of an earlier build must go before showSelection() walks
    // the list again.
    m_rail.clear();
    // The buttons are stored in the order of Planet::all(), by which showSelection() pairs them
    // with their planets.
    for (Planet planet : Planet::all()) {
        auto* b = new QToolButton(rail);
        b->setObjectName(QStringLiteral("rail_") + planet.value());
        b->setCheckable(true);
        // Exclusive among the buttons that share the rail as parent: checking one unchecks the
        // former, and a click on the checked one leaves it checked.
        b->setAutoExclusive(true);
        b->setFixedSize(56, 40);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(planet.toLocalizedString());
        connect(b, &QToolButton::clicked, this, [this, planet] {
            m_planet = planet;
            showSelection();
        });
        railColumn->addWidget(b);
        m_rail << b;
    }
    railColumn->addStretch();
    auto* railScroll = new QScrollArea(body);
    railScroll->setWidget(rail);
    railScroll->setWidgetResizable(true);
    railScroll->setFrameShape(QFrame::NoFrame);
    railScroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    railScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A button's 56 and the margins of 8 at both sides make 72, which leaves 4 to spare.
    railScroll->setFixedWidth(76);
    row->addWidget(railScroll);
    auto* vline = new QFrame(body);
    vline->setProperty("role", "vdivider");
    row->addWidget(vline);

    auto* gridScroll = new QScrollArea(body);
    gridScroll->setWidgetResizable(true);
    gridScroll->setFrameShape(QFrame::NoFrame);
    gridScroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridHolder = new QWidget(gridScroll);
    auto* gridColumn = new QVBoxLayout(gridHolder);
    gridColumn->setContentsMargins(16, 16, 16, 16);
    m_grid = new DignitySignGrid(gridHolder);
    connect(m_grid, &DignitySignGrid::signTapped, this, [this](Zodiac sign) { guarded(this, [&] { toggleSign(sign); }); });
    gridColumn->addWidget(m_grid);
    gridColumn->addStretch();
    gridScroll->setWidget(gridHolder);
    row->addWidget(gridScroll, 1);
    column->addLayout(row, 1);

    // The tabs, rail and grid all exist by now, so one call sets their starting state.
    showSelection();
    return body;
}

void DignitiesSettingsPage::showSelection()
{
    const ThemeData& t = ThemeData::current();
    const QColor ink = t.textColor.value_or(t.colorScheme.onSurface);
    const QList<Planet> planets = Planet::all();
    for (int i = 0; i < m_rail.size() && i < planets.size(); ++i) {
        const bool selected = planets[i] == m_planet;
        m_rail[i]->setChecked(selected);
        // The glyph drawn as an icon, in the primary colour when selected.
        const QColor c = selected ? t.primaryColor : ink;
        const qreal dpr = devicePixelRatioF();
        // The pixmap is sized in device pixels but drawn on in logical ones: at a ratio of 2 it
        // holds 56 x 56 pixels for a 28 x 28 icon, which keeps the glyph sharp.
        QPixmap pm(QSize(28, 28) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f(Fonts::glyphFamily());
        f.setPixelSize(22);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRect(0, 0, 28, 28), Qt::AlignCenter, AstroSign::displayGlyph(planets[i].value()));
        // The painter has to let go of the pixmap before it is copied into the icon.
        p.end();
        m_rail[i]->setIcon(QIcon(pm));
        m_rail[i]->setIconSize(QSize(28, 28));
    }
    // Changing the tab fires currentChanged, which calls this method again; by then the index
    // matches m_kind, so the nested call does not set it once more.
    if (m_tabs && m_tabs->currentIndex() != m_kind.index())
        m_tabs->setCurrentIndex(m_kind.index());
    if (m_grid) {
        const OrderedSet<Zodiac>& signs = currentSelectedSigns();
        for (DignitySignCell* cell : m_grid->cells())
            cell->setSelected(signs.contains(cell->sign()));
    }
}

// Flips the sign in the stored set only. The cells are not touched here, as they change their look
// in showSelection(), which refresh() and restored() run.
void DignitiesSettingsPage::toggleSign(Zodiac sign)
{
    OrderedSet<Zodiac>& signs = currentSelectedSigns();
    const bool had = signs.contains(sign);
    apply([&](Settings&) {
        if (had)
            signs.remove(sign);
        else
            signs.insert(sign);
    });
}

// Updates the existing widgets instead of building new ones, so focus, scroll position and a
// running fade survive.
void DignitiesSettingsPage::refresh()
{
    showSelection();
}

void DignitiesSettingsPage::installDefaults(Settings& s)
{
    // Replaces the signs of all planets and kinds, not just those of the selected pair.
    s.dignities = Settings::defaultDignities();
}

void DignitiesSettingsPage::restored()
{
    showSelection();
}

} // namespace orvelle
