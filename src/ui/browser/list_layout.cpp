/*
 * Keeps a chart list as one flat run of header and row items with fixed tops, and scrolls, paints
 * and hit-tests from that run. setCharts and setRows swap the list, its letters and its tag flags,
 * then rebuild() lays out new sections or takes ready-made ones. Painting and the mouse handlers
 * go from a viewport position through the scroll value to itemAt(), and from the item's chart
 * index to the record in m_charts. Item indices are good for one set of sections, so rebuild()
 * drops the hovered and pressed ones. Replaced lists go to browser::freeOffThread, and old
 * sections are kept for refilling where possible.
 */
#include "ui/browser/list_layout.h"

#include "core/time/date_time_extension.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace orvelle {

namespace {

constexpr int kHeaderHeight = 44;
constexpr int kPad = 8;
constexpr int kNameLine = 24;
constexpr int kTextLine = 19;
constexpr int kChipHeight = 20;
constexpr int kChipGap = 5;
constexpr int kRightMargin = 50;
constexpr int kButton = 32;

// An untagged row is 8 + 24 + 2 * 19 + 8 = 78 px high, a tagged one 78 + 5 + 20 = 103. paintEvent
// steps down the row by the same constants, so a new line of text has to be added in both places.
int rowHeight(bool tagged)
{
    const int base = kPad + kNameLine + 2 * kTextLine + kPad;
    return tagged ? base + kChipGap + kChipHeight : base;
}

} // namespace

ListLayout::ListLayout(const ChartList& charts, RadixChartCallback onSelected, RadixChartCallback onEdit, QWidget* parent)
    : QAbstractScrollArea(parent), m_charts(charts), m_onSelected(std::move(onSelected)), m_onEdit(std::move(onEdit))
{
    setObjectName(QStringLiteral("listLayout"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hovering needs move events while no button is held, which Qt sends only with tracking on.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(40);
    // m_sections is null until this call, and painting, scrolling and hit-testing read it without
    // a check.
    rebuild();
}

ListLayout::~ListLayout()
{
    // Every row's record is let go on the release thread, not in the turn that closes the browser.
    struct Rows {
        ChartList charts;
        QList<char16_t> keys;
        QList<bool> tagged;
        std::shared_ptr<const ListSections> sections;
        std::shared_ptr<ListSections> spare;
        QList<int> rows;
        std::optional<ChartList> shown;
    };
    // The moves leave m_sections null, so nothing that paints or hit-tests may follow in this
    // destructor.
    browser::freeOffThread(Rows{std::move(m_charts), std::move(m_keys), std::move(m_tagged), std::move(m_sections),
                                std::move(m_spare), std::move(m_rows), std::move(m_shown)});
}

void ListLayout::setCharts(const ChartList& charts, const QList<char16_t>& keys, const QList<bool>& tagged,
                           std::shared_ptr<const ListSections> sections)
{
    // Lists are compared by buffer and length, not by content: an equal list in another buffer is
    // laid out again. When the same list comes back, the given keys, tags and sections are
    // ignored. Coming from a subset, the same list still has to be laid out, hence the test of
    // m_subset.
    if (!m_subset && charts.constData() == m_charts.constData() && charts.size() == m_charts.size())
        return;
    m_subset = false;
    m_rows = {};
    // The new list must be in place before rebuild(), which lays out m_charts. Sections handed in
    // must come from this same list, since their chart indices are used on m_charts unchecked.
    letGo(charts);
    m_keys = keys;
    m_tagged = tagged;
    rebuild(std::move(sections));
}

void ListLayout::setRows(const ChartList& all, const QList<int>& rows, const QList<char16_t>& keys,
                         const QList<bool>& tagged)
{
    // Holding m_rows keeps its buffer alive, so an equal address means the same rows and not a new
    // list at a reused address. A search that finds the same rows again in a new buffer is laid
    // out anew.
    if (m_subset && all.constData() == m_charts.constData() && all.size() == m_charts.size()
        && rows.constData() == m_rows.constData() && rows.size() == m_rows.size())
        return;
    m_subset = true;
    m_rows = rows;
    letGo(all);
    m_keys = keys;
    m_tagged = tagged;
    rebuild();
}

bool ListLayout::warmUp(const QFont& font, int face)
{
    // These are the header, name, date, place and chip fonts of paintEvent. A size or weight
    // changed there has to change here too, or the warm-up loads a font the rows do not use.
    const QFont faces[] = {browser::sizedFont(font, 22, QFont::DemiBold), browser::sizedFont(font, 16, QFont::DemiBold), browser::sizedFont(font, 13),
                           browser::sizedFont(font, 13, QFont::Light), browser::sizedFont(font, 11)};
    // Faces run from 0 to 4, so a caller can count up, one font per call, until it gets false at
    // 5.
    if (face < 0 || face >= int(std::size(faces)))
        return false;
    static const QString sample = QStringLiteral("0123456789 .:,()-'\"\u00B0#ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                 "\u00C1\u00C9\u00CD\u00D3\u00D6\u0150\u00DA\u00DC\u0170"
                                                 "\u00E1\u00E9\u00ED\u00F3\u00F6\u0151\u00FA\u00FC\u0171");
    // The picture is thrown away; drawing on it is what makes Qt load the font and its glyphs.
    // Each piece of 12 characters starts again at the left edge, over the one before.
    QImage scratch(256, 32, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter p(&scratch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    constexpr int kPiece = 12;
    p.setFont(faces[face]);
    for (qsizetype at = 0; at < sample.size(); at += kPiece)
        p.drawText(QPointF(0, 24), sample.mid(at, kPiece));
    return true;
}

void ListLayout::replaceRecords(const ChartList& all)
{
    // The sections, letters and tag flags stay as they are, so the new list must hold the same
    // charts at the same indices. With another length those indices could run past its end, and
    // the call does nothing.
    if (all.size() != m_charts.size())
        return;
    letGo(all);
    viewport()->update();
}

void ListLayout::letGo(const ChartList& next)
{
    // Another list's records (the list read again after an edit) are let go on the release thread,
    // as when the browser closes: this may be the last handle of a long list.
    std::optional<ChartList> shown = std::exchange(m_shown, std::nullopt);
    // With the same buffer the records stay held by m_charts, so dropping the cached subset here
    // frees none of them and needs no other thread.
    if (next.constData() == m_charts.constData()) {
        m_charts = next;
        return;
    }
    // Both the old list and the subset made from it hold the records, so they travel together:
    // either one left behind could be the last holder on this thread.
    browser::freeOffThread(std::pair{std::exchange(m_charts, next), std::move(shown)});
}

const ChartList& ListLayout::charts() const
{
    if (!m_subset)
        return m_charts;
    // Made at the first call after a change and kept until letGo() empties it, so the returned
    // reference is good until the list or its rows are replaced.
    if (!m_shown)
        m_shown = browser::chartsAtRows(m_charts, m_rows);
    return *m_shown;
}

namespace {

// The sections of `count` shown charts (chartOf(i): the list index of the i-th; keyOf and
// tagged(c): its letter and whether its row holds chips), as rows of the list rather than copies
// of its handles: tens of thousands of handles copied and let go again cost more than a frame.
// Groups open in the order their letters first come; a chart away from its letter's run (a
// leading blank) joins the group that letter opened.
template <class ChartOf, class KeyOf, class TaggedOf>
std::shared_ptr<ListSections> layOutRows(qsizetype count, const ChartOf& chartOf, const KeyOf& keyOf,
                                         const TaggedOf& tagged, std::shared_ptr<ListSections> reuse)
{
    // Sections no longer shown are filled again: their memory is already paged in.
    std::shared_ptr<ListSections> sections = reuse ? std::move(reuse) : std::make_shared<ListSections>();
    ListSections& s = *sections;
    // A reused block comes with old rows in it. Clearing a vector keeps its capacity, which is the
    // point of the reuse.
    s.clear();
    // A list sorted by name holds each letter in one run: laid out in one pass, the letter of a
    // run looked up once. A letter met again after its run sends the list to the pass below.
    {
        QHash<char16_t, int> groupOf;
        // The 32 extra items leave room for the headers, so up to 32 groups are added without
        // moving the block. spareFor() allows the same number.
        s.items.reserve(size_t(count) + 32);
        int y = 0;
        int group = -1;
        char16_t last = 0;
        bool runs = true;
        for (qsizetype i = 0; i < count; ++i) {
            const int c = chartOf(i);
            const char16_t key = keyOf(c);
            // The test of group is needed for the first chart: last starts at 0, so a chart whose
            // key is 0 would otherwise get no group. With keys A, B, A the second A is already in
            // groupOf, and the pass stops there.
            if (group < 0 || key != last) {
                if (groupOf.contains(key)) {
                    runs = false;
                    break;
                }
                group = int(s.letters.size());
                groupOf.insert(key, group);
                const QString letter(QChar{key});
                s.letters.append(letter);
                // The value is the position among the shown charts, not the index in the whole
                // list; the two differ when only some rows are shown.
                s.letterMap.insert(letter, int(i));
                s.headerItem.push_back(int(s.items.size()));
                // Two untagged charts under A and one under B give tops 0 (header), 44, 122, 200
                // (header) and 244, and a content height of 322. Each item starts where the one
                // before ends, which itemAt() relies on.
                s.items.push_back({group, -1, y, kHeaderHeight});
                y += kHeaderHeight;
                last = key;
            }
            const int h = rowHeight(tagged(c));
            s.items.push_back({group, c, y, h});
            y += h;
        }
        // An empty list also ends here, with no items and a height of 0.
        if (runs) {
            s.contentHeight = y;
            return sections;
        }
        // The broken-off pass has left letters, map entries and items behind, and the second pass
        // starts from nothing.
        s.clear();
    }
    std::vector<int> members;
    std::vector<qsizetype> sizes;
    // As used below, members gives the group of each shown chart and sizes the number of charts in
    // each group.
    s.letters = browser::groupLetters(
        count, [&](qsizetype shown) { return keyOf(chartOf(shown)); }, &s.letterMap, members, sizes);
    // The shown rows in group order (in list order within a group).
    std::vector<qsizetype> next(sizes.size(), 0);
    // A counting sort: next holds where each group's charts start in order. Keys A, B, A give
    // members 0, 1, 0 and sizes 2, 1, so next starts as 0, 2 and order becomes the first, third
    // and second chart. Charts of one group keep their list order, because they are placed in one
    // forward pass.
    for (size_t g = 1; g < sizes.size(); ++g)
        next[g] = next[g - 1] + sizes[g - 1];
    std::vector<int> order(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        order[size_t(next[size_t(members[size_t(i)])]++)] = chartOf(i);
    s.items.reserve(size_t(count + s.letters.size()));
    s.headerItem.assign(size_t(s.letters.size()), 0);
    int y = 0;
    // Not reset between groups: order holds the groups one after another, and row runs through it
    // once.
    size_t row = 0;
    for (int g = 0; g < int(s.letters.size()); ++g) {
        s.headerItem[size_t(g)] = int(s.items.size());
        s.items.push_back({g, -1, y, kHeaderHeight});
        y += kHeaderHeight;
        for (qsizetype n = 0; n < sizes[size_t(g)]; ++n, ++row) {
            const int c = order[row];
            const int h = rowHeight(tagged(c));
            s.items.push_back({g, c, y, h});
            y += h;
        }
    }
    s.contentHeight = y;
    return sections;
}

// The sections of the shown rows of charts (all of them without rows). The letters and the tag
// flags are read from the given lists when there are: the records themselves lie all over
// memory.
std::shared_ptr<ListSections> layOutList(const ChartList& charts, const QList<int>* rows, const QList<char16_t>& keys,
                                         const QList<bool>& tagged, std::shared_ptr<ListSections> reuse = nullptr)
{
    const qsizetype count = rows ? rows->size() : charts.size();
    // The given lists count only when they are as long as the whole list, even for a subset,
    // because they are read by list index. Otherwise the records are read, and none of the shown
    // ones may be null then. A list with unread records therefore needs both keys and tags.
    const bool givenKeys = keys.size() == charts.size();
    const bool givenTags = tagged.size() == charts.size();
    auto keyOf = [&](int c) {
        return givenKeys ? keys[c] : browser::letterKeyOf(charts[c]->name());
    };
    auto taggedOf = [&](int c) { return givenTags ? tagged[c] : !charts[c]->tags.isEmpty(); };
    if (rows)
        return layOutRows(count, [rows](qsizetype shown) { return (*rows)[shown]; }, keyOf, taggedOf, std::move(reuse));
    return layOutRows(count, [](qsizetype shown) { return int(shown); }, keyOf, taggedOf, std::move(reuse));
}

} // namespace

// Touches no widget state, and passes no sections to reuse, so each call fills a new block. The
// result is meant for setCharts with the same list.
std::shared_ptr<const ListSections> ListLayout::layOut(const ChartList& charts, const QList<char16_t>& keys,
                                                       const QList<bool>& tagged)
{
    return layOutList(charts, nullptr, keys, tagged);
}

void ListLayout::keepSpare(std::shared_ptr<ListSections> spare)
{
    if (!spare)
        return;
    // A spare that still has rows goes to the release thread; an emptied one is let go by the
    // assignment below. Null was turned away above, so it cannot push out a spare already kept.
    if (m_spare && !m_spare->items.empty())
        browser::freeOffThread(std::move(m_spare));
    m_spare = std::move(spare);
}

// For 1000 charts the block holds 1032 items, the same sum that layOutRows reserves, so filling it
// for that many charts or fewer needs no new block in the first pass.
std::shared_ptr<ListSections> ListLayout::spareFor(qsizetype count)
{
    auto spare = std::make_shared<ListSections>();
    // Written once, then emptied: the block stays, paged in.
    spare->items.assign(size_t(count) + 32, ListSections::Item{});
    spare->items.clear();
    return spare;
}

// Takes the given sections or lays out the shown charts, then resets what depended on the old
// ones. m_charts, m_rows, m_keys and m_tagged must already be the new ones. From the move below
// until m_sections is set again it may be null, so nothing in between may use it.
void ListLayout::rebuild(std::shared_ptr<const ListSections> sections)
{
    // Sections of our own no longer shown are kept and filled again (a new block of tens of
    // thousands of rows is paged in as it is first written): the shown ones when no one else
    // holds them, else the ones kept from before.
    std::shared_ptr<ListSections> own =
        m_sections.use_count() == 1 ? std::const_pointer_cast<ListSections>(std::move(m_sections)) : nullptr;
    if (!own)
        own = std::move(m_spare);
    if (sections) {
        // Ready-made sections need no filling, so the block that was shown waits as the spare for
        // the next layout.
        m_spare = std::move(own);
    } else {
        try {
            sections = layOutList(m_charts, m_subset ? &m_rows : nullptr, m_keys, m_tagged, std::move(own));
        } catch (...) {
            // Never without sections: the list is painted and hit-tested through them.
            m_sections = std::make_shared<const ListSections>();
            throw;
        }
    }
    m_sections = std::move(sections);
    // Both are item indices into the old sections. Left as they were, a release after the rebuild
    // could match a different row and open its chart.
    m_hover = -1;
    m_pressedItem = -1;
    updateScrollRange();
    viewport()->update();
}

// The range ends where the last row touches the bottom: 1000 px of content in a 300 px view
// scrolls from 0 to 700. Content shorter than the view gives 0 to 0. Needed after each change of
// the sections or of the view's height.
void ListLayout::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, m_sections->contentHeight - viewport()->height()));
}

// A binary search for the first item whose top lies below contentY; the one before it holds the
// position. With tops 0, 44, 122, 200 and 244, y 130 finds the item at 200 and returns index 2.
// Takes content coordinates, so callers add the scroll value. Outside the content it returns -1.
int ListLayout::itemAt(int contentY) const
{
    if (m_sections->items.empty() || contentY < 0 || contentY >= m_sections->contentHeight)
        return -1;
    auto it = std::upper_bound(m_sections->items.begin(), m_sections->items.end(), contentY,
                               [](int y, const Item& item) { return y < item.top; });
    return int(it - m_sections->items.begin()) - 1;
}

int ListLayout::itemOf(const RadixHoroscope* chart) const
{
    // Null must stop here: compared with the records, it would match the first row whose record is
    // not read yet.
    if (!chart)
        return -1;
    for (int i = 0; i < int(m_sections->items.size()); ++i) {
        const Item& item = m_sections->items[size_t(i)];
        if (item.chart >= 0 && std::as_const(m_charts)[item.chart].get() == chart)
            return i;
    }
    return -1;
}

QRect ListLayout::itemRect(int item) const
{
    if (item < 0)
        return {};
    const Item& it = m_sections->items[size_t(item)];
    // Content coordinates become viewport ones here. For a row scrolled out of sight the rectangle
    // lies outside the viewport but is not empty.
    return QRect(0, it.top - verticalScrollBar()->value(), viewport()->width(), it.height);
}

QRect ListLayout::rowRect(const RadixHoroscope* chart) const
{
    return itemRect(itemOf(chart));
}

QRect ListLayout::openButtonRect(const RadixHoroscope* chart) const
{
    const QRect row = rowRect(chart);
    if (row.isEmpty())
        return {};
    // In a view 400 px wide row.right() is 399, so the button covers x 317 to 348, and the index
    // column starts at 349.
    return QRect(row.right() - kRightMargin - kButton, row.center().y() - kButton / 2, kButton, kButton);
}

QRect ListLayout::editButtonRect(const RadixHoroscope* chart) const
{
    const QRect open = openButtonRect(chart);
    return open.isEmpty() ? QRect() : open.translated(-kButton - 4, 0);
}

// Each letter takes its height plus 2 px in the column. In a 600 px view 24 letters get 600 / 24 -
// 5 = 20 px each and the column is 24 * 22 = 528 px high. Ten letters would get 55 and are held at
// 25. An empty list counts as one letter, to avoid dividing by zero.
double ListLayout::indexLetterHeight() const
{
    const int n = std::max(1, letterCount());
    const double h = std::min(25.0, double(viewport()->height()) / n - 5);
    // A view too short for every letter still shows them, small and overlapping the end.
    return std::max(h, 6.0);
}

QRect ListLayout::indexRect() const
{
    const double h = indexLetterHeight();
    const int n = int(m_sections->letters.size());
    const int width = 25 + 16;
    // The 25 px letters have 8 px on either side that also take the press, which makes the column
    // easier to hit.
    return QRect(viewport()->width() - 10 - width, 5, width, int(std::ceil(n * (h + 2))));
}

QRect ListLayout::indexLetterRect(int group) const
{
    const double h = indexLetterHeight();
    const QRect column = indexRect();
    return QRect(column.left() + 8, int(std::lround(column.top() + group * (h + 2) + 1)), 25, int(std::lround(h)));
}

// The inverse of indexLetterRect(): with 20 px letters, y 75 gives (75 - 5) / 22 = 3.18, so group
// 3. Only y counts and the result is clamped, so a drag may leave the column sideways or run past
// its ends and still names a group.
int ListLayout::indexGroupAt(const QPoint& pos) const
{
    if (m_sections->letters.isEmpty())
        return -1;
    const double h = indexLetterHeight();
    const int g = int(std::floor((pos.y() - indexRect().top()) / (h + 2)));
    return std::clamp(g, 0, int(m_sections->letters.size()) - 1);
}

int ListLayout::currentGroup() const
{
    const int item = itemAt(verticalScrollBar()->value());
    return item < 0 ? (m_sections->letters.isEmpty() ? -1 : 0) : m_sections->items[size_t(item)].group;
}

void ListLayout::scrollToGroup(int group)
{
    if (group < 0 || group >= int(m_sections->letters.size()))
        return;
    // The scroll bar holds the value within its range, so a short group near the end may not reach
    // the top.
    verticalScrollBar()->setValue(m_sections->items[size_t(m_sections->headerItem[size_t(group)])].top);
}

void ListLayout::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void ListLayout::scrollContentsBy(int, int)
{
    // The whole view is painted again, as the pinned header and the letter index stay in place
    // while the rows move under them.
    viewport()->update();
}

// Paints in layers: the rows in view, then the pinned header over them, then the letter index over
// both. The order matters, because each layer covers part of the one before.
void ListLayout::paintEvent(QPaintEvent*)
{
    const ThemeData& t = ThemeData::current();
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int width = viewport()->width();
    const int height = viewport()->height();
    p.fillRect(viewport()->rect(), t.scaffoldBackgroundColor);

    const int offset = verticalScrollBar()->value();
    const QColor text = browser::themeTextColor(t);
    const QFont headerFont = browser::sizedFont(font(), 22, QFont::DemiBold);
    const QFont nameFont = browser::sizedFont(font(), 16, QFont::DemiBold);
    const QFont lineFont = browser::sizedFont(font(), 13);
    const QFont lightFont = browser::sizedFont(font(), 13, QFont::Light);
    const QFont chipFont = browser::sizedFont(font(), 11);

    auto paintHeader = [&](int group, int y) {
        const QRect r(0, y, width, kHeaderHeight);
        p.fillRect(r, t.cardColor);
        p.setPen(t.primaryColor);
        p.setFont(headerFont);
        p.drawText(r.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_sections->letters[group]);
        p.fillRect(QRect(0, r.bottom(), width, 1), t.dividerColor);
    };

    // Starts at the item cut by the top edge and stops at the first one below the view, so the
    // cost depends on the rows in view and not on the length of the list.
    int first = itemAt(offset);
    if (first < 0)
        first = 0;
    QList<int> missing;
    for (int i = first; i < int(m_sections->items.size()); ++i) {
        const Item& item = m_sections->items[size_t(i)];
        const int y = item.top - offset;
        if (y >= height)
            break;
        if (item.chart < 0) {
            paintHeader(item.group, y);
            continue;
        }
        const QRect r(0, y, width, item.height);
        // Read through const: on an implicitly shared list the non-const operator[] would detach,
        // copying all the handles and changing the buffer address that setCharts compares.
        const RadixHoroscope* record = std::as_const(m_charts)[item.chart].get();
        if (!record) {
            // Its record is on its way: the row stands empty until it comes.
            missing.append(item.chart);
            p.fillRect(QRect(0, r.bottom(), width, 1), t.dividerColor);
            continue;
        }
        const RadixHoroscope& chart = *record;
        if (i == m_hover)
            p.fillRect(r, t.highlightColor.isValid() ? t.highlightColor : t.dividerColor);
        const int left = 16;
        const int textRight = width - kRightMargin - 2 * kButton - 12;
        // At a width of 400 the text ends at 400 - 50 - 64 - 12 = 274, clear of the buttons. The
        // floor of 10 keeps the width positive in a very narrow view.
        const int textWidth = std::max(10, textRight - left);
        int ty = y + kPad;
        p.setFont(nameFont);
        p.setPen(text);
        p.drawText(QRect(left, ty, textWidth, kNameLine), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(chart.name(), Qt::ElideRight, textWidth));
        ty += kNameLine;
        p.setFont(lineFont);
        p.setPen(text);
        p.drawText(QRect(left, ty, textWidth, kTextLine), Qt::AlignLeft | Qt::AlignVCenter,
                   DateTimeExtension::YYMMDDHHmmss(browser::readingOf(chart)));
        ty += kTextLine;
        p.setFont(lightFont);
        p.drawText(QRect(left, ty, textWidth, kTextLine), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(browser::placeText(chart), Qt::ElideRight, textWidth));
        ty += kTextLine;
        if (!chart.tags.isEmpty()) {
            ty += kChipGap;
            p.setFont(chipFont);
            int x = left;
            for (const QString& tag : chart.tags) {
                const int w = p.fontMetrics().horizontalAdvance(tag) + 16;
                // Chips stay on one line, as rowHeight() allows for just one. The first that does
                // not fit ends the line, even if a later one is shorter.
                if (x + w > textRight)
                    break;
                const QRectF chip(x + 0.5, ty + 0.5, w - 1, kChipHeight - 1);
                p.setPen(Qt::NoPen);
                p.setBrush(AppStyle::chipColor(t, false));
                p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
                p.setPen(text);
                p.drawText(chip, Qt::AlignCenter, tag);
                x += w + kChipGap;
            }
            p.setBrush(Qt::NoBrush);
        }
        const QRect open(width - kRightMargin - kButton, r.center().y() - kButton / 2, kButton, kButton);
        const QRect edit = open.translated(-kButton - 4, 0);
        const QColor iconColor = t.primaryColor;
        Icons::draw(p, Icon::edit, QRectF(edit).adjusted(6, 6, -6, -6), iconColor);
        Icons::draw(p, Icon::open, QRectF(open).adjusted(6, 6, -6, -6), iconColor);
        p.fillRect(QRect(0, r.bottom(), width, 1), t.dividerColor);
    }

    // One call for all the unread rows in view, with list indices rather than item indices. Each
    // paint before the records arrive asks again, so the receiver has to expect repeats.
    if (!missing.isEmpty() && m_onMissing)
        m_onMissing(missing);

    // The header of the section at the top stays pinned, pushed up by the next one.
    const int top = itemAt(offset);
    if (top >= 0) {
        const int group = m_sections->items[size_t(top)].group;
        int y = 0;
        if (group + 1 < int(m_sections->letters.size())) {
            const int next = m_sections->items[size_t(m_sections->headerItem[size_t(group + 1)])].top - offset;
            // With the next header at top 200 and the view scrolled to 170, next is 30 and the
            // pinned header moves to 30 - 44 = -14. While the next header is 44 px or more away,
            // it stays at 0.
            y = std::min(0, next - kHeaderHeight);
        }
        paintHeader(group, y);
    }

    // The letter index.
    if (!m_sections->letters.isEmpty()) {
        const double h = indexLetterHeight();
        // While the index is dragged, the group under the pointer is marked instead of the one at
        // the top: near the end of the list the two can differ, as the scroll range stops first.
        const int current = m_indexDrag && m_dragGroup >= 0 ? m_dragGroup : currentGroup();
        p.setFont(browser::sizedFont(font(), h / 2, QFont::DemiBold));
        for (int g = 0; g < int(m_sections->letters.size()); ++g) {
            const QRect r = indexLetterRect(g);
            if (g == current) {
                p.setPen(Qt::NoPen);
                p.setBrush(t.primaryColor);
                const double radius = std::min<double>(h, r.width() / 2.0);
                p.drawRoundedRect(QRectF(r), radius, radius);
                p.setBrush(Qt::NoBrush);
                p.setPen(Qt::white);
            } else {
                p.setPen(t.primaryColor);
            }
            p.drawText(r, Qt::AlignCenter, m_sections->letters[g]);
        }
        if (m_indexDrag && m_dragGroup >= 0) {
            const QRect letter = indexLetterRect(m_dragGroup);
            const QRectF bubble(letter.left() - 80, letter.center().y() - 30, 60, 60);
            p.setPen(Qt::NoPen);
            p.setBrush(t.primaryColor);
            p.drawEllipse(bubble);
            p.setPen(Qt::white);
            p.setFont(browser::sizedFont(font(), 28, QFont::DemiBold));
            p.drawText(bubble, Qt::AlignCenter, m_sections->letters[m_dragGroup]);
        }
    }
}

// Opens or edits a chart: the full record is loaded first, and the callback gets that one and not
// the list's. If none is loaded or no callback is set, nothing more happens.
void ListLayout::activate(const RadixHoroscopePtr& chart, const RadixChartCallback& callback)
{
    // A row whose record is still on its way does nothing yet.
    if (!chart)
        return;
    guarded(this, [&] {
        const RadixHoroscopePtr full = browser::loadFullRecord(chart);
        if (full && callback)
            callback(full);
    });
}

void ListLayout::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Tested before the rows, since the index lies over them and a press on a letter would
    // otherwise also count for the row below.
    if (!m_sections->letters.isEmpty() && indexRect().adjusted(0, 0, 0, 0).contains(pos)) {
        m_indexDrag = true;
        m_dragGroup = indexGroupAt(pos);
        scrollToGroup(m_dragGroup);
        viewport()->update();
        return;
    }
    m_pressedItem = itemAt(pos.y() + verticalScrollBar()->value());
    m_pressedPart = 0;
    if (m_pressedItem >= 0 && m_sections->items[size_t(m_pressedItem)].chart >= 0) {
        const Item& item = m_sections->items[size_t(m_pressedItem)];
        const RadixHoroscope* chart = std::as_const(m_charts)[item.chart].get();
        // For a row whose record is null both rectangles are empty, so the press counts as one on
        // the row itself, and activate() then ignores it.
        if (editButtonRect(chart).contains(pos))
            m_pressedPart = 1;
        else if (openButtonRect(chart).contains(pos))
            m_pressedPart = 2;
    } else {
        // A header cannot be pressed. With -1 here the release finds no match, so it can rely on
        // its item having a chart index.
        m_pressedItem = -1;
    }
}

void ListLayout::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A drag keeps the moves to itself: hovering is not updated until the button is let go. The
    // list scrolls just when the group changes.
    if (m_indexDrag) {
        const int g = indexGroupAt(pos);
        if (g != m_dragGroup) {
            m_dragGroup = g;
            scrollToGroup(g);
        }
        viewport()->update();
        return;
    }
    int hover = itemAt(pos.y() + verticalScrollBar()->value());
    if (hover >= 0 && m_sections->items[size_t(hover)].chart < 0)
        hover = -1;
    if (hover != m_hover) {
        m_hover = hover;
        viewport()->update();
    }
}

void ListLayout::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_indexDrag) {
        m_indexDrag = false;
        m_dragGroup = -1;
        viewport()->update();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int item = itemAt(pos.y() + verticalScrollBar()->value());
    const int pressed = m_pressedItem;
    m_pressedItem = -1;
    // Press and release must meet on the same item. Items are found by content position, so if the
    // list scrolls in between, the row now under the pointer is compared.
    if (event->button() != Qt::LeftButton || item < 0 || item != pressed)
        return;
    const Item& it = m_sections->items[size_t(item)];
    // A handle of its own, not a reference into m_charts: the callback may put another list in its
    // place while the chart is still in use.
    const RadixHoroscopePtr chart = std::as_const(m_charts)[it.chart];
    // A press on a button counts only if it is let go on that button; let go elsewhere in the row
    // it does nothing. A press on the rest of the row opens the chart wherever in the row it ends.
    if (m_pressedPart == 1 && editButtonRect(chart.get()).contains(pos))
        activate(chart, m_onEdit);
    else if (m_pressedPart == 2 && openButtonRect(chart.get()).contains(pos))
        activate(chart, m_onSelected);
    else if (m_pressedPart == 0)
        activate(chart, m_onSelected);
}

void ListLayout::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (m_hover >= 0) {
        m_hover = -1;
        viewport()->update();
    }
}

} // namespace orvelle
