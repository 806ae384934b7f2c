/*
 * Shows the four moments Calc::quarters() gives for a year as season tiles, in the local time of a
 * chosen place, and opens a clicked one as a new chart. The year and its moments change together
 * in setYear(), the place in takePlace(), and refresh() then rewrites the tiles from them. Tiles,
 * moments and season names share one index from 0 to 3. The place field is a second source beside
 * m_place: while it holds no chosen place, the tiles show no time.
 */
#include "ui/returns/quartals_page.h"

#include "calc/calc.h"
#include "core/app.h"
#include "core/errors.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/horoscope_manager.h"
#include "ui/navigation/app_router.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/route_back_button.h"
#include "ui/frames/frame_support.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/places/places_autocomplete.h"
#include "ui/widgets/overlays/toast.h"

#include <QBoxLayout>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

namespace orvelle {

namespace {

// The label stands on the tile, the name goes into the chart's name. The texts are UTF-8 bytes,
// hence the fromUtf8() where they are read.
struct Season {
    const char* labelHu;
    const char* labelEn;
    const char* nameHu;
    const char* nameEn;
};

// The order has to be that of the moments from Calc::quarters(), since both are read with the same
// index.
const Season kQuartalSeasons[] = {
    {"Tavaszi", "Spring", "Tavaszi kvartál", "Spring quarter"},
    {"Nyári", "Summer", "Nyári kvartál", "Summer quarter"},
    {"Őszi", "Autumn", "Őszi kvartál", "Autumn quarter"},
    {"Téli", "Winter", "Téli kvartál", "Winter quarter"},
};

} // namespace

void QuartalsPage::registerPage()
{
    AppRouter::registerPage(QStringLiteral("QuartalsPage"), [](const RouteSettings&) -> QWidget* { return new QuartalsPage(); });
}

// The first year is the present one at the default place, not in UT: at 23:30 UT on 31 December
// 2024 a place one hour ahead starts with 2025.
QuartalsPage::QuartalsPage(QWidget* parent, InstantClock clock)
    : QWidget(parent), m_year(FrameSupport::nowAtPlace(App::settings().defaultLocation, clock).year())
{
    setObjectName(QStringLiteral("quartalsPage"));
    const GeoLocation& home = App::settings().defaultLocation;
    m_place.lng = home.position.longitude;
    m_place.lat = home.position.latitude;
    m_place.name = home.city;
    m_place.country = home.country;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* title = new QLabel(Texts::pick(QStringLiteral("Kvartál képlet"), QStringLiteral("Quarter horoscope")), this);
    title->setObjectName(QStringLiteral("quartalsTitle"));
    QFont tf = FrameSupport::resized(title->font(), 3);
    tf.setWeight(QFont::Medium);
    title->setFont(tf);
    title->setContentsMargins(16, 10, 16, 0);
    auto* titleBar = new QHBoxLayout();
    titleBar->setContentsMargins(0, 0, 0, 0);
    titleBar->setSpacing(0);
    titleBar->addWidget(new RouteBackButton(this, this), 0, Qt::AlignBottom);
    titleBar->addWidget(title, 1);
    outer->addLayout(titleBar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget();
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(10);
    m_inputs = new QWidget(content);
    auto* inputs = new QBoxLayout(QBoxLayout::TopToBottom, m_inputs);
    inputs->setContentsMargins(0, 0, 0, 0);
    inputs->setSpacing(10);
    m_yearBox = new QSpinBox(m_inputs);
    m_yearBox->setObjectName(QStringLiteral("quartalsYear"));
    // The box itself sets hardly any limit. A year that cannot be computed is turned back by
    // setYear().
    m_yearBox->setRange(INT_MIN / 2, INT_MAX / 2);
    m_yearBox->setValue(m_year);
    m_yearBox->setPrefix(Texts::pick(QStringLiteral("Év: "), QStringLiteral("Year: ")));
    m_places = new PlacesAutocomplete(QStringLiteral("hu_HU"), m_inputs);
    m_places->setPlace(m_place);
    // At the row's top: the place's suggestion list makes the row taller.
    inputs->addWidget(m_yearBox, 1, Qt::AlignTop);
    inputs->addWidget(m_places, 2);
    body->addWidget(m_inputs);
    for (int i = 0; i < 4; ++i) {
        auto* tile = new QPushButton(content);
        tile->setObjectName(QStringLiteral("quartalTile%1").arg(i));
        tile->setProperty("variant", QStringLiteral("quiet"));
        tile->setMinimumHeight(56);
        tile->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
        connect(tile, &QPushButton::clicked, this, [this, i] { guarded(this, [&] { openQuartal(i); }); });
        m_tiles << tile;
        body->addWidget(tile);
    }
    body->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Connected only after the first year and place are set, so filling the fields does not run
    // these handlers on a half-built page.
    connect(m_yearBox, &QSpinBox::valueChanged, this, [this](int v) { guarded(this, [&] { setYear(v); }); });
    connect(m_places, &PlacesAutocomplete::placeSelected, this, [this](const Place& p) { guarded(this, [&] { takePlace(p); }); });
    // A text typed over the place names no place yet: the tiles show no other place's times.
    connect(m_places, &PlacesAutocomplete::typedTextChanged, this, [this] { guarded(this, [&] { refresh(); }); });

    // Does not go through setYear(): a failure here shows no message and leaves the moments empty,
    // which disables the tiles.
    try {
        m_quartals = Calc::quarters(m_year);
    } catch (const std::exception&) {
        m_quartals.clear();
    }
    refresh();
}

// Computes into a local list first, so a failure leaves the year, the moments and the tiles as
// they were. Returns whether the year was taken.
bool QuartalsPage::setYear(int year)
{
    QList<double> quartals;
    try {
        quartals = Calc::quarters(year);
    } catch (const Error& e) {
        Toast::error(this, e.message());
    } catch (const std::exception& e) {
        Toast::error(this, QString::fromUtf8(e.what()));
    }
    // A caught exception leaves the list empty and so ends here too, as does any count other than
    // four.
    if (quartals.size() != 4) {
        // The tiles keep the year they show.
        const QSignalBlocker block(m_yearBox);
        // Signals are blocked because valueChanged would call this method again for the old year.
        m_yearBox->setValue(m_year);
        return false;
    }
    m_year = year;
    m_quartals = quartals;
    // Needed when the year comes from code. When the box itself made the call it already holds the
    // value.
    if (m_yearBox->value() != year) {
        const QSignalBlocker block(m_yearBox);
        m_yearBox->setValue(year);
    }
    refresh();
    return true;
}

// Sets a place from code, in the field as well as on the page, while takePlace() serves a choice
// made in the field. The check stands here too, so that a refused place does not reach the field.
void QuartalsPage::setPlace(const Place& place)
{
    if (!place.hasCoordinates())
        return;
    m_places->setPlace(place);
    takePlace(place);
}

void QuartalsPage::takePlace(const Place& place)
{
    // A place without coordinates cannot carry a chart.
    if (!place.hasCoordinates())
        return;
    m_place = place;
    refresh();
}

// Index 0 in 2025 gives "Spring quarter - 2025". The index is not checked here; openQuartal() has
// done so before its call.
QString QuartalsPage::chartName(int index) const
{
    const Season& s = kQuartalSeasons[index];
    return Texts::pick(QString::fromUtf8(s.nameHu), QString::fromUtf8(s.nameEn)) + QStringLiteral(" - ") +
           QString::number(m_year);
}

// Empty when there is no such moment or the field holds no chosen place. Otherwise the Julian day
// becomes a UTC date and then the local time of m_place.
QString QuartalsPage::tileTime(int index) const
{
    if (index < 0 || index >= m_quartals.size() || !m_places->place())
        return {};
    const ChartDateTime utc = DoubleExtension::toDateTime(m_quartals[index], CalendarType::Gregorian);
    return DateTimeExtension::YYMMDDHHmmss(DateTimeExtension::toLocalTime(utc, m_place.toTimeZoneName()));
}

void QuartalsPage::refresh()
{
    for (int i = 0; i < m_tiles.size(); ++i) {
        const Season& s = kQuartalSeasons[i];
        m_tiles[i]->setText(Texts::pick(QString::fromUtf8(s.labelHu), QString::fromUtf8(s.labelEn)) + QStringLiteral("\n") +
                            tileTime(i));
        // Only a missing moment disables a tile. Without a chosen place it stays clickable with an
        // empty second line, and openQuartal() deals with the click.
        m_tiles[i]->setEnabled(i < m_quartals.size());
    }
}

void QuartalsPage::openQuartal(int index)
{
    // The coordinates are optional values that are read unchecked further down, so this test has
    // to come before.
    if (index < 0 || index >= m_quartals.size() || !m_place.hasCoordinates())
        return;
    // The place the field shows, never the one chosen before a text typed over it.
    if (!m_places->refuseUnchosen())
        return;
    // The same conversion as in tileTime(), so the chart carries the time its tile shows.
    const QString zone = m_place.toTimeZoneName();
    const ChartDateTime local =
        DateTimeExtension::toLocalTime(DoubleExtension::toDateTime(m_quartals[index], CalendarType::Gregorian), zone);
    // Longitude comes first, then latitude.
    const GeoPosition position(*m_place.lng, *m_place.lat);
    RadixHoroscope::Options o;
    o.name = chartName(index);
    o.location = GeoLocation(m_place.nameText(), position, m_place.countryText(), zone);
    o.isModified = true;
    HoroscopeManager::open(std::make_shared<RadixHoroscope>(local, o));
    // Last, after the chart is open, since the page may not outlast its removal. Without a
    // navigator the page stays.
    if (Navigator* nav = Navigator::of(this))
        nav->pop();
}

void QuartalsPage::resizeEvent(QResizeEvent* event)
{
    // The cast relies on the constructor giving m_inputs a QBoxLayout. Year and place stand side
    // by side above a width of 600; at exactly 600 they are still stacked.
    auto* layout = static_cast<QBoxLayout*>(m_inputs->layout());
    layout->setDirection(width() > 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget::resizeEvent(event);
}

void QuartalsPage::changeEvent(QEvent* event)
{
    // The season labels are picked in refresh(), so the tiles have to be written again for a new
    // language.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace orvelle
