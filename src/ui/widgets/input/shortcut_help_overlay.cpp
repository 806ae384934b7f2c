/*
 * Builds a grid of shortcuts inside a card, puts the card in a scroll area and fits that area to
 * the middle of the screen widget. Each shortcut takes three neighbouring grid cells, and cellText
 * and cellInverted read the same grid back by its raw coordinates. The overlay filters the events
 * of the screen, the scroll viewport and the card: a resize of the screen runs the placement
 * again, and a press ends in the dismissed signal.
 */
#include "ui/widgets/input/shortcut_help_overlay.h"

#include "ui/widgets/controls/elided_label.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvelle {

namespace {

constexpr int kOuterPadding = 16;
constexpr int kCardPadding = 18;
constexpr int kCardRadius = 18;
constexpr int kShadowBlur = 30;
constexpr int kColumnGap = 6;

} // namespace

ShortcutHelpOverlay::ShortcutHelpOverlay(QWidget* screen, const QList<KeyAction>& bindings, int columnCount,
                                         const KeyTextStyle& textStyle)
    : BackdropOverlay(screen, BackdropOptions{QColor(0, 0, 0, 31)}), m_screen(screen)
{
    setObjectName(QStringLiteral("shortcutHelpOverlay"));
    setFocusPolicy(Qt::NoFocus);
    capture();
    screen->installEventFilter(this);

    const ThemeData& theme = ThemeData::current();
    const QColor card = theme.cardColor;
    const QColor color = textStyle.color.value_or(QColor(Qt::white));
    // At least one column, since the count is a divisor below.
    const int columns = std::max(1, columnCount);
    const int count = int(bindings.size());
    // Rounds up: 7 shortcuts in 3 columns give (7 + 2) / 3 = 3 rows, and an empty list gives 0.
    m_rows = (count + columns - 1) / columns;

    m_card = new QFrame();
    m_card->setObjectName(QStringLiteral("shortcutCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the rule off the labels inside the card, and HexArgb
    // carries the colour's alpha along.
    m_card->setStyleSheet(QStringLiteral("#shortcutCard { background: %1; border-radius: %2px; }")
                              .arg(card.name(QColor::HexArgb))
                              .arg(kCardRadius));
    auto* shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 85));
    m_card->setGraphicsEffect(shadow);
    m_table = new QGridLayout(m_card);
    m_table->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_table->setHorizontalSpacing(kColumnGap);
    m_table->setVerticalSpacing(0);
    // pixelSize is -1 for a font sized in points; 12 then stands in, which makes the rows at least
    // 48 high.
    const int fontSize = textStyle.font.pixelSize() > 0 ? textStyle.font.pixelSize() : 12;

    for (int i = 0; i < count; ++i) {
        const KeyAction& action = bindings[i];
        const int row = i / columns;
        // Three grid columns per shortcut: with 3 columns, shortcut 4 lands in row 1 with its
        // modifiers in cell 3, key in 4 and description in 5.
        const int column = (i % columns) * 3;
        const QString mods = KeyboardWidget::modifiers(action);
        // Without modifiers the cell gets no widget, but the key keeps its own column, so the keys
        // stay aligned.
        if (!mods.isEmpty())
            m_table->addWidget(bubble(mods, color, card, textStyle.font, true), row, column,
                               Qt::AlignRight | Qt::AlignVCenter);
        m_table->addWidget(bubble(action.label(), color, card, textStyle.font, false), row, column + 1,
                           Qt::AlignLeft | Qt::AlignVCenter);
        auto* description = new ElidedLabel(action.description);
        description->setFont(textStyle.font);
        // As wide as its text while there is room; cut when the window is narrower.
        description->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QPalette palette = description->palette();
        palette.setColor(QPalette::WindowText, color);
        description->setPalette(palette);
        m_table->addWidget(description, row, column + 2);
    }
    for (int r = 0; r < m_rows; ++r)
        m_table->setRowMinimumHeight(r, fontSize + 36);
    // The last row's missing shortcuts leave their three cells empty.

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("shortcutScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The child selectors reach the viewport and the holder in it, so the backdrop shows through
    // around the card. The card lies one level deeper and keeps its own background.
    m_scroll->setStyleSheet(QStringLiteral("#shortcutScroll, #shortcutScroll > QWidget > QWidget { background: transparent; }"));
    auto* holder = new QWidget();
    auto* holderLayout = new QVBoxLayout(holder);
    // Room for the card's shadow.
    holderLayout->setContentsMargins(kShadowBlur / 2, kShadowBlur / 2, kShadowBlur / 2, kShadowBlur / 2);
    holderLayout->addWidget(m_card);
    m_scroll->setWidget(holder);
    // The holder follows the area's width, which is what lets the descriptions shrink in a narrow
    // window.
    m_scroll->setWidgetResizable(true);
    // Presses inside the scroll area go to its own widgets first, so the viewport and the card
    // need the filter too.
    m_scroll->viewport()->installEventFilter(this);
    m_card->installEventFilter(this);
    // Comes last because it reads the size hint of the finished content.
    place();
}

// An inverted cap is filled with the text colour and written in the card's colour; the border has
// the text colour in both kinds. The "inverted" property is what cellInverted reads back. Plain
// text keeps angle brackets in a label from being read as markup.
QLabel* ShortcutHelpOverlay::bubble(const QString& text, const QColor& color, const QColor& card, const QFont& font,
                                    bool invert)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setProperty("inverted", invert);
    const QColor fill = invert ? color : card;
    const QColor ink = invert ? card : color;
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; "
                                        "border-radius: 4px; padding: 2px 5px; }")
                             .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb), color.name(QColor::HexArgb)));
    return label;
}

void ShortcutHelpOverlay::place()
{
    setGeometry(m_screen->rect());
    // The inset is 16 + 18 - 15 = 19 on each side. The holder's shadow margin adds 15 more, so the
    // card itself stays at least 34 from the edge. An 800 x 600 screen leaves 762 x 562 for the
    // scroll area.
    const QRect available = rect().adjusted(kOuterPadding + kCardPadding - kShadowBlur / 2,
                                            kOuterPadding + kCardPadding - kShadowBlur / 2,
                                            -(kOuterPadding + kCardPadding - kShadowBlur / 2),
                                            -(kOuterPadding + kCardPadding - kShadowBlur / 2));
    const QSize wanted = m_scroll->widget()->sizeHint();
    const bool scrolls = wanted.height() > available.height();
    // When the content is too tall, the scroll bar's width is added so that it does not take room
    // from the table, as far as the available width allows.
    const int width = std::min(wanted.width() + (scrolls ? m_scroll->verticalScrollBar()->sizeHint().width() : 0),
                               available.width());
    const int height = std::min(wanted.height(), available.height());
    // A screen narrower or lower than 38 makes the available size negative, so it is clamped to 0.
    m_scroll->setGeometry(QRect(QPoint(0, 0), QSize(std::max(width, 0), std::max(height, 0)))
                              .translated(available.center() - QPoint(width / 2, height / 2)));
}

QString ShortcutHelpOverlay::cellText(int row, int column) const
{
    QLayoutItem* item = m_table->itemAtPosition(row, column);
    if (!item || !item->widget())
        return QString();
    if (auto* label = qobject_cast<QLabel*>(item->widget()))
        return label->text();
    return QString();
}

bool ShortcutHelpOverlay::cellInverted(int row, int column) const
{
    QLayoutItem* item = m_table->itemAtPosition(row, column);
    // An empty cell gives false, and so does a widget without the property, as its invalid value
    // converts to false.
    return item && item->widget() && item->widget()->property("inverted").toBool();
}

void ShortcutHelpOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit dismissed();
}

bool ShortcutHelpOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The screen is watched from the backdrop's construction on, before the table exists.
    if (!m_scroll)
        return BackdropOverlay::eventFilter(watched, event);
    if (watched == m_screen && event->type() == QEvent::Resize)
        place();
    // A click on the card or beside it closes the table as well.
    if ((watched == m_scroll->viewport() || watched == m_card) && event->type() == QEvent::MouseButtonPress) {
        emit dismissed();
        // The press is consumed here; passed on, it could climb to the overlay and emit dismissed
        // a second time.
        return true;
    }
    return BackdropOverlay::eventFilter(watched, event);
}

} // namespace orvelle
