#include "ui/browser/tags_filter_page.h"

#include "core/errors.h"
#include "core/log.h"
#include "storage/horoscope_manager.h"
#include "storage/horoscope_store.h"
#include "storage/suggestions.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QPointer>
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
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields inside; the area shows no focus
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(scroll);
    auto* flow = new FlowLayout(m_content, 5);
    flow->setContentsMargins(0, 0, 0, 0);
    fill();
    scroll->setWidget(m_content);
    column->addWidget(scroll);

    // The chips name the tags of the file they were read from.
    QPointer<TagsFilterPage> self(this);
    m_onDatabaseReplaced = HoroscopeManager::onDatabaseReplaced().listen([self](const bool&) {
        if (!self)
            return;
        try {
            self->m_allTags = fetchAllTags();
        } catch (const ChartDatabaseKeptAside&) {
            // Told by its notice; the new file's announcement reads the tags again.
            self->m_allTags.clear();
        } catch (const std::exception& e) {
            self->m_allTags.clear();
            const QString text = QString::fromUtf8(e.what());
            guarded(self, [&] { throw Error(text); });
        }
        self->fill();
    });
}

void TagsFilterPage::fill()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    auto* flow = m_content->layout();
    for (const QString& tag : m_allTags) {
        auto* chip = new QToolButton(m_content);
        chip->setObjectName(QStringLiteral("tagChip"));
        chip->setCheckable(true);
        // A tag is plain text: an ampersand in it is no mnemonic.
        chip->setText(QString(tag).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The theme's chip, filled in the primary colour while selected.
        chip->setProperty("role", QStringLiteral("chip"));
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
