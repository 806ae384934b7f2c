/*
 * Shows a search filter as an editable tree of groups and conditions, with a written preview above
 * it. The JSON filters are loaded into m_tree once, and the widgets are built from that tree; a
 * change made in a widget alters the tree and then ends in rebuild(), which replaces the item
 * widgets, renews the preview and stores the tree back into the filters. Widgets hold plain
 * pointers to tree items, so they are good only until the next rebuild. A drag runs from a handle
 * through beginDrag, dragTo and endDrag, with m_dragging, m_zones and m_ghost as its shared state.
 * Export and import work on the same tree as JSON text.
 */
#include "ui/browser/search_filters_page.h"

#include "core/errors.h"
#include "core/log.h"
#include "core/num_extension.h"
#include "core/text/texts.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/suggestions.h"
#include "ui/browser/logic_tree_preview.h"
#include "ui/settings/settings_page_frame.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/style/animation.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/overlays/toast.h"
#include "ui/widgets/style/icons.h"
#include "wheel/fonts.h"
#include "wheel/themes.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <chrono>
#include <cmath>

namespace orvelle {

namespace {

// Fetched anew on each call, so painting code takes the theme that is current at that moment.
// Style sheets built from it copy the colour into text and keep it until their widget is built
// again.
const ThemeData& theme() { return ThemeData::current(); }

QLabel* plainLabel(const QString& text, QWidget* parent = nullptr)
{
    // The format is set before the text, so a "<" or "&" in a message or label is shown as typed
    // and never read as rich text. A later setText, as on the import error, keeps this format.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString houseLabel(int n) { return NumExtension::toHouseString(n); }

// A dialog of the page's own (export, import).
class PageDialog : public AbstractDialog {
public:
    // The using lines below make addButton and setContent public here, since the page fills its
    // dialogs from outside the class.
    explicit PageDialog(const QString& title) { setTitle(title); }
    using AbstractDialog::addButton;
    using AbstractDialog::setContent;
};

// Tells whether the condition has a value under the key. The aspect editors ask this about the
// opposite side before they offer "any".
bool holdsPlanet(const Json& condition, const char* key) { return json::field(condition, key) != nullptr; }

// Only the boolean true denies a condition.
bool deniedCondition(const Json& condition)
{
    const Json* v = json::field(condition, "negate");
    // The type is tested before get<bool>(), which throws on a value of another type. The text
    // "true" or the number 1 therefore counts as not denied.
    return v && v->is_boolean() && v->get<bool>();
}

// One entry of a chooser: the value it writes and its label.
struct Choice {
    // Kept as JSON so that one chooser type can write null (any, or no ruler), a number (house,
    // degree) or a string (codes, tags, modes). It is written into the condition as it stands.
    Json value;
    QString label;
};

// The entry of the value; the first entry for a value that is none of the entries.
int indexOfValue(const QList<Choice>& items, const Json& value)
{
    // JSON equality takes the type into account: the text "3" does not match the number 3, while
    // 3.0 does.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].value == value)
            return i;
    // An empty list gives 0 as well, which is no valid index there; the tag chooser is the one
    // with a list that can be empty, and it is not built in that case.
    return 0;
}

// The entry a chooser shows: the fallback for an absent value, else indexOfValue.
int shownIndex(const QList<Choice>& items, const Json* value, int absent)
{
    // Absent and unknown are kept apart: a missing value may have its own default entry, while a
    // value that matches nothing falls back to entry 0.
    return value ? indexOfValue(items, *value) : absent;
}

QList<Choice> codes(std::string_view letters)
{
    // Each character becomes an entry of its own: "abc" gives three entries with the values "a",
    // "b" and "c". The one-character std::string matters, because a bare char would become a JSON
    // number.
    QList<Choice> out;
    for (const char c : letters)
        out.append({Json(std::string(1, c)), QString(QLatin1Char(c))});
    return out;
}

// The kind the row is shown, labelled and edited as: an unknown type reads as "planetInHouse".
QString shownKind(const Json& condition)
{
    const auto it = condition.find("type");
    // A missing type, or one that is not a string, becomes an empty kind, which is then looked up
    // like any other text. The type test must come first, as get<std::string>() throws on other
    // values.
    const QString kind = it != condition.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
    // The fallback affects only what is shown; the stored type is left as it is. conditionEditors
    // relies on it, since its last branch handles this kind without naming it.
    return SearchTree::conditionKinds().contains(kind) ? kind : QStringLiteral("planetInHouse");
}

// A block with a left bar in the primary colour, or the error colour while denied.
class ConditionRow : public QWidget {
public:
    // The denied state is fixed for the life of the row. Turning the switch changes the tree, and
    // the rebuild makes a new row with the new state.
    ConditionRow(bool denied, QWidget* parent = nullptr) : QWidget(parent), m_denied(denied)
    {
        setObjectName(QStringLiteral("conditionRow"));
    }
    bool denied() const { return m_denied; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, 0, 3, height()), m_denied ? theme().colorScheme.error : theme().primaryColor);
    }

private:
    bool m_denied;
};

// A rounded card darkened by its depth, bordered in the divider colour or, while denied, wider in
// the error colour.
class GroupCard : public QWidget {
public:
    // Depth and denied state are read once from the item; a change to either shows up through a
    // newly built card.
    GroupCard(int depth, bool denied, QWidget* parent = nullptr) : QWidget(parent), m_depth(depth), m_denied(denied)
    {
        setObjectName(QStringLiteral("groupCard"));
    }
    bool denied() const { return m_denied; }
    int borderWidth() const { return m_denied ? 2 : 1; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = borderWidth();
        // A pen paints half its width on each side of the outline. Moving the rectangle in by half
        // the border keeps the whole stroke inside the widget, for example by 1 pixel when the
        // denied border is 2 wide.
        const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setPen(QPen(m_denied ? theme().colorScheme.error : theme().dividerColor, w));
        // The alpha grows with the depth in whole numbers: depth 1 gives 16, depth 2 gives 33 and
        // depth 3 gives 50. Multiplying before dividing keeps the steps even; 50 / 3 on its own
        // would be cut to 16 first.
        p.setBrush(QColor(0, 0, 0, m_depth * 50 / 3));
        p.drawRoundedRect(r, 12, 12);
    }

private:
    int m_depth;
    bool m_denied;
};

// The handle an item is dragged by: it hands the press, the moves and the release to the page.
class DragHandle : public QWidget {
public:
    DragHandle(SearchFiltersPage* page, SearchNode* item, const QString& label, QWidget* parent = nullptr)
        : QWidget(parent), m_page(page), m_item(item), m_label(label)
    {
        setObjectName(QStringLiteral("dragHandle"));
        setFixedSize(28, 28);
        setCursor(Qt::OpenHandCursor);
        setToolTip(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Icons::draw(p, Icon::dragIndicator, QRectF(4, 4, 20, 20), theme().hintColor);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // A press only remembers its place. The drag begins later, in mouseMoveEvent, so a plain
        // click on the handle leaves the tree and the page alone.
        if (e->button() == Qt::LeftButton)
            m_pressed = e->position().toPoint();
        // Accepted for the other buttons too, so a press on the handle does not travel on to the
        // card or row beneath it.
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // m_pressed is empty unless the left button went down on this handle, so moves that began
        // elsewhere start nothing.
        if (!(e->buttons() & Qt::LeftButton) || !m_pressed)
            return;
        const QPoint global = e->globalPosition().toPoint();
        if (!m_dragging) {
            // The distance is the sum of both directions. With a start distance of 10, a move by
            // (6, 3) makes 9 and is still a click, while (6, 4) makes 10 and starts the drag.
            if ((e->position().toPoint() - *m_pressed).manhattanLength() < QApplication::startDragDistance())
                return;
            // Set before beginDrag runs, so that beginDrag is called once for each press; further
            // moves go to dragTo alone.
            m_dragging = true;
            setCursor(Qt::ClosedHandCursor);
            // The press point inside the handle goes along as the grab offset, which keeps the
            // ghost at the same distance from the pointer for the whole drag.
            guarded(m_page, [&] { m_page->beginDrag(m_item, m_label, global, *m_pressed); });
        }
        guarded(m_page, [&] { m_page->dragTo(global); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The state is copied and cleared before endDrag is called, because the handle should hold
        // no half-finished drag once the page starts replacing its widgets.
        const bool dragging = m_dragging;
        m_pressed.reset();
        m_dragging = false;
        if (dragging && m_page) {
            // The drop rebuilds the page, which lets go of this handle.
            QPointer<SearchFiltersPage> page = m_page;
            // Read from the event up front, so the guarded call needs only local values and not
            // the members of this handle.
            const QPoint global = e->globalPosition().toPoint();
            guarded(page, [&] { page->endDrag(global); });
        }
    }

private:
    // A QPointer, as the handlers call into the page and test whether it is still there before
    // ending a drag.
    QPointer<SearchFiltersPage> m_page;
    // Not owned: the item belongs to the page's tree. The handle never looks inside it and only
    // passes it to beginDrag.
    SearchNode* m_item;
    QString m_label;
    // Where the left button went down, in the handle's own coordinates; empty while no press is
    // being followed.
    std::optional<QPoint> m_pressed;
    bool m_dragging = false;
};

} // namespace

// A gap between items that opens while a drag is in progress and fills when it would take the drop.
class SearchDropZone : public QWidget {
public:
    // Closed takes no height, open shows a faint outline, and accepting is filled with an arrow to
    // mark where a release would put the item.
    enum class State { closed, open, accepting };
    static constexpr int kOpenHeight = 30; // 26 and a margin of 2 above and below

    explicit SearchDropZone(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dropZone"));
        // Zones are always part of the layout but have no height outside a drag, so the items keep
        // their normal spacing.
        setFixedHeight(0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    State state() const { return m_state; }
    void setState(State state)
    {
        if (state == m_state)
            return;
        // Remembered before m_state is overwritten, because the height has to change only when the
        // zone goes from or to closed.
        const bool wasClosed = m_state == State::closed;
        m_state = state;
        // Going between open and accepting keeps the height and only repaints, so the list does
        // not shift under the pointer while it passes over the zones.
        if (wasClosed != (state == State::closed))
            resizeTo(state == State::closed ? 0 : kOpenHeight);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_state == State::closed)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = theme().primaryColor;
        // The 2.5 is the margin of 2 plus half of the 1 pixel pen. From a height of 30 the outline
        // is 25 high, and its stroke brings the visible block to 26.
        const QRectF r = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);
        if (m_state == State::accepting) {
            p.setPen(QPen(primary, 1));
            p.setBrush(withAlpha(primary, 65));
        } else {
            p.setPen(QPen(withAlpha(primary, 76), 1));
            p.setBrush(Qt::NoBrush);
        }
        p.drawRoundedRect(r, 6, 6);
        if (m_state == State::accepting) {
            const QPointF c = r.center();
            QPainterPath arrow;
            arrow.moveTo(c.x() - 5, c.y() - 1);
            arrow.lineTo(c.x() + 5, c.y() - 1);
            arrow.lineTo(c.x(), c.y() + 5);
            arrow.closeSubpath();
            p.setPen(QPen(primary, 2, Qt::SolidLine, Qt::RoundCap));
            // The shaft runs from 8 above the centre to the centre and so overlaps the head, whose
            // base lies 1 above the centre, leaving no gap between them.
            p.drawLine(QPointF(c.x(), c.y() - 8), QPointF(c.x(), c.y()));
            p.setPen(Qt::NoPen);
            p.setBrush(primary);
            p.drawPath(arrow);
        }
    }

private:
    void resizeTo(int height)
    {
        const int ms = animationMs(std::chrono::milliseconds(120));
        // Without an animation time the height is set at once; the page then depends on no timer
        // to open its zones.
        if (ms <= 0) {
            setFixedHeight(height);
            return;
        }
        auto* animation = new QVariantAnimation(this);
        // Starting from the present height rather than from 0 or 30 lets a zone that is still
        // moving turn around without a jump.
        animation->setStartValue(this->height());
        animation->setEndValue(height);
        animation->setDuration(ms);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setFixedHeight(v.toInt()); });
        // The animation is a child of the zone and also deletes itself when it stops, so it goes
        // away either way, even if a rebuild removes the zone half open.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    State m_state = State::closed;
};

namespace {

// The preview's text box: as tall as its text, never scrolling on its own.
class PreviewText : public QTextEdit {
public:
    explicit PreviewText(QWidget* parent = nullptr) : QTextEdit(parent)
    {
        setObjectName(QStringLiteral("searchPreview"));
        setReadOnly(true);
        setFocusPolicy(Qt::ClickFocus); // Tab has nothing to do in it, and it shows no focus
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0; margin: 0; }"));
        // The default document margin would set the text in from the heading above it.
        document()->setDocumentMargin(0);
        // Covers changes of the text; resizeEvent covers changes of the width. Both can alter the
        // number of wrapped lines and so the height needed.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fit(); });
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QTextEdit::resizeEvent(e);
        fit();
    }

private:
    void fit()
    {
        // The wrap width must be set before the size is read, as the document's height depends on
        // where its lines break.
        document()->setTextWidth(viewport()->width());
        const QMargins m = contentsMargins();
        // Rounded up so that the last line is not cut, with 2 pixels to spare. With no margins and
        // no frame, a text 47.2 high gives 48 + 2 = 50.
        const int h = int(std::ceil(document()->size().height())) + m.top() + m.bottom() + 2 * frameWidth() + 2;
        // setFixedHeight leads to another resizeEvent and so back into this method. The comparison
        // ends that circle as soon as the height is right.
        if (h != height())
            setFixedHeight(h);
    }
};

} // namespace

// Reads the tags and the tree first, then builds the fixed frame (heading, preview, divider), and
// leaves the items to rebuild(). Because rebuild() also stores the tree, the filters are already
// written once during construction.
SearchFiltersPage::SearchFiltersPage(Json& filters, QWidget* parent) : QWidget(parent), m_filters(filters)
{
    setObjectName(QStringLiteral("searchFiltersPage"));
    try {
        // A failure here does not stop the page from opening: m_tags stays empty, and tag
        // conditions then offer only the tag they already hold.
        m_tags = fetchAllTags();
    } catch (const ChartDatabaseKeptAside&) {
        // Told by its notice; the new file's announcement reads the tags again.
    } catch (const std::exception& e) {
        // Copied into a QString because the queued message below runs after the exception object
        // is gone.
        const QString why = QString::fromUtf8(e.what());
        qCWarning(lcUi).noquote() << QStringLiteral("Detailed search: the stored tags could not be read: ") + why;
        // Told once the page stands in its window, where a toast can be seen.
        QMetaObject::invokeMethod(
            this,
            [this, why] {
                Toast::error(this, Texts::pick(QStringLiteral("A címkék nem olvashatók: "),
                                               QStringLiteral("The tags could not be read: "))
                                       + why);
            },
            Qt::QueuedConnection);
    }
    // Has to come before the first rebuild(), which draws the items from the root of this tree.
    m_tree.load(m_filters);
    // The tag conditions offer the tags of the file they were read from.
    QPointer<SearchFiltersPage> self(this);
    // The listener holds a QPointer instead of this, since the announcement may arrive when the
    // page no longer exists.
    m_onDatabaseReplaced = HoroscopeManager::onDatabaseReplaced().listen([self](const bool&) {
        if (!self)
            return;
        guarded(self, [&] {
            try {
                self->m_tags = fetchAllTags();
            } catch (const ChartDatabaseKeptAside&) {
                // Told by its notice; the new file's announcement reads the tags again.
                self->m_tags.clear();
            } catch (...) {
                // The old tags belong to the replaced file, so they are dropped and the choosers
                // rebuilt before the error is passed on. Rethrowing first would skip the rebuild
                // below and leave the old tags on offer.
                self->m_tags.clear();
                self->rebuild();
                throw;
            }
            self->rebuild();
        });
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("searchScroll"));
    // Makes the content as wide as the viewport. The preview needs this, as it wraps its text to
    // the width it is given, and horizontal scrolling is off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("searchContent"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 16, 0);
    m_column->setSpacing(0);
    auto* heading = plainLabel(LogicTreePreview::heading(), content);
    heading->setStyleSheet(QStringLiteral("color: %1").arg(theme().hintColor.name(QColor::HexArgb)));
    m_column->addWidget(heading);
    m_column->addSpacing(4);
    m_preview = new PreviewText(content);
    m_column->addWidget(m_preview);
    auto* divider = new QWidget(content);
    divider->setFixedHeight(30);
    auto* dividerLayout = new QVBoxLayout(divider);
    dividerLayout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QFrame(divider);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1").arg(theme().dividerColor.name(QColor::HexArgb)));
    dividerLayout->addWidget(line, 0, Qt::AlignVCenter);
    m_column->addWidget(divider);
    // The stretch must stay the last entry of the column: rebuild() inserts the items just before
    // it, so they stay at the top when the page is taller than its content.
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    // Comes last because it uses the scroll area, the column and the preview made above.
    rebuild();
}

SearchFiltersPage::~SearchFiltersPage()
{
    // The ghost is a child of the window and not of the page, so it would stay on screen if the
    // page were destroyed in the middle of a drag.
    if (m_ghost)
        delete m_ghost;
}

// Runs the change at once and then rebuilds, which is why callers may hand in lambdas that capture
// locals by reference. If the change throws, the rebuild is skipped and the filters are not
// stored. Afterwards the old item widgets are on their way out, so callers should not go on using
// them.
void SearchFiltersPage::edit(const std::function<void()>& change)
{
    change();
    rebuild();
}

void SearchFiltersPage::reset()
{
    // The drag is ended inside the change, before the rebuild: a remaining m_dragging would make
    // the rebuild open the drop zones for an item that has left the tree.
    edit([this] {
        m_tree.reset();
        m_dragging = nullptr; // its item is gone
        finishDrag();
    });
}

// Replaces the whole tree, so a running drag is dropped as in reset(). A failed import reaches the
// caller as an exception; the import dialog turns an Error into its message.
void SearchFiltersPage::importJson(const QString& text)
{
    m_tree.importJson(text); // throws before anything changes
    m_dragging = nullptr;
    finishDrag();
    rebuild();
}

void SearchFiltersPage::updatePreview()
{
    QTextDocument* doc = m_preview->document();
    LogicTreePreview::write(doc, LogicTreePreview::pieces(*m_tree.root()), theme().primaryColor,
                            theme().colorScheme.error);
    // The line height is laid over the finished text. Merging changes only this one property and
    // keeps the other block settings that the text was written with.
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(spacing);
}

namespace {

// The item whose card or row holds the widget (none: the root's own controls).
quintptr ownerOf(const QWidget* widget, const QWidget* body)
{
    // Walks up from the widget and stops at the first marked ancestor, so a control in a condition
    // inside a group belongs to the condition and not to the group.
    for (const QWidget* w = widget; w && w != body; w = w->parentWidget())
        if (const QVariant node = w->property("searchNode"); node.isValid())
            return node.value<quintptr>();
    return 0;
}

} // namespace

// Replaces the item widgets with new ones made from the tree, keeping the scroll position and the
// keyboard focus, then renews the preview and stores the filters. Each change to the tree must be
// followed by this call, since the widgets and the stored JSON do not follow the tree by
// themselves.
void SearchFiltersPage::rebuild()
{
    // Read before the old body is taken out, because the shorter content would pull the scroll bar
    // back.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The same control of the same item gets the keys back after the rebuild.
    quintptr focusOwner = 0;
    QString focusName;
    // Focus outside the item list, such as in the preview, is left alone, as those widgets survive
    // the rebuild.
    if (QWidget* focused = window()->focusWidget(); focused && m_body && m_body->isAncestorOf(focused)) {
        // The widget itself will be gone, so it is remembered by its item and its object name. The
        // name alone is not enough: each item has a "denySwitch", for example.
        focusOwner = ownerOf(focused, m_body);
        focusName = focused->objectName();
    }
    // Both collections point at widgets of the old body, so they are emptied before it goes and
    // filled again by buildItems.
    m_zones.clear();
    m_itemWidgets.clear();
    if (m_body) {
        // The old items may be in the middle of handling the event that changed the tree.
        m_body->hide();
        // Taking the body out of its parent removes it from the column now, while deleteLater
        // waits for the event loop. Without this the old and the new list would stand in the
        // layout together for a moment.
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget();
    m_body->setObjectName(QStringLiteral("searchItems"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildItems(m_tree.root(), column);
    column->addSpacing(8);
    column->addWidget(buildAddButton(m_tree.root()), 0, Qt::AlignLeft);
    // Before the stretch that closes the column.
    m_column->insertWidget(m_column->count() - 1, m_body);
    if (isVisible())
        m_body->show(); // now, so that it can take the focus below
    updatePreview();
    // Stored on each rebuild, so the filters keep up with the tree without a separate save step.
    m_tree.store(m_filters);
    // The new zones start closed. If the rebuild came during a drag, for instance from a replaced
    // database, they have to be opened again.
    if (m_dragging)
        showZones();
    // The layout is worked out now rather than at the next event, because a scroll bar limits a
    // new value to its range, and that range depends on the height of the new content.
    m_scroll->widget()->layout()->activate();
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // An empty name means that nothing in the list had the focus, or that the focused widget had
    // no name to find it by. If the item was removed, no owner matches and the focus is not set.
    if (!focusName.isEmpty())
        for (QWidget* w : m_body->findChildren<QWidget*>(focusName))
            if (ownerOf(w, m_body) == focusOwner) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
}

// Fills the column of the root or of a group card. With n items there are n + 1 drop zones, where
// index i means "before item i" and n means "at the end"; two items give the zones 0, 1 and 2 with
// one connector. Nested groups come back here through buildGroupCard.
void SearchFiltersPage::buildItems(SearchNode* group, QVBoxLayout* column)
{
    // Built before the check for an empty group, so that an item can be dropped into a group that
    // has none.
    column->addWidget(buildDropZone(group, 0));
    const auto& items = group->items();
    if (items.empty()) {
        auto* hint = plainLabel(Texts::pick("Még nincs elem, használd a Hozzáadás gombot.", "No elements yet, use the Add button."));
        hint->setObjectName(QStringLiteral("emptyHint"));
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: %1").arg(theme().hintColor.name(QColor::HexArgb)));
        column->addWidget(hint);
        return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        SearchNode* item = items[i].get();
        if (i > 0) {
            column->addWidget(buildConnector(group));
            column->addWidget(buildDropZone(group, int(i)));
        }
        QWidget* shown = item->isGroup() ? buildGroupCard(item) : buildConditionRow(item);
        // The item's address marks the widget for ownerOf, which uses it to bring the focus back
        // after a rebuild.
        shown->setProperty("searchNode", QVariant::fromValue(quintptr(item)));
        // beginDrag dims the widget that exists when the drag starts; a rebuild during the drag
        // replaces it, so the new one is dimmed here.
        if (item == m_dragging) {
            auto* dim = new QGraphicsOpacityEffect(shown);
            dim->setOpacity(0.4);
            shown->setGraphicsEffect(dim);
        }
        // Lets beginDrag find the widget of an item in order to dim it.
        m_itemWidgets.insert(item, shown);
        column->addWidget(shown);
    }
    column->addWidget(buildDropZone(group, int(items.size())));
}

QWidget* SearchFiltersPage::buildDropZone(SearchNode* group, int index)
{
    auto* zone = new SearchDropZone();
    zone->setProperty("zoneIndex", index);
    // The record ties the widget to its place in the tree. zoneAt searches these records, and
    // endDrag takes the target group and index from the one it finds.
    m_zones.push_back({zone, group, index});
    return zone;
}

// Builds the line between two items with a button naming how they are joined. The operator belongs
// to the group, so the connectors of one group show the same word, and choosing another in one of
// them changes them together.
QWidget* SearchFiltersPage::buildConnector(SearchNode* group)
{
    auto* line = new QWidget();
    line->setObjectName(QStringLiteral("connector"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(6);
    auto divider = [line] {
        auto* d = new QFrame(line);
        d->setFrameShape(QFrame::HLine);
        d->setStyleSheet(QStringLiteral("color: %1").arg(theme().dividerColor.name(QColor::HexArgb)));
        d->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return d;
    };
    // Only "OR" reads as "or"; another operator is shown as "and".
    auto opLabel = [](const QString& op) {
        return (op == QLatin1String("OR") ? Texts::pick("vagy", "or") : Texts::pick("ÉS", "and")).toUpper();
    };
    const QColor primary = theme().primaryColor;
    auto* pill = new QToolButton(line);
    pill->setObjectName(QStringLiteral("connectorPill"));
    pill->setText(opLabel(group->op()));
    pill->setIcon(Icons::icon(Icon::dropDown, primary, 16));
    pill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pill->setLayoutDirection(Qt::RightToLeft); // the arrow after the word
    pill->setToolTip(Texts::pick("Kapcsolat módosítása", "Modify connection"));
    pill->setCursor(Qt::PointingHandCursor);
    pill->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 700; border: 1px solid %2;"
                                       " border-radius: 14px; padding: 3px 10px; }")
                            .arg(primary.name(QColor::HexArgb), withAlpha(primary, 128).name(QColor::HexArgb)));
    auto* menu = new QMenu(pill);
    menu->setObjectName(QStringLiteral("connectorMenu"));
    for (const char* op : {"AND", "OR"}) {
        const QString value = QLatin1String(op);
        QAction* a = menu->addAction(opLabel(value));
        a->setCheckable(true);
        a->setChecked(group->op() == value);
        // The group and the value are captured by copy because the menu outlives this function.
        // The inner lambdas may use references, as edit() runs them before it returns.
        connect(a, &QAction::triggered, this,
                [this, group, value] { guarded(this, [&] { edit([&] { group->setOp(value); }); }); });
    }
    // popup() returns at once instead of waiting for a choice. The menu is a child of the pill and
    // goes with it at the next rebuild.
    connect(pill, &QToolButton::clicked, menu, [pill, menu] { menu->popup(pill->mapToGlobal(QPoint(0, pill->height()))); });
    row->addWidget(divider(), 1);
    row->addWidget(pill);
    row->addWidget(divider(), 1);
    return line;
}

QWidget* SearchFiltersPage::buildAddButton(SearchNode* group)
{
    const QColor primary = theme().primaryColor;
    auto* button = new QToolButton();
    button->setObjectName(QStringLiteral("addButton"));
    button->setText(Texts::pick("Hozzáadás", "Add"));
    button->setToolTip(Texts::pick("Hozzáadás", "Add"));
    button->setIcon(Icons::icon(Icon::add, primary, 18));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 4px 8px; }").arg(primary.name(QColor::HexArgb)));
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("addMenu"));
    // A new group lies one level below this one, so a group that has reached the depth limit
    // offers conditions only.
    if (group->depth() < SearchTree::maxDepth) {
        QAction* a = menu->addAction(Texts::pick("Csoport", "Group"));
        a->setData(QStringLiteral("group"));
        connect(a, &QAction::triggered, this, [this, group] {
            guarded(this, [&] { edit([&] { group->insert(SearchNode::fromJson(SearchTree::newGroup())); }); });
        });
        menu->addSeparator();
    }
    for (const QString& kind : SearchTree::conditionKinds()) {
        QAction* a = menu->addAction(SearchTree::conditionLabel(kind));
        a->setData(kind);
        connect(a, &QAction::triggered, this, [this, group, kind] {
            // The tags are read through the page at the moment of the click, not when the menu was
            // built. The kind is captured by copy, as the loop variable is gone by then.
            guarded(this, [&] { edit([&] { group->insert(SearchNode::fromJson(SearchTree::newCondition(kind, m_tags))); }); });
        });
    }
    connect(button, &QToolButton::clicked, menu,
            [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

QWidget* SearchFiltersPage::buildDenySwitch(SearchNode* item)
{
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = plainLabel(Texts::pick("Tagadás", "Deny"), box);
    QFont small = label->font();
    small.setPixelSize(12);
    label->setFont(small);
    // The two kinds of item keep the flag differently: a group has its own negated(), while for a
    // condition it is read from the JSON. Writing goes through setNegated for both.
    const bool on = item->isGroup() ? item->negated() : deniedCondition(item->condition());
    if (!on)
        label->setStyleSheet(QStringLiteral("color: %1").arg(theme().disabledColor.name(QColor::HexArgb)));
    auto* toggle = new SettingsSwitch(box);
    toggle->setObjectName(QStringLiteral("denySwitch"));
    // Set before the signal is connected. In the other order a denied item would report a toggle
    // while it is being built and start a rebuild inside the rebuild.
    toggle->setChecked(on);
    toggle->setToolTip(Texts::pick("Tagadás", "Deny"));
    connect(toggle, &QAbstractButton::toggled, this,
            [this, item](bool checked) { guarded(this, [&] { edit([&] { item->setNegated(checked); }); }); });
    row->addWidget(label);
    row->addWidget(toggle);
    return box;
}

QWidget* SearchFiltersPage::dragHandle(SearchNode* item, const QString& label)
{
    return new DragHandle(this, item, label);
}

QWidget* SearchFiltersPage::buildConditionRow(SearchNode* condition)
{
    // A reference to the item's own JSON, so what is shown is the stored state and not a copy of
    // it.
    const Json& c = condition->condition();
    auto* row = new ConditionRow(deniedCondition(c));
    auto* column = new QVBoxLayout(row);
    // The 3 is the width of the bar that ConditionRow paints at its left edge, and the 8 is the
    // gap between bar and content. Changing the bar's width means changing this too.
    column->setContentsMargins(8 + 3, 6, 0, 6);
    column->setSpacing(2);
    const QString kindLabel = SearchTree::conditionLabel(shownKind(c));
    auto* first = new QHBoxLayout();
    first->setSpacing(6);
    first->addWidget(dragHandle(condition, kindLabel));
    auto* title = plainLabel(kindLabel, row);
    title->setObjectName(QStringLiteral("conditionTitle"));
    first->addWidget(title, 1);
    first->addWidget(buildDenySwitch(condition));
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setAutoRaise(true);
    remove->setIcon(Icons::icon(Icon::close, {}, 18));
    remove->setToolTip(Texts::pick("Feltétel törlése", "Delete condition"));
    // The removal takes the item out of the tree, so nothing in this handler may use the condition
    // after it. The button itself lives on until the event is done, because rebuild() deletes the
    // old widgets later.
    connect(remove, &QToolButton::clicked, this,
            [this, condition] { guarded(this, [&] { edit([&] { m_tree.remove(condition); }); }); });
    first->addWidget(remove);
    column->addLayout(first);
    auto* editors = new QWidget(row);
    editors->setObjectName(QStringLiteral("conditionEditors"));
    auto* flow = new FlowLayout(editors, 6, 2);
    flow->setContentsMargins(0, 0, 0, 0);
    conditionEditors(condition, flow);
    column->addWidget(editors);
    return row;
}

// Builds the card's header with handle, title, deny switch and delete button, then lets buildItems
// fill in the members. The recursion follows the tree and ends at groups that hold no further
// group.
QWidget* SearchFiltersPage::buildGroupCard(SearchNode* group)
{
    const int depth = group->depth();
    auto* card = new GroupCard(depth, group->negated());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    const QString title = Texts::pick("Csoport", "Group");
    header->addWidget(dragHandle(group, title));
    auto* name = plainLabel(title, card);
    name->setObjectName(QStringLiteral("groupTitle"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    header->addWidget(name, 1);
    header->addWidget(buildDenySwitch(group));
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setAutoRaise(true);
    remove->setIcon(Icons::icon(Icon::close, {}, 18));
    remove->setToolTip(Texts::pick("Csoport törlése", "Delete group"));
    connect(remove, &QToolButton::clicked, this,
            [this, group] { guarded(this, [&] { edit([&] { m_tree.remove(group); }); }); });
    header->addWidget(remove);
    column->addLayout(header);
    buildItems(group, column);
    column->addSpacing(8);
    column->addWidget(buildAddButton(group), 0, Qt::AlignLeft);
    return card;
}

// ---- the choosers ----

namespace {

// Describes one combo box before it exists: the JSON key it writes, its entries, the index to
// show, its width in pixels, and whether the labels need the glyph font. The chooser functions
// below only read the condition; conditionEditors makes the widgets.
struct ChooserSpec {
    const char* key;
    QList<Choice> items;
    int shown;
    int width;
    bool glyph;
};

QList<Choice> planetChoices(bool any)
{
    QList<Choice> out;
    // "Any" comes first and is stored as null, so with it the entry 0 is also the default for a
    // missing planet.
    if (any)
        out.append({Json(nullptr), QString()});
    out.append(codes(SearchCodes::offeredPlanets));
    return out;
}

ChooserSpec planetChooser(const Json& c, const char* key, bool any)
{
    QList<Choice> items = planetChoices(any);
    // Without "any" there is no neutral entry, so a missing planet is shown as "E" and not simply
    // as the first code in the list.
    const int absent = any ? 0 : indexOfValue(items, Json("E"));
    return {key, items, shownIndex(items, json::field(c, key), absent), 70, true};
}

ChooserSpec signChooser(const Json& c, const char* key)
{
    const QList<Choice> items = codes(SearchCodes::signs);
    return {key, items, shownIndex(items, json::field(c, key), 0), 70, true};
}

ChooserSpec decanChooser(const Json& c)
{
    const QList<Choice> items = codes(SearchCodes::decans);
    return {"decade", items, shownIndex(items, json::field(c, "decade"), 0), 70, true};
}

ChooserSpec houseChooser(const Json& c, bool any)
{
    // With "any" in front, house n stands at index n; without it, at n - 1. House 3 is thus entry
    // 3 or entry 2, which is why the index is looked up by value. A missing house shows "any" or
    // house 1.
    QList<Choice> items;
    if (any)
        items.append({Json(nullptr), QString()});
    for (int n = 1; n <= 12; ++n)
        items.append({Json(n), houseLabel(n) + Texts::pick(". ház", ". house")});
    return {"house", items, shownIndex(items, json::field(c, "house"), 0), 150, false};
}

ChooserSpec lordOfChooser(const Json& c)
{
    QList<Choice> items;
    for (int n = 1; n <= 12; ++n)
        items.append({Json(n), houseLabel(n) + Texts::pick(". ház ura", ". house lord")});
    return {"lordOf", items, shownIndex(items, json::field(c, "lordOf"), 0), 150, false};
}

ChooserSpec inHouseChooser(const Json& c)
{
    // Null is a real choice here and says that the house has no ruler; it is also what a missing
    // value shows.
    QList<Choice> items{{Json(nullptr), Texts::pick("Nincs ura", "No ruler")}};
    for (int n = 1; n <= 12; ++n)
        items.append({Json(n), Texts::pick(houseLabel(n) + QStringLiteral(". házban"),
                                           QStringLiteral("In the ") + houseLabel(n) + QStringLiteral(". house"))});
    return {"inHouse", items, shownIndex(items, json::field(c, "inHouse"), 0), 150, false};
}

ChooserSpec aspectChooser(const Json& c)
{
    QList<Choice> items{{Json(""), QString()}};
    items.append(codes(SearchCodes::aspects));
    // Both a missing and an unknown aspect are shown as the "W" entry. The other choosers fall
    // back to their first entry for an unknown value, so this one does its own search instead of
    // calling shownIndex.
    const int opposition = indexOfValue(items, Json("W"));
    const Json* v = json::field(c, "aspect");
    int shown = opposition;
    for (int i = 0; v && i < items.size(); ++i)
        if (items[i].value == *v)
            shown = i;
    return {"aspect", items, shown, 70, true};
}

ChooserSpec modeChooser(const Json& c)
{
    QList<Choice> items;
    for (const QString& mode : SearchTree::rangeModes())
        items.append({Json(toStd(mode)), SearchTree::rangeModeLabel(mode)});
    return {"mode", items, shownIndex(items, json::field(c, "mode"), 0), 130, false};
}

ChooserSpec degreeChooser(const Json& c, const char* key)
{
    QList<Choice> items;
    for (int n = 0; n < 30; ++n)
        items.append({Json(n), QString::number(n) + QStringLiteral("°")});
    const Json* v = json::field(c, key);
    int shown = 0;
    if (v && v->is_number()) {
        // The fraction is cut off and anything outside 0 to 29 is shown as 0: 12.7 gives 12, while
        // 30 and -1 give 0. The range is tested on the double, since converting a huge number to
        // int would be undefined. The stored value stays as it is until the user picks another.
        const double d = std::trunc(v->get<double>());
        if (d >= 0 && d < 30)
            shown = int(d);
    }
    return {key, items, shown, 70, false};
}

ChooserSpec patternChooser(const Json& c)
{
    QList<Choice> items;
    for (const QString& key : SearchTree::patternKeys())
        items.append({Json(toStd(key)), SearchTree::patternLabel(key)});
    return {"pattern", items, shownIndex(items, json::field(c, "pattern"), 0), 200, false};
}

bool rangeBetween(const Json& c)
{
    const Json* mode = json::field(c, "mode");
    // Only "gt" and "lt" have a single limit. A missing or unknown mode counts as a range with two
    // ends, so the choosers for the upper end are shown.
    return !mode || !(*mode == Json("gt") || *mode == Json("lt"));
}

} // namespace

// Works in two steps: the kind of condition decides the list of choosers, then place() turns each
// into a combo box. Showing a default for a missing value writes nothing; a key enters the
// condition only when the user picks an entry.
void SearchFiltersPage::conditionEditors(SearchNode* condition, FlowLayout* into)
{
    const Json& c = condition->condition();
    std::vector<ChooserSpec> specs;
    const QString kind = shownKind(c);
    auto add = [&](ChooserSpec s) { specs.push_back(std::move(s)); };
    if (kind == QLatin1String("planetInZodiac")) {
        add(planetChooser(c, "planet", true));
        add(signChooser(c, "zodiac"));
    } else if (kind == QLatin1String("planetInDecade")) {
        add(planetChooser(c, "planet", true));
        add(decanChooser(c));
    } else if (kind == QLatin1String("planetAspect")) {
        // "Any" is offered on one side only while the other side holds a planet.
        add(planetChooser(c, "planet1", holdsPlanet(c, "planet2")));
        add(planetChooser(c, "planet2", holdsPlanet(c, "planet1")));
        add(aspectChooser(c));
    } else if (kind == QLatin1String("planetRange")) {
        add(planetChooser(c, "planet", true));
    } else if (kind == QLatin1String("housePosition")) {
        add(houseChooser(c, true));
        add(signChooser(c, "zodiac"));
    } else if (kind == QLatin1String("houseInDecade")) {
        add(houseChooser(c, true));
        add(decanChooser(c));
    } else if (kind == QLatin1String("houseLordInHouse")) {
        add(lordOfChooser(c));
        add(inHouseChooser(c));
    } else if (kind == QLatin1String("houseRange")) {
        add(houseChooser(c, true));
    } else if (kind == QLatin1String("aspectPattern")) {
        add(patternChooser(c));
    } else if (kind == QLatin1String("tag")) {
        QList<Choice> items;
        for (const QString& tag : m_tags)
            items.append({Json(toStd(tag)), tag});
        const Json* own = json::field(c, "tag");
        // A tag that the condition holds but the database lacks is added as an entry of its own.
        // Without it the chooser would fall back to its first entry and show a tag that the filter
        // does not use.
        if (own && own->is_string() && !own->get<std::string>().empty() && !m_tags.contains(fromStd(own->get<std::string>())))
            items.append({*own, fromStd(own->get<std::string>())});
        // With no tags stored and none in the condition there is nothing to choose, so a note
        // takes the place of the chooser.
        if (items.isEmpty()) {
            auto* none = plainLabel(Texts::pick("Még nincsenek címkék.", "No tags yet."));
            none->setObjectName(QStringLiteral("noTags"));
            none->setStyleSheet(QStringLiteral("color: %1").arg(theme().hintColor.name(QColor::HexArgb)));
            into->addWidget(none);
        } else {
            add({"tag", items, shownIndex(items, own, 0), 200, false});
        }
    } else {
        // Reached for "planetInHouse" and, through shownKind, for unknown types. The house has no
        // "any" entry here.
        add(planetChooser(c, "planet", true));
        add(houseChooser(c, false));
    }

    const QFont glyphFont(Fonts::glyphFamily());
    auto place = [&](const ChooserSpec& spec) {
        auto* box = new QComboBox();
        box->setObjectName(QStringLiteral("chooser_%1").arg(QLatin1String(spec.key)));
        box->setFixedWidth(spec.width);
        if (spec.glyph) {
            QFont f = glyphFont;
            f.setPixelSize(18);
            box->setFont(f);
        }
        for (int i = 0; i < spec.items.size(); ++i) {
            box->addItem(spec.items[i].label);
            if (spec.glyph)
                box->setItemData(i, Qt::AlignCenter, Qt::TextAlignmentRole);
        }
        box->setCurrentIndex(spec.shown);
        // Key and entries are copied for the handler, because the specs are destroyed when this
        // method returns while the box lives on.
        const std::string key = spec.key;
        const QList<Choice> items = spec.items;
        // activated is sent only for a choice made by the user, so setting the index in code does
        // not write to the filter or start a rebuild.
        connect(box, &QComboBox::activated, this, [this, condition, key, items](int i) {
            if (i < 0 || i >= items.size())
                return;
            // operator[] creates the key if the condition did not have it yet. The rebuild that
            // follows also refreshes the choosers that depend on this value, such as the "any"
            // entry of the other planet.
            guarded(this, [&] { edit([&] { condition->condition()[key] = items[i].value; }); });
        });
        into->addWidget(box);
    };
    for (const ChooserSpec& spec : specs)
        place(spec);
    // Ranges get further boxes after the subject. Picking "gt" or "lt" as the mode makes the next
    // rebuild leave out the upper end; the handler writes only the mode and does not touch the
    // other keys.
    if (kind == QLatin1String("planetRange") || kind == QLatin1String("houseRange")) {
        place(modeChooser(c));
        place(signChooser(c, "fromZodiac"));
        place(degreeChooser(c, "fromDeg"));
        if (rangeBetween(c)) {
            into->addWidget(plainLabel(QStringLiteral("–")));
            place(signChooser(c, "toZodiac"));
            place(degreeChooser(c, "toDeg"));
        }
    }
}

// ---- dragging ----

void SearchFiltersPage::beginDrag(SearchNode* item, const QString& label, const QPoint& global, const QPoint& grabOffset)
{
    // Refuses a second drag while one is running, and an item that is no longer part of the tree.
    if (m_dragging || !item || !item->isWithin(m_tree.root()))
        return;
    // From here until it is cleared, rebuild() opens the zones and buildItems dims this item, so a
    // rebuild in between does not end the drag.
    m_dragging = item;
    m_grabOffset = grabOffset;
    if (QWidget* shown = itemWidget(item)) {
        auto* dim = new QGraphicsOpacityEffect(shown);
        dim->setOpacity(0.4);
        shown->setGraphicsEffect(dim);
    }
    // The picture that follows the pointer: a small raised card with the item's label.
    auto* ghost = new QLabel(window());
    // Being a child of the window, the ghost can leave the scroll area without being cut off at
    // its edge. For the same reason the page has to remove it itself.
    ghost->setObjectName(QStringLiteral("dragGhost"));
    ghost->setTextFormat(Qt::PlainText);
    ghost->setText(label);
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 8px 12px; }")
                             .arg(theme().cardColor.name(QColor::HexArgb),
                                  palette().color(QPalette::WindowText).name(QColor::HexArgb)));
    auto* shadow = new QGraphicsDropShadowEffect(ghost);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 90));
    ghost->setGraphicsEffect(shadow);
    ghost->adjustSize();
    ghost->show();
    ghost->raise();
    m_ghost = ghost;
    // The grab brings key presses to keyPressEvent of the page whichever widget has the focus.
    // finishDrag must release it, or the rest of the program would get no keys.
    grabKeyboard(); // Escape lets go of the item where it was
    showZones();
    // Places the ghost under the pointer and marks the zone there at once, without waiting for the
    // next mouse move.
    dragTo(global);
}

void SearchFiltersPage::keyPressEvent(QKeyEvent* event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        // Cleared before the rebuild, so that the new widgets come up undimmed and with closed
        // zones. When the mouse button is released later, endDrag finds no item and does nothing.
        m_dragging = nullptr;
        finishDrag();
        guarded(this, [this] { rebuild(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// Index i is the place before item i, as counted at the last rebuild. Gives null if the group has
// no such zone.
QWidget* SearchFiltersPage::dropZone(const SearchNode* group, int index) const
{
    for (const Zone& z : m_zones)
        if (z.group == group && z.index == index)
            return z.widget;
    return nullptr;
}

// There is no counterpart that closes the zones: the ways a drag can end all lead to a rebuild,
// and new zones start closed.
void SearchFiltersPage::showZones()
{
    for (const Zone& z : m_zones)
        if (z.widget)
            z.widget->setState(SearchDropZone::State::open);
}

// The result points into m_zones and is good only until the next rebuild empties it; null means
// that the point lies over no zone.
const SearchFiltersPage::Zone* SearchFiltersPage::zoneAt(const QPoint& global) const
{
    for (const Zone& z : m_zones) {
        // Zones without height are passed over; one that has just begun to open counts as soon as
        // it has some.
        if (!z.widget || !z.widget->isVisible() || z.widget->height() <= 0)
            continue;
        const QRect r(z.widget->mapToGlobal(QPoint(0, 0)), z.widget->size());
        if (r.contains(global))
            return &z;
    }
    return nullptr;
}

void SearchFiltersPage::dragTo(const QPoint& global)
{
    if (!m_dragging)
        return;
    // The pointer is converted to the coordinates of the ghost's parent, the window. Taking off
    // the grab offset then puts the ghost's corner where the handle's corner would be.
    if (m_ghost)
        m_ghost->move(m_ghost->parentWidget()->mapFromGlobal(global) - m_grabOffset);
    // Near the top or bottom edge the list scrolls, so every zone can be reached.
    const QPoint inView = m_scroll->viewport()->mapFromGlobal(global);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Each move within 24 pixels of an edge, or beyond it, scrolls by 12; the bar itself stops at
    // its ends. This comes before the search for the zone, because scrolling shifts the zones
    // under the pointer.
    if (inView.y() < 24)
        bar->setValue(bar->value() - 12);
    else if (inView.y() > m_scroll->viewport()->height() - 24)
        bar->setValue(bar->value() + 12);
    const Zone* over = zoneAt(global);
    for (const Zone& z : m_zones) {
        if (!z.widget)
            continue;
        // A zone under the pointer that the tree would refuse, as judged by canDrop, keeps its
        // plain outline, so the user sees that a release there moves nothing.
        const bool accepting = &z == over && m_tree.canDrop(m_dragging, z.group);
        z.widget->setState(accepting ? SearchDropZone::State::accepting : SearchDropZone::State::open);
    }
}

void SearchFiltersPage::endDrag(const QPoint& global)
{
    SearchNode* item = m_dragging;
    if (!item)
        return;
    // Looked up while the old zones still stand. Group and index are copied out of the record, as
    // the rebuild inside edit() empties m_zones.
    const Zone* over = zoneAt(global);
    SearchNode* group = over ? over->group : nullptr;
    const int index = over ? over->index : -1;
    // Cleared before edit(), whose rebuild would otherwise treat the drag as still running. The
    // item goes on in the local variable.
    m_dragging = nullptr;
    finishDrag();
    // Run even when the item was let go outside a zone, because the rebuild is what closes the
    // zones and removes the dimming.
    edit([&] {
        // The index was counted with the item still in its old place: taking the first of three
        // items to the gap before the third passes 2, though only two others remain.
        if (group && m_tree.canDrop(item, group))
            m_tree.move(item, group, index);
    });
}

// Clears away the ghost and the keyboard grab but leaves m_dragging to the caller, which has to
// reset it before rebuilding. Calling it with no drag running does no harm, as reset() and
// importJson() do.
void SearchFiltersPage::finishDrag()
{
    // Only the page's own grab is released, since another widget may hold the keyboard by now.
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    if (m_ghost)
        m_ghost->deleteLater();
    m_ghost = nullptr;
}

// ---- export and import ----

void SearchFiltersPage::showExportDialog()
{
    auto* dialog = new PageDialog(Texts::pick("Exportálás JSON-ba", "Export to JSON"));
    dialog->setObjectName(QStringLiteral("exportDialog"));
    // Taken once when the dialog opens, so the text shown and the text copied are the same.
    const QString text = m_tree.toIndentedJson();
    auto* view = new QPlainTextEdit();
    view->setObjectName(QStringLiteral("exportText"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setPlainText(text);
    view->setFixedWidth(500);
    view->setMinimumHeight(240);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    view->setFont(mono);
    dialog->setContent(view);
    // The button gets an empty action because its pointer is known only after addButton returns.
    // The real work is connected afterwards, as it also has to change the button's own label.
    QPushButton* copy = dialog->addButton(Texts::pick("Másolás a vágólapra", "Copy to clipboard"), [] {});
    connect(copy, &QPushButton::clicked, copy, [copy, text] {
        QApplication::clipboard()->setText(text);
        copy->setText(Texts::pick("Másolva ✓", "Copied ✓"));
    });
    dialog->addButton(Texts::pick("Bezárás", "Close"), QVariant());
    dialog->show(this);
}

// Lets the user paste or type JSON and hands it to importJson. The dialog closes only after a
// successful load; after a reported Error it stays open with the text still in the field, ready
// for correction.
void SearchFiltersPage::showImportDialog()
{
    auto* dialog = new PageDialog(Texts::pick("Importálás JSON-ból", "Import from JSON"));
    dialog->setObjectName(QStringLiteral("importDialog"));
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* field = new QPlainTextEdit(box);
    field->setObjectName(QStringLiteral("importText"));
    field->setFixedWidth(500);
    field->setPlaceholderText(Texts::pick("Illeszd be ide a JSON-t", "Paste JSON here"));
    // Tab moves on to the buttons instead of putting a tab character into the JSON.
    field->setTabChangesFocus(true);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    field->setFont(mono);
    const int line = QFontMetrics(mono).lineSpacing();
    // The field is between 6 and 12 lines high, with 12 pixels added. A line height of 16 gives
    // 108 and 204 pixels.
    field->setMinimumHeight(6 * line + 12);
    field->setMaximumHeight(12 * line + 12);
    auto* error = plainLabel(QString(), box);
    error->setObjectName(QStringLiteral("importError"));
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: %1").arg(theme().colorScheme.error.name(QColor::HexArgb)));
    // Hidden until a load fails, so it takes no room in the column before that.
    error->hide();
    auto* paste = new QPushButton(Icons::icon(Icon::paste, theme().primaryColor, 18),
                                  Texts::pick("Beillesztés a vágólapról", "Paste from clipboard"), box);
    paste->setObjectName(QStringLiteral("pasteButton"));
    setButtonKind(paste, DialogButtonKind::text);
    connect(paste, &QPushButton::clicked, field, [field] {
        const QString clip = QApplication::clipboard()->text();
        // A clipboard without text leaves the field as it is, so text already typed is not wiped
        // out.
        if (!clip.isEmpty())
            field->setPlainText(clip);
    });
    column->addWidget(field);
    column->addWidget(error);
    column->addWidget(paste, 0, Qt::AlignLeft);
    dialog->setContent(box);
    dialog->addButton(Texts::pick("Mégse", "Cancel"), QVariant());
    // The action may run after the page has gone, so it holds a QPointer and tests it first.
    QPointer<SearchFiltersPage> self(this);
    dialog->addButton(Texts::pick("Betöltés", "Load"), [self, dialog, field, error] {
        if (!self)
            return;
        try {
            self->importJson(field->toPlainText());
        } catch (const Error& e) {
            // The early return is what keeps the dialog open. Only Error is caught here; other
            // exceptions leave the action.
            error->setText(e.message());
            error->show();
            return;
        }
        // Reached only if importJson did not throw, so a result of true means that the tree was
        // replaced.
        dialog->closeWith(true);
    }, DialogButtonKind::raised);
    // The focus is set once the dialog is on screen, so the user can paste straight away.
    dialog->onShown = [field](QWidget*) { field->setFocus(); };
    dialog->show(this);
}

} // namespace orvelle
