/*
 * Lists an import result as rows, charts first and then problem lines, and measures, paints and
 * handles clicks on them. The model reads the result and the selection through pointers it doesn't
 * own, so whoever changes the selection has to call selectionChanged for a repaint. A click on a
 * card goes either to the toggle handler or to the model's set of open rows, and the latter makes
 * the view measure again. Measuring and painting add up the same heights separately, so a change
 * to one needs the same change in the other.
 */
#include "ui/import/import_chart_list.h"

#include "core/text/texts.h"
#include "core/time/date_time_extension.h"
#include "io/import/import_file_utils.h"
#include "ui/widgets/style/font_size.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/style/icons.h"
#include "wheel/themes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace orvelle {

namespace {

constexpr int kCardMargin = 5;      // between cards
constexpr int kPadding = 12;    // inside a card
constexpr int kCheck = 18;
constexpr int kTagChipHeight = 22;
constexpr int kLineGap = 2;

QString coordinates(const GeoPosition& p)
{
    return Texts::pick(QStringLiteral("Koordináták"), QStringLiteral("Coordinates")) + QStringLiteral(": ")
        + QString::number(p.latitude, 'f', 6) + QStringLiteral("°, ") + QString::number(p.longitude, 'f', 6)
        + QStringLiteral("°");
}

// sizeHint and paint both take their fonts from here and from smallFont, so the measured heights
// fit the drawn text.
QFont titleFont(const QFont& base)
{
    QFont f = scaledFont(base, 1.1);
    f.setBold(true);
    return f;
}

QFont smallFont(const QFont& base)
{
    return scaledFont(base, 0.9);
}

// Text starts after the box column: a card whose left edge is at 5 has its text at 5 + 12 + 18 +
// 12 = 47.
int textLeft(const QRect& card)
{
    return card.left() + kPadding + kCheck + kPadding;
}

} // namespace

void ImportChartListModel::setSource(const LegacyImportResult* result, const QList<int>* selection)
{
    beginResetModel();
    m_result = result;
    m_selection = selection;
    // Open cards are remembered by row number, which means nothing in another result.
    m_expanded.clear();
    endResetModel();
}

void ImportChartListModel::setBusy(bool busy)
{
    m_busy = busy;
    selectionChanged();
}

void ImportChartListModel::selectionChanged()
{
    // An empty list has no first or last index to name in the signal.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

int ImportChartListModel::chartCount() const
{
    return m_result ? int(m_result->charts.size()) : 0;
}

int ImportChartListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children. Problems get rows only beside at least
    // one chart: 3 charts and 2 problems make 5 rows, 0 charts and 2 problems make none.
    if (parent.isValid() || !m_result || m_result->charts.isEmpty())
        return 0;
    return int(m_result->charts.size() + m_result->problems.size());
}

QVariant ImportChartListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    if (const ImportedChart* c = chartAt(index.row()))
        return c->horoscope->name();
    return problemAt(index.row());
}

// Null marks a row that is no chart, which is how the delegate tells problem lines from cards. The
// pointer leads into the result's own list, so it mustn't be kept past a change of the result.
const ImportedChart* ImportChartListModel::chartAt(int row) const
{
    return row >= 0 && row < chartCount() ? &m_result->charts[row] : nullptr;
}

QString ImportChartListModel::problemAt(int row) const
{
    // With 3 charts, row 4 is problem 1; row 2 gives -1 and so an empty string.
    const int i = row - chartCount();
    return m_result && i >= 0 && i < m_result->problems.size() ? m_result->problems[i] : QString();
}

bool ImportChartListModel::isSelected(int row) const
{
    return m_selection && m_selection->contains(row);
}

void ImportChartListModel::toggleExpanded(int row)
{
    // remove() reports whether the row was in the set, so an open card closes here and a closed
    // one falls through to the insert.
    if (!m_expanded.remove(row))
        m_expanded.insert(row);
    // A new height: the view lays the rows out again.
    emit layoutChanged();
}

ImportChartDelegate::ImportChartDelegate(QWidget* view, ToggleHandler onToggle)
    : QStyledItemDelegate(view), m_view(view), m_onToggle(std::move(onToggle))
{
}

QRect ImportChartDelegate::checkBoxRect(const QRect& row)
{
    // The card is inset just as in paint. For a row starting at 0,0 the box lands at 17,19;
    // painting and click testing both use this result, so they move together.
    const QRect card = row.adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
    return QRect(card.left() + kPadding, card.top() + kPadding + 2, kCheck, kCheck);
}

QStringList ImportChartDelegate::subtitleLines(const ImportedChart& chart)
{
    // The horoscope is read without a null check, so a chart that can't be imported needs one too.
    const RadixHoroscope& h = *chart.horoscope;
    // A chart without a place name shows its time alone, with no separator left hanging.
    QStringList when{DateTimeExtension::YYMMDDHHmmss(h.dateTime)};
    if (const QString place = h.location.toString(); !place.isEmpty())
        when << place;
    QStringList lines{when.join(QStringLiteral("  •  ")), coordinates(h.location.position)};
    if (!chart.importable)
        lines << chart.problem.value_or(Texts::pick(QStringLiteral("Hibás helyadat"), QStringLiteral("Invalid location data")));
    return lines;
}

// Has to equal the length of subtitleLines: sizeHint reserves room by this number, while paint
// draws the lines themselves.
int ImportChartDelegate::subtitleLineCount(const ImportedChart& chart)
{
    // The lines made for each of tens of thousands of rows as the list lays them out took turns
    // beyond a frame.
    return chart.importable ? 2 : 3;
}

QStringList ImportChartDelegate::detailLines(const ImportedChart& chart)
{
    const RadixHoroscope& h = *chart.horoscope;
    QStringList lines;
    if (!h.description.isEmpty())
        lines << h.description;
    if (!h.note.isEmpty())
        lines << Texts::pick(QStringLiteral("Jegyzet"), QStringLiteral("Notes")) + QStringLiteral(": ") + h.note;
    lines << Texts::pick(QStringLiteral("Beolvasott életesemények: "), QStringLiteral("Life events read: "))
            + QString::number(h.lifeEvents.size());
    for (const LifeEventPtr& e : h.lifeEvents) {
        QStringList parts{DateTimeExtension::YYMMDDHHmmss(e->dateTime)};
        if (const QString place = e->location.toString(); !place.isEmpty())
            parts << place;
        parts << coordinates(e->location.position);
        // One entry holds two lines, the name and an indented line of time, place and coordinates;
        // the line break counts when the entry is measured.
        lines << e->name + QLatin1Char('\n') + QStringLiteral("    ") + parts.join(QStringLiteral("  •  "));
    }
    lines << Texts::pick(QStringLiteral("Forrásfájl"), QStringLiteral("Source file")) + QStringLiteral(": ")
            + ImportFileUtils::baseName(chart.sourcePath);
    return lines;
}

QSize ImportChartDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ImportChartListModel*>(index.model());
    // The width follows the view when there is one: 600 gives 576, while 210 gives the minimum of
    // 200.
    const int width = std::max(200, (m_view ? m_view->width() : option.rect.width()) - 24);
    const QFontMetrics body(option.font);
    if (!model)
        return {width, body.height()};
    const ImportedChart* chart = model->chartAt(index.row());
    if (!chart) {
        // The 28 is the icon column that paint leaves before the text; 10000 is only ample height
        // for wrapping.
        const QRect text = body.boundingRect(QRect(0, 0, width - 2 * kPadding - 28, 10000), Qt::TextWordWrap,
                                             model->problemAt(index.row()));
        return {width, text.height() + 2 * 8};
    }
    const QFontMetrics title(titleFont(option.font));
    const QFontMetrics small(smallFont(option.font));
    // A closed card without tags, with a title 20 high and small text 14 high, comes to 10 + 24 +
    // 20 + 2 and two lines of 16, so 88.
    int h = 2 * kCardMargin + 2 * kPadding + title.height() + kLineGap;
    h += subtitleLineCount(*chart) * (small.height() + kLineGap);
    if (!chart->horoscope->tags.isEmpty())
        h += kTagChipHeight + 6;
    if (model->isExpanded(index.row())) {
        // Leaves out the margins, the box column and the arrow column: a width of 576 keeps 488
        // for the text.
        const int textWidth = width - 2 * kCardMargin - (kPadding + kCheck + kPadding) - kPadding - 24;
        h += 8;
        // The detail lines are built for open cards only, which keeps laying out a long list
        // cheap.
        for (const QString& line : detailLines(*chart))
            h += body.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, line).height() + 4;
    }
    return {width, h};
}

void ImportChartDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ImportChartListModel*>(index.model());
    if (!model)
        return;
    const ThemeData& theme = ThemeData::current();
    const QColor text = theme.textColor.value_or(option.palette.text().color());
    const QColor error = theme.colorScheme.error;
    // Font, pen and render hint would otherwise carry over to the next row, so each way out below
    // this has to restore.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const ImportedChart* chart = model->chartAt(index.row());
    if (!chart) {
        const QRect row = option.rect.adjusted(kPadding, 8, -kPadding, -8);
        painter->drawPixmap(row.left(), row.top() + 1, Icons::pixmap(Icon::error, 18, error,
                                                                          painter->device()->devicePixelRatioF()));
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(row.adjusted(28, 0, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                          model->problemAt(index.row()));
        painter->restore();
        return;
    }

    const QRect card = option.rect.adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    QColor hover = theme.primaryColor;
    hover.setAlpha(20);
    painter->fillPath(path, theme.cardColor);
    // The hover tint is nearly transparent and has to go over the card colour, not under it.
    if (option.state & QStyle::State_MouseOver)
        painter->fillPath(path, hover);
    painter->setPen(QPen(theme.dividerColor, 1));
    painter->drawPath(path);

    // The check box, drawn by the style so that it matches the other check boxes.
    QStyleOptionButton box;
    box.rect = checkBoxRect(option.rect);
    const bool enabled = chart->importable && !model->isBusy();
    box.state = (model->isSelected(index.row()) ? QStyle::State_On : QStyle::State_Off)
        | (enabled ? QStyle::State_Enabled : QStyle::State_None);
    QWidget* widget = const_cast<QWidget*>(option.widget);
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);

    const int left = textLeft(card);
    // Text ends 4 short of the arrow, which starts 32 in from the card's right edge.
    const int right = card.right() - kPadding - 24;
    int y = card.top() + kPadding;
    const QFont titleF = titleFont(option.font);
    const QFontMetrics titleM(titleF);
    painter->setFont(titleF);
    painter->setPen(text);
    painter->drawText(QRect(left, y, right - left, titleM.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleM.elidedText(chart->horoscope->name(), Qt::ElideRight, right - left));
    y += titleM.height() + kLineGap;

    const QFont smallF = smallFont(option.font);
    const QFontMetrics smallM(smallF);
    painter->setFont(smallF);
    // One pen serves all the subtitle lines, so a chart that can't be imported shows its time and
    // coordinates in the error colour too.
    painter->setPen(chart->importable ? theme.hintColor : error);
    for (const QString& line : subtitleLines(*chart)) {
        painter->drawText(QRect(left, y, right - left, smallM.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          smallM.elidedText(line, Qt::ElideRight, right - left));
        y += smallM.height() + kLineGap;
    }
    if (!chart->horoscope->tags.isEmpty()) {
        y += 4;
        int x = left;
        for (const QString& tag : chart->horoscope->tags) {
            // Chips share a single row, the only one sizeHint reserves. A tag 40 wide gets a chip
            // of 56 and the next starts 62 further on; once less than 24 is left, the remaining
            // tags are dropped.
            const int w = std::min(smallM.horizontalAdvance(tag) + 16, right - x);
            if (w < 24)
                break;
            const QRect chip(x, y, w, kTagChipHeight);
            QPainterPath chipPath;
            chipPath.addRoundedRect(chip, kTagChipHeight / 2.0, kTagChipHeight / 2.0);
            painter->fillPath(chipPath, theme.colorScheme.surfaceContainerHighest);
            painter->setPen(text);
            painter->drawText(chip, Qt::AlignCenter, smallM.elidedText(tag, Qt::ElideRight, w - 12));
            x += w + 6;
        }
        // With the 4 added above, this makes the 28 that sizeHint counts for tags.
        y += kTagChipHeight + 2;
    }

    const bool expanded = model->isExpanded(index.row());
    Icons::draw(*painter, expanded ? Icon::collapse : Icon::expand,
                     QRectF(card.right() - kPadding - 20, card.top() + kPadding, 20, 20), theme.hintColor);
    if (expanded) {
        y += 8;
        painter->setFont(option.font);
        painter->setPen(text);
        const QFontMetrics body(option.font);
        for (const QString& line : detailLines(*chart)) {
            // Wrapped height is measured in the font it is drawn with, and the 4 between entries
            // matches sizeHint.
            const QRect r = body.boundingRect(QRect(left, y, right - left, 100000), Qt::TextWordWrap, line);
            painter->drawText(QRect(left, y, right - left, r.height()), Qt::TextWordWrap | Qt::AlignLeft, line);
            y += r.height() + 4;
        }
    }
    painter->restore();
}

// Returning false leaves the event unhandled here, as for other buttons and for problem lines; a
// left release on a card is always used up, by the box or by opening and closing.
bool ImportChartDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    auto* list = qobject_cast<ImportChartListModel*>(model);
    if (!list || event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const ImportedChart* chart = list->chartAt(index.row());
    if (!chart)
        return false;
    // A generous target around the box itself.
    const QRect target = checkBoxRect(option.rect).adjusted(-kPadding, -kPadding, kPadding, kPadding);
    // Growing the box of 18 by 12 on each side makes a target of 42, which ends just where the
    // text column begins.
    if (target.contains(mouse->position().toPoint())) {
        // The handler gets the opposite of the present state; the selection itself isn't touched
        // here.
        if (m_onToggle)
            m_onToggle(index.row(), !list->isSelected(index.row()));
        return true;
    }
    list->toggleExpanded(index.row());
    return true;
}

} // namespace orvelle
