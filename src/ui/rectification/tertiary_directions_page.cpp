#include "ui/navigation/navigator.h"
#include "ui/rectification/tertiary_directions_page.h"

#include "core/num_extension.h"
#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "storage/events.h"
#include "storage/horoscope_manager.h"
#include "ui/editing/life_events_dropdown.h"
#include "ui/frames/frame_controller.h"
#include "ui/transits/transit_frame_support.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/glyph_text.h"
#include "ui/widgets/guarded.h"
#include "ui/widgets/icons.h"
#include "wheel/astrogram_controller.h"
#include "wheel/astrogram_painter.h"
#include "wheel/themes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace orvelle {

namespace {

QString tr2(const char* hu, const char* en)
{
    return Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en));
}

QSpinBox* dateBox(const QString& name, int min, int max, const QString& prefix)
{
    auto* box = new QSpinBox();
    box->setObjectName(name);
    box->setRange(min, max);
    box->setPrefix(prefix + QStringLiteral(": "));
    box->setKeyboardTracking(false);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

} // namespace

void TertiaryDirectionsPage::registerFrame()
{
    FrameController::registerPage(QStringLiteral("tertiary-directions"),
                                  [](const FramePageContext&) -> FrameWidget* { return new TertiaryDirectionsPage(); });
}

TertiaryDirectionsPage::TertiaryDirectionsPage(QWidget* parent)
    : FrameWidget(parent), m_transitDate(TransitFrames::now()),
      m_year(dateBox(QStringLiteral("yearBox"), -999999, 999999, tr2("Év", "Year"))),
      m_month(dateBox(QStringLiteral("monthBox"), 0, 13, tr2("Hónap", "Month"))),
      m_day(dateBox(QStringLiteral("dayBox"), 0, 32, tr2("Nap", "Day"))), m_boxes(new QGridLayout()),
      m_table(nullptr)
{
    setObjectName(QStringLiteral("tertiaryDirectionsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(20);
    auto* boxHolder = new QWidget();
    boxHolder->setMaximumWidth(420);
    boxHolder->setLayout(m_boxes);
    m_boxes->setContentsMargins(0, 0, 0, 0);
    m_boxes->setSpacing(8);
    boxHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* centred = new QHBoxLayout();
    centred->addStretch(0);
    centred->addWidget(boxHolder, 1);
    centred->addStretch(0);
    column->addLayout(centred);
    arrange(0);

    m_table = new TransitFrames::GlyphTable({tr2("Bolygók", "Planets"), tr2("Fényszög", "Aspect"), tr2("Analógiák", "Analogies")});
    m_table->setObjectName(QStringLiteral("tertiaryTable"));
    m_table->horizontalHeader()->setFixedHeight(35);
    column->addWidget(m_table);
    column->addStretch(1);
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    showDate();
    for (QSpinBox* box : {m_year, m_month, m_day})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!m_showing)
                guarded(this, [&] { boxChanged(); });
        });

    m_onChange = HoroscopeManager::onChange().listen([self = QPointer<TertiaryDirectionsPage>(this)](const HoroscopePtr&) {
        if (self)
            guarded(self, [&] { self->calculate(); });
    });
    guarded(this, [&] { calculate(); });
}

TertiaryDirectionsPage::~TertiaryDirectionsPage() = default;

void TertiaryDirectionsPage::arrange(int arrangement)
{
    if (arrangement == m_arrangement)
        return;
    m_arrangement = arrangement;
    for (QSpinBox* box : {m_year, m_month, m_day})
        m_boxes->removeWidget(box);
    for (int c = 0; c < 3; ++c)
        m_boxes->setColumnStretch(c, 0);
    if (arrangement == 0) {
        m_boxes->addWidget(m_year, 0, 0);
        m_boxes->addWidget(m_month, 0, 1);
        m_boxes->addWidget(m_day, 0, 2);
        m_boxes->setColumnStretch(0, 4);
        m_boxes->setColumnStretch(1, 3);
        m_boxes->setColumnStretch(2, 3);
    } else {
        m_boxes->addWidget(m_year, 0, 0);
        m_boxes->addWidget(m_month, 1, 0);
        m_boxes->addWidget(m_day, 2, 0);
        m_boxes->setColumnStretch(0, 1);
    }
}

void TertiaryDirectionsPage::resizeEvent(QResizeEvent* event)
{
    FrameWidget::resizeEvent(event);
    arrange(event->size().width() >= 420 ? 0 : 1);
}

void TertiaryDirectionsPage::showDate()
{
    m_showing = true;
    m_year->setValue(m_transitDate.year());
    m_month->setValue(m_transitDate.month());
    m_day->setValue(m_transitDate.day());
    m_showing = false;
}

void TertiaryDirectionsPage::boxChanged()
{
    // Month 13 and day 0 roll over as the calendar does; the boxes then show the result.
    const auto rolled = ChartDateTime::rollOver(m_year->value(), m_month->value(), m_day->value(), m_transitDate.hour(),
                                                m_transitDate.minute(), m_transitDate.second(),
                                                m_transitDate.calendar(), true);
    if (rolled)
        m_transitDate = *rolled;
    showDate();
    calculate();
}

void TertiaryDirectionsPage::setTransitDate(const ChartDateTime& date)
{
    m_transitDate = date;
    showDate();
    calculate();
}

void TertiaryDirectionsPage::calculate()
{
    const RadixHoroscopePtr chart = TransitFrames::currentRadix();
    m_result = chart ? Directions::tertiary(chart->result->planets, chart->result->julianDay,
                                            DateTimeExtension::toJulianDay(m_transitDate))
                     : QList<TertiaryDirectionResult>();
    QList<Planet> planets;
    for (const TertiaryDirectionResult& r : m_result) {
        for (const AstroObjectPtr& p : {r.aspect->object1, r.aspect->object2})
            if (const auto* info = dynamic_cast<const PlanetInfo*>(p.get()))
                planets << info->planet;
    }
    AstrogramController& wheel = AstrogramController::instance();
    wheel.settings()->allowedPlanets = planets;
    wheel.setTertiaryDirections(m_result);
    Events::trigger(QStringLiteral("astrogram.changed"));
    rebuild();
}

void TertiaryDirectionsPage::rebuild()
{
    m_table->setRowCountAndFit(int(m_result.size()));
    for (int row = 0; row < m_result.size(); ++row) {
        const TertiaryDirectionResult& r = m_result[row];
        GlyphCell planets;
        planets.spacing = 10;
        for (const AstroObjectPtr& p : {r.aspect->object1, r.aspect->object2})
            if (const auto* info = dynamic_cast<const PlanetInfo*>(p.get()))
                planets.blocks.append({{{PlanetText::runsFor(*info, 14), {14, std::nullopt, 1}}}});
        m_table->setCell(row, 0, planets);
        const Aspect aspect = r.aspect->aspectType;
        m_table->setGlyphCell(row, 1, {GlyphRun{aspect.value(), true, TransitFrames::tableAspectColor(aspect), std::nullopt}});
        QStringList houses;
        for (const int h : r.houses)
            houses << NumExtension::toHouseString(h);
        m_table->setGlyphCell(row, 2, {{houses.join(QStringLiteral(", ")), false}});
    }
    m_table->fitHeight();
}

void TertiaryDirectionsPage::show()
{
    QPointer<TertiaryDirectionsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        guarded(self, [&] {
            AstrogramController& wheel = AstrogramController::instance();
            wheel.setType(AstrogramType::tertiary);
            wheel.setTitle(tr2("Tercier", "Tertiary").toUpper());
            wheel.fitScreen(QMarginsF(0, 56, 0, 0));
            Events::trigger(QStringLiteral("astrogram.changed"));
        });
    });
}

QList<FrameToolbarItem> TertiaryDirectionsPage::buildToolbar()
{
    QPointer<TertiaryDirectionsPage> self(this);
    QList<FrameToolbarItem> items;
    items << FrameToolbarItem::button(Icons::icon(Icon::clock), tr2("Beállítás a mai napra", "Set current day"), [self] {
        if (self)
            guarded(self, [&] { self->setTransitDate(TransitFrames::now()); });
    });
    if (auto lifeEvents = LifeEventsDropdownButton::toolbarItem([self](const LifeEventPtr& event) {
            if (self && event)
                guarded(self, [&] { self->setTransitDate(event->dateTime); });
        }))
        items << *lifeEvents;
    items << FrameToolbarItem::divider();
    // The orb and the planets switched on; closing the page recomputes with them.
    items << FrameToolbarItem::button(Icons::icon(Icon::settings, ThemeData::current().textColor.value_or(Qt::black)),
                                      tr2("Beállítások", "Settings"), [self] {
                                          if (!self)
                                              return;
                                          guarded(self, [&] {
                                              if (Navigator* nav = Navigator::of(self))
                                                  nav->pushNamed(QStringLiteral("/directions/tertiary/settings"), {}, [self](const QVariant&) {
                                                      if (self)
                                                          guarded(self, [&] { self->calculate(); });
                                                  });
                                          });
                                      });
    return items;
}

} // namespace orvelle
