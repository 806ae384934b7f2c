/*
 * Shows life events as table rows, with four columns of direction marks and a fifth for the solar
 * house. fill() makes the rows' widgets anew from m_lifeEvents; the constructor, rebuild() and a
 * language change run it. A click reaches choose() in two ways: eventFilter() catches it on the
 * four direction cells, and cellClicked brings it from the rest of the table. Both rely on a row's
 * index being the event's index in the list. directionsIn() and positionIn() read back from the
 * finished widgets, not from the data.
 */
#include "ui/rectification/direction_list.h"

#include "calc/primary_correction.h"
#include "core/num_extension.h"
#include "ui/rectification/correction_support.h"
#include "ui/widgets/glyphs/correction_marks.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/glyphs/glyph_text.h"
#include "ui/widgets/overlays/guarded.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvelle {

using namespace correction_ui;

namespace {

constexpr int kDirectionRowHeight = 80;
constexpr int kDirectionHeaderHeight = 35;
constexpr int kDirectionMinWidth = 500;
constexpr int kDirectionTail = 50;
constexpr int kSolarWidth = 50;
const QColor kNameGrey(0x9E, 0x9E, 0x9E);

// The column numbers follow prefixes(), and a column past 2 gives the converse midheaven list; a
// new order has to be made here, in angleOf() and in prefixes() together.
QList<PrimaryDirectionListItem> listOf(const PrimaryDirectionList& list, int column)
{
    switch (column) {
    case 0:
        return list.directASC;
    case 1:
        return list.directMC;
    case 2:
        return list.converseASC;
    default:
        return list.converseMC;
    }
}

double angleOf(const PrimaryDirectionResult& r, int column)
{
    switch (column) {
    case 0:
        return r.directAsc;
    case 1:
        return r.directMC;
    case 2:
        return r.converseAsc;
    default:
        return r.converseMC;
    }
}

} // namespace

// An entry serves twice in fill(): as the column's head glyph and as the key that
// getMatchingType() is asked with.
const QStringList& DirectionList::prefixes()
{
    static const QStringList list = {QStringLiteral("un"), QStringLiteral("uo"), QStringLiteral("Zn"), QStringLiteral("Zo")};
    return list;
}

DirectionList::DirectionList(QList<LifeEventPtr> lifeEvents, OnChosen onChosen, QWidget* parent)
    : QTableWidget(parent), m_lifeEvents(std::move(lifeEvents)), m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("directionList"));
    // The four prefixes head their columns in the glyph font.
    QFont prefixFont = glyphFont(16);
    prefixFont.setWeight(QFont::DemiBold);
    // fill() casts the horizontal header to GlyphHeader without a check, so this one must be in
    // place before it runs; the header settings below apply to it too.
    setHorizontalHeader(new GlyphHeader(prefixFont, this));
    setColumnCount(5);
    verticalHeader()->hide();
    horizontalHeader()->setFixedHeight(kDirectionHeaderHeight);
    // "SOLAR" fits its narrow column.
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 6px 2px; }"));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setHorizontalScrollMode(ScrollPerPixel);
    // Rows are 80 pixels high, so scrolling by whole items would jump; the position fill() saves
    // and restores is in pixels as well.
    setVerticalScrollMode(ScrollPerPixel);
    // The direction cells take their clicks through eventFilter(); this serves the solar column,
    // whose label lets the mouse through, and the tail row, which choose() turns down.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) { guarded(this, [&] { choose(row); }); });
    fill();
}

// Acts on the left button's release and swallows it; other events go on to the base class. An
// object without a "row" property chooses nothing.
bool DirectionList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant row = watched->property("row");
        if (row.isValid())
            guarded(this, [&] { choose(row.toInt()); });
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

// An index outside the list, a null event or an empty callback is passed over silently. With 3
// events the tail row is row 3, which fails the size check.
void DirectionList::choose(int row)
{
    // Inactive events cannot be chosen.
    if (row >= 0 && row < m_lifeEvents.size() && m_lifeEvents[row] && m_lifeEvents[row]->isActive && m_onChosen)
        m_onChosen(m_lifeEvents[row], row);
}

void DirectionList::rebuild(QList<LifeEventPtr> lifeEvents)
{
    m_lifeEvents = std::move(lifeEvents);
    fill();
}

void DirectionList::changeEvent(QEvent* event)
{
    // The marks' tooltips are picked by language in fill(), so they have to be made again.
    if (event->type() == QEvent::LanguageChange)
        guarded(this, [this] { fill(); });
    QTableWidget::changeEvent(event);
}

void DirectionList::fill()
{
    // Taken before the rows are cleared and put back at the end, so a rebuild leaves the view
    // where the user had it; the scroll bar limits the value when the new list is shorter.
    const int scroll = verticalScrollBar()->value();
    for (int c = 0; c < 4; ++c) {
        auto* head = new QTableWidgetItem();
        head->setData(GlyphHeader::glyphRole, prefixes()[c]);
        setHorizontalHeaderItem(c, head);
    }
    static_cast<GlyphHeader*>(horizontalHeader())->setGlyphColor(textColor(this));
    setHorizontalHeaderItem(4, new QTableWidgetItem(QStringLiteral("SOLAR")));
    clearContents();
    // One row more than there are events: the last stays empty as room below the list.
    setRowCount(int(m_lifeEvents.size()) + 1);
    const QColor text = textColor(this);
    const QColor disabled = disabledColor();
    for (int row = 0; row < m_lifeEvents.size(); ++row) {
        setRowHeight(row, kDirectionRowHeight);
        const LifeEventPtr& e = m_lifeEvents[row];
        // A null entry keeps its empty row, so later rows still match their list index.
        if (!e)
            continue;
        const bool active = e->isActive;
        const auto& result = e->primaryCorrection;
        for (int c = 0; c < 4; ++c) {
            // Made even without a calculated result: the cell then carries at most the event's
            // name but still takes clicks.
            auto* cell = new QWidget();
            // The cell keeps its marks' tooltips; its clicks choose the row here.
            cell->setProperty("row", row);
            cell->installEventFilter(this);
            auto* column = new QVBoxLayout(cell);
            column->setContentsMargins(3, 2, 3, 2);
            column->setSpacing(0);
            auto* flow = new QWidget(cell);
            auto* fl = new FlowLayout(flow, 5);
            fl->setContentsMargins(0, 0, 0, 0);
            if (c == 0 && !e->name.isEmpty()) {
                auto* name = new QLabel(e->name, flow);
                name->setObjectName(QStringLiteral("eventName"));
                // A name with markup characters in it is shown as typed, not rendered.
                name->setTextFormat(Qt::PlainText);
                name->setFont(pixelFont(font(), 10, QFont::Normal, !active));
                setTextColor(name, active ? kNameGrey : disabled);
                name->setMaximumWidth(110);
                fl->addWidget(name);
            }
            if (result) {
                for (const PrimaryDirectionListItem& item : listOf(result->directions.directions, c)) {
                    const PrimaryDirectionMatchingType type =
                        result->getMatchingType(prefixes()[c], item.planet, item.aspect);
                    // Starts from the aspect's own colour, which a match below replaces. An
                    // inactive event greys the planet glyph but leaves the aspect's colour; the
                    // text colour or the grey steps in only where the aspect has none.
                    std::optional<QColor> aspectC = aspectColour(item.aspect);
                    QColor planetC = active ? text : disabled;
                    QString tip;
                    switch (type) {
                    case PrimaryDirectionMatchingType::VALID:
                        aspectC = CorrectionMarks::valid;
                        planetC = active ? CorrectionMarks::valid : disabled;
                        tip = t("Esemény elfogadva", "Event accepted");
                        break;
                    case PrimaryDirectionMatchingType::WITH_CONJUNCTION:
                        aspectC = CorrectionMarks::withConjunction;
                        planetC = active ? CorrectionMarks::withConjunction : disabled;
                        tip = t("A solar kapcsolat ellenőrzést igényel.", "Solar connection requires inspection.");
                        break;
                    case PrimaryDirectionMatchingType::ONLY_DETERMINER:
                        aspectC = CorrectionMarks::onlyDeterminer;
                        planetC = active ? CorrectionMarks::onlyDeterminer : disabled;
                        tip = t("Csak determinálóval elfogadva", "Accepted only with determining");
                        break;
                    default:
                        break;
                    }
                    auto* mark = new GlyphLine(flow);
                    mark->setObjectName(QStringLiteral("direction"));
                    mark->setRuns({GlyphRun{item.aspect.value(), true, aspectC.value_or(active ? text : disabled)},
                                   GlyphRun{AstroSign::displayGlyph(item.planet.value()), true, planetC}},
                                  12);
                    if (!active) {
                        QFont f = mark->font();
                        f.setItalic(true);
                        mark->setFont(f);
                    }
                    mark->setToolTip(tip);
                    fl->addWidget(mark);
                }
            }
            // The two lines stand centred in the row, apart from the next row's name.
            column->addStretch(1);
            column->addWidget(flow);
            if (result) {
                auto* position = new GlyphLine(cell);
                position->setObjectName(QStringLiteral("anglePosition"));
                const double angle = angleOf(result->directions, c);
                position->setRuns({GlyphRun{NumExtension::toZodiac(angle).value() + QLatin1Char(' '), true},
                                   GlyphRun{NumExtension::toZodiacAngle(angle).toString()}},
                                  8, active ? hintColor() : disabled);
                if (!active) {
                    QFont f = position->font();
                    f.setItalic(true);
                    position->setFont(f);
                }
                // Line height 2.0: as much room again around the line as the text's own.
                position->setMinimumHeight(2 * QFontInfo(position->font()).pixelSize());
                position->setAlignment(Qt::AlignCenter);
                column->addWidget(position);
            }
            column->addStretch(1);
            setCellWidget(row, c, cell);
        }
        auto* solar = new QLabel(result ? NumExtension::toHouseString(result->revolution.house) : QString());
        solar->setAttribute(Qt::WA_TransparentForMouseEvents);
        solar->setAlignment(Qt::AlignCenter);
        if (!active) {
            solar->setFont(pixelFont(font(), 12, QFont::Normal, true));
            setTextColor(solar, disabled);
        }
        setCellWidget(row, 4, solar);
    }
    setRowHeight(int(m_lifeEvents.size()), kDirectionTail);
    layoutColumns();
    verticalScrollBar()->setValue(scroll);
}

void DirectionList::layoutColumns()
{
    const int total = std::max(kDirectionMinWidth, viewport()->width());
    // 8 pixels stay free beside the columns. A viewport of 900 gives (900 - 50 - 8) / 4 = 210
    // each, 890 in all; one of 400 counts as 500, gives 110 each, 490 in all, and scrolls
    // sideways.
    const int each = (total - kSolarWidth - 8) / 4;
    for (int c = 0; c < 4; ++c)
        setColumnWidth(c, each);
    setColumnWidth(4, kSolarWidth);
}

void DirectionList::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    layoutColumns();
}

// Finds the marks by the object name "direction" that fill() gives them; a cell without a widget,
// as in the tail row, yields an empty list.
QList<std::pair<QString, QString>> DirectionList::directionsIn(int row, int column) const
{
    QList<std::pair<QString, QString>> out;
    if (QWidget* w = cellWidget(row, column))
        for (const GlyphLine* mark : w->findChildren<GlyphLine*>(QStringLiteral("direction")))
            out.append({mark->plainText(), mark->toolTip()});
    return out;
}

// An event without a result has no position line, and the solar column holds a plain label, so
// both give an empty string.
QString DirectionList::positionIn(int row, int column) const
{
    if (QWidget* w = cellWidget(row, column))
        if (const auto* line = w->findChild<GlyphLine*>(QStringLiteral("anglePosition")))
            return line->plainText();
    return {};
}

} // namespace orvelle
