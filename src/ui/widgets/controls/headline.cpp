/*
 * Builds the headings and the titled card from plain frames, labels and box layouts. The card
 * makes its title through the h3 factory, puts a divider under it and then nests a second layout,
 * into which children go both at construction and later. That inner layout has to exist before the
 * first child is added. Theme colours are read once, while the card is built.
 */
#include "ui/widgets/controls/headline.h"

#include "wheel/themes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvelle {

Headline::Headline(const QString& text, HeadlineLevel level, std::optional<QColor> background,
                   std::optional<QMargins> padding, std::optional<QColor> color, QWidget* parent)
    : QFrame(parent)
{
    m_label = new QLabel(text, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(fontFor(level, font()));
    if (color) {
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, *color);
        m_label->setPalette(palette);
    }
    if (background) {
        // A child widget doesn't paint its Window colour by itself; without this the palette below
        // would have no visible effect.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, *background);
        setPalette(palette);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding.value_or(QMargins(0, 20, 0, 0)));
    row->addWidget(m_label);
    // The stretch takes the spare width, so the label stays at the start at its own width.
    row->addStretch();
}

Headline* Headline::h3(const QString& text, std::optional<QColor> color, std::optional<QColor> background,
                       std::optional<QMargins> padding, QWidget* parent)
{
    return new Headline(text, HeadlineLevel::h3, background, padding, color, parent);
}

QFont Headline::fontFor(HeadlineLevel level, const QFont& base)
{
    struct Style {
        double size;
        QFont::Weight weight;
    };
    static const Style styles[] = {
        {18, QFont::Normal}, // headline small
        {16.5, QFont::Normal}, // title large
        {12, QFont::Medium}, // title medium
        {10.5, QFont::Medium}, // title small
        {12, QFont::Normal}, // body large
        {10.5, QFont::Normal}, // body medium
    };
    // The level's value is the index, so the table must keep the order and length of
    // HeadlineLevel: h3 is 2 and gives 12 points, medium.
    const Style& style = styles[int(level)];
    QFont font = base;
    font.setPointSizeF(style.size);
    font.setWeight(style.weight);
    return font;
}

SettingsCard::SettingsCard(const QString& title, const QList<QWidget*>& children,
                           std::optional<QMargins> padding, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("settingsCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding.value_or(QMargins(8, 10, 8, 10)));
    layout->setSpacing(0);
    m_title = Headline::h3(title.toUpper(), ThemeData::current().primaryColor, std::nullopt,
                           QMargins(0, 10, 0, 0), this);
    layout->addWidget(m_title);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    m_children = new QVBoxLayout;
    m_children->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_children);
    for (QWidget* child : children)
        addChild(child);
}

void SettingsCard::addChild(QWidget* child)
{
    // A row that asks to expand (a switch row, a wrapping row) takes the card's width.
    const bool fills = child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    // An empty alignment lets the child fill the row, while AlignLeft holds it to its preferred
    // width. Expanding and MinimumExpanding carry the flag; Preferred doesn't, so such a child
    // stays left.
    m_children->addWidget(child, 0, fills ? Qt::Alignment() : Qt::AlignLeft);
}

} // namespace orvelle
