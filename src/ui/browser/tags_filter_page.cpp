#include "ui/browser/tags_filter_page.h"

#include "core/log.h"
#include "storage/suggestions.h"
#include "ui/widgets/flow_layout.h"
#include "wheel/themes.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

TagsFilterPage::TagsFilterPage(const QStringList& tags, QWidget* parent) : QWidget(parent), m_selected(tags)
{
    setObjectName(QStringLiteral("tagsFilterPage"));
    m_selected.removeDuplicates();
    m_allTags = fetchAllTags();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* flow = new FlowLayout(content, 5);
    flow->setContentsMargins(0, 0, 0, 0);
    const ThemeData& t = ThemeData::current();
    const QColor text = t.textColor.value_or(t.colorScheme.onSurface);
    const QString style = QStringLiteral(
        "QToolButton#tagChip { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; color: %2; }"
        "QToolButton#tagChip:checked { background: %3; border-color: %3; color: %4; }")
        .arg(t.dividerColor.name(QColor::HexArgb), text.name(), t.primaryColor.name(), t.colorScheme.onPrimary.name());
    for (const QString& tag : m_allTags) {
        auto* chip = new QToolButton(content);
        chip->setObjectName(QStringLiteral("tagChip"));
        chip->setCheckable(true);
        // A tag is plain text: an ampersand in it is no mnemonic.
        chip->setText(QString(tag).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        chip->setStyleSheet(style);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QToolButton::toggled, this, [this, tag](bool on) {
            if (on && !m_selected.contains(tag))
                m_selected.append(tag);
            else if (!on)
                m_selected.removeAll(tag);
        });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    scroll->setWidget(content);
    column->addWidget(scroll);
    sync();
}

void TagsFilterPage::reset()
{
    m_selected.clear();
    sync();
}

void TagsFilterPage::sync()
{
    for (int i = 0; i < int(m_chips.size()); ++i) {
        const QSignalBlocker block(m_chips[i]);
        m_chips[i]->setChecked(m_selected.contains(m_allTags[i]));
    }
}

} // namespace orvelle
