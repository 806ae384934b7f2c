#include "ui/frames/frame_container.h"

#include "core/text/texts.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/overlays/band_fill.h"
#include "ui/widgets/controls/elided_label.h"
#include "ui/widgets/controls/menu_in_window.h"
#include "ui/widgets/overlays/guarded.h"
#include "wheel/themes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvelle {

namespace {

QToolButton* iconButton(QWidget* parent, Icon icon, const QString& tooltip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(Icons::icon(icon));
    b->setIconSize(QSize(18, 18));
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    return b;
}

// The card's styled background and border, drawn as the widget's own background would be but in
// bands, for the reason fillInBands gives (band_fill.h): each tall border edge is a span a row, and
// the card is repainted in every frame of the panel's slide. Qt's own painting of it is off, as it
// would draw it a second time.
class Card : public QFrame {
public:
    explicit Card(QWidget* parent) : QFrame(parent)
    {
        setAttribute(Qt::WA_StyledBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QStyleOption part;
            part.initFrom(this);
            // Each band is drawn as part of a card just taller than it, with the card's own ends
            // where they fall in or near the band and other ends well beyond it: the rows of the
            // band are the same as the whole card's, and the style's fills span a few rows more
            // than the band rather than the card's whole height.
            constexpr int kEnd = 32; // more than any corner radius the style gives the card
            const QRect area(0, event->rect().top(), width(), event->rect().height());
            eachBand(area, kBlendInPlaceRows, devicePixelRatioF(), [&](const QRect& band) {
                painter.setClipRegion(event->region() & band);
                const int from = std::max(0, band.top() - kEnd);
                const int to = std::min(height(), band.bottom() + 1 + kEnd);
                part.rect = QRect(0, from, width(), to - from);
                style()->drawPrimitive(QStyle::PE_Widget, &part, &painter, this);
            });
        }
        QFrame::paintEvent(event);
    }
};

void hideAndDeleteItems(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

FrameContainer::FrameContainer(const std::optional<QString>& frameId, bool isMaximized, std::function<void()> onClose,
                               std::function<void()> onMaximize, std::function<void()> onRestore,
                               FrameController* controller, QWidget* parent)
    : QWidget(parent), m_frameId(frameId), m_maximized(isMaximized), m_onClose(std::move(onClose)),
      m_onMaximize(std::move(onMaximize)), m_onRestore(std::move(onRestore))
{
    setObjectName(QStringLiteral("framePanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 10, 10);
    outer->setSpacing(0);

    m_card = new Card(this);
    m_card->setObjectName(QStringLiteral("frameContainer"));
    outer->addWidget(m_card);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(m_card);
    m_header->setObjectName(QStringLiteral("frameHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    auto* thirds = new QHBoxLayout(m_header);
    thirds->setContentsMargins(0, 0, 0, 0);
    thirds->setSpacing(0);

    m_left = new QWidget(m_header);
    m_left->setObjectName(QStringLiteral("frameToolbar"));
    m_left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_left->setMinimumHeight(40);
    m_toolbar = new QHBoxLayout(m_left);
    m_toolbar->setContentsMargins(4, 2, 0, 2);
    m_toolbar->setSpacing(0);
    m_left->installEventFilter(this);

    // The title stands over the middle third and takes what the side thirds leave free
    // (fitTitle); the thirds themselves stay equal, as the toolbar's inline or menu form is
    // decided by the left one's width.
    auto* middle = new QWidget(m_header);
    middle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title = new ElidedLabel(m_header);
    m_title->setObjectName(QStringLiteral("frameTitle"));
    m_title->setAlignment(Qt::AlignCenter);

    auto* right = new QWidget(m_header);
    right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* buttons = new QHBoxLayout(right);
    buttons->setContentsMargins(0, 2, 6, 2);
    buttons->setSpacing(2);
    buttons->addStretch(1);
    m_maximize = iconButton(right, Icon::maximize, QString());
    m_close = iconButton(right, Icon::close, QString());
    buttons->addWidget(m_maximize);
    buttons->addWidget(m_close);

    thirds->addWidget(m_left, 1);
    thirds->addWidget(middle, 1);
    thirds->addWidget(right, 1);
    m_right = right;
    m_header->installEventFilter(this);
    column->addWidget(m_header);

    m_body = new QWidget(m_card);
    m_body->setObjectName(QStringLiteral("frameBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body, 1);

    connect(m_maximize, &QToolButton::clicked, this, [this] {
        guarded(this, [&] {
            m_maximized = !m_maximized;
            updateMaximizeButton();
            if (m_maximized) {
                if (m_onMaximize)
                    m_onMaximize();
            } else if (m_onRestore) {
                m_onRestore();
            }
        });
    });
    connect(m_close, &QToolButton::clicked, this, [this] {
        guarded(this, [&] {
            if (m_onClose)
                m_onClose();
        });
    });

    setController(controller);
}

FrameContainer::~FrameContainer()
{
    // The page belongs to its controller; it leaves with the panel only when the panel goes.
    m_onMessage.cancel();
}

void FrameContainer::prepare()
{
    FrameContainer panel(std::nullopt, false, {}, {}, {}, nullptr);
    panel.ensurePolished();
    panel.sizeHint();
}

void FrameContainer::setController(FrameController* controller)
{
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller) {
        QPointer<FrameContainer> self(this);
        m_onMessage = m_controller->messages().listen([self](const std::any&) {
            if (self)
                guarded(self, [&] { self->rebuildHeader(); });
        });
        connect(m_controller, &FrameController::changed, this, [this] { guarded(this, [&] { rebuild(); }); });
    }
    rebuild();
}

void FrameContainer::reset(const std::optional<QString>& frameId, bool isMaximized)
{
    m_frameId = frameId;
    m_maximized = isMaximized;
    hideAndDeleteItems(m_toolbar);
    m_more = nullptr;
    m_toolbarInline.reset();
    m_toolbarCount = 0;
    m_headerBuilds = 0;
    setController(nullptr);
}

int FrameContainer::pageInset() const
{
    const QMargins outer = layout()->contentsMargins();
    const QMargins body = m_bodyLayout->contentsMargins();
    m_card->ensurePolished();
    return outer.left() + outer.right() + 2 * m_card->frameWidth() + body.left() + body.right();
}

void FrameContainer::setMaximized(bool maximized)
{
    m_maximized = maximized;
    updateMaximizeButton();
}

void FrameContainer::rebuild()
{
    rebuildBody();
    rebuildHeader();
}

void FrameContainer::updateMaximizeButton()
{
    m_maximize->setIcon(Icons::icon(m_maximized ? Icon::restore : Icon::maximize));
    m_maximize->setToolTip(m_maximized ? Texts::pick(QStringLiteral("Visszaállítás"), QStringLiteral("Restore"))
                                       : Texts::pick(QStringLiteral("Teljes méret"), QStringLiteral("Maximize")));
    m_close->setIcon(Icons::icon(Icon::close));
    m_close->setToolTip(Texts::pick(QStringLiteral("Bezárás"), QStringLiteral("Close")));
}

void FrameContainer::rebuildHeader()
{
    ++m_headerBuilds;
    const std::optional<QString> title = m_controller ? m_controller->title() : std::nullopt;
    m_title->setText(title.value_or(QString()).toUpper());
    m_title->update();
    updateMaximizeButton();
    m_toolbarInline.reset(); // ask the page again
    rebuildToolbar();
}

void FrameContainer::rebuildToolbar()
{
    buildToolbar();
    fitTitle(); // the title's room ends where the toolbar's controls do
}

void FrameContainer::buildToolbar()
{
    // Built when the panel shows, at the width its first layout gives: one built before would
    // be built again for the menu or inline row that width asks for.
    if (!m_left->isVisible()) {
        m_toolbarInline.reset();
        return;
    }
    const int width = m_left->width();
    // A resize (every step of the panel's animation) only matters where it flips the
    // inline/menu decision; the page is asked for its controls on a header rebuild.
    if (m_toolbarInline && toolbarFitsInline(width, m_toolbarCount) == *m_toolbarInline)
        return;
    FrameWidget* page = m_controller ? m_controller->frame() : nullptr;
    const QList<FrameToolbarItem> items = page ? page->buildToolbar() : QList<FrameToolbarItem>();
    m_toolbarCount = int(items.size());
    m_toolbarInline = toolbarFitsInline(width, m_toolbarCount);
    hideAndDeleteItems(m_toolbar);
    m_more = nullptr;
    if (items.isEmpty()) {
        m_toolbar->addStretch(1);
        return;
    }

    if (!*m_toolbarInline) {
        m_more = iconButton(m_left, Icon::moreActions,
                            Texts::pick(QStringLiteral("További műveletek"), QStringLiteral("More operations")));
        m_more->setObjectName(QStringLiteral("frameToolbarMore"));
        m_more->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(m_more);
        for (const FrameToolbarItem& item : items) {
            if (item.kind == FrameToolbarItem::Kind::widget && item.addToMenu) {
                item.addToMenu(menu);
                continue;
            }
            if (item.kind != FrameToolbarItem::Kind::iconButton) {
                menu->addSeparator();
                continue;
            }
            QAction* entry = menu->addAction(item.icon, item.tooltip);
            entry->setEnabled(bool(item.action));
            if (item.action)
                connect(entry, &QAction::triggered, this, [this, action = item.action] { guarded(this, action); });
        }
        keepMenuInWindow(menu);
        m_more->setMenu(menu);
        m_toolbar->addWidget(m_more);
        m_toolbar->addStretch(1);
        return;
    }

    for (const FrameToolbarItem& item : items) {
        switch (item.kind) {
        case FrameToolbarItem::Kind::iconButton: {
            auto* b = new QToolButton(m_left);
            b->setIcon(item.icon);
            b->setIconSize(QSize(18, 18));
            b->setToolTip(item.tooltip);
            b->setAutoRaise(true);
            b->setEnabled(bool(item.action));
            if (item.action)
                connect(b, &QToolButton::clicked, this, [this, action = item.action] { guarded(this, action); });
            m_toolbar->addWidget(b);
            break;
        }
        case FrameToolbarItem::Kind::spacer:
            m_toolbar->addSpacing(8);
            break;
        case FrameToolbarItem::Kind::divider: {
            auto* line = new QFrame(m_left);
            line->setProperty("role", "vdivider");
            line->setFixedHeight(20);
            m_toolbar->addWidget(line);
            break;
        }
        case FrameToolbarItem::Kind::widget:
            if (item.makeWidget)
                if (QWidget* w = item.makeWidget())
                    m_toolbar->addWidget(w);
            break;
        }
    }
    m_toolbar->addStretch(1);
}

void FrameContainer::rebuildBody()
{
    QWidget* page = m_controller ? m_controller->frame() : nullptr;
    if (page == m_shownPage)
        return;
    if (m_shownPage) {
        m_bodyLayout->removeWidget(m_shownPage);
        m_shownPage->hide();
    }
    m_shownPage = page;
    if (page) {
        page->setParent(m_body);
        m_bodyLayout->addWidget(page);
        page->setVisible(true);
    }
}

int FrameContainer::toolbarExtent() const
{
    // The layout leaves out the controls of a build in this turn, which are shown only later:
    // each item is measured on its own, once its style has sized it.
    m_left->ensurePolished();
    const QMargins margins = m_toolbar->contentsMargins();
    int extent = margins.left() + margins.right();
    int items = 0;
    for (int i = 0; i < m_toolbar->count(); ++i) {
        QLayoutItem* item = m_toolbar->itemAt(i);
        const int width = item->widget() ? item->widget()->sizeHint().width() : item->sizeHint().width();
        if (width > 0) {
            extent += width;
            ++items;
        }
    }
    return extent + std::max(0, items - 1) * std::max(0, m_toolbar->spacing());
}

void FrameContainer::fitTitle()
{
    // Run from the header's resize, before its layout has placed the thirds: their bounds are
    // worked out from the header's width, as the layout will share it.
    const int width = m_header->width();
    const int third = width / 3;
    const int gap = 8;
    const int toolbar = std::min(third, toolbarExtent());
    const int buttons = std::min(third, m_right->sizeHint().width());
    // Free for the title: between the toolbar's controls and the buttons, and never less than
    // the middle third.
    const int from = std::min(toolbar + gap, third);
    const int to = std::max(width - buttons - gap, width - third);
    m_title->ensurePolished();
    const QString text = m_title->text();
    const int full = m_title->font().pixelSize();
    const int margins = m_title->contentsMargins().left() + m_title->contentsMargins().right() + 2;
    // Centred over the header where it fits so; else shifted within the free span; at the font's
    // size first, then a few pixels smaller; cut only where even that does not fit.
    for (int pixels = full; pixels >= std::min(full, kSmallestTitlePixels); --pixels) {
        QFont font = m_title->font();
        if (pixels > 0)
            font.setPixelSize(pixels);
        const int need = QFontMetrics(font).horizontalAdvance(text) + margins;
        if (need > to - from)
            continue;
        const int left = std::clamp((width - need) / 2, from, to - need);
        m_title->setShownPixelSize(pixels == full ? std::nullopt : std::optional<int>(pixels));
        m_title->setGeometry(left, 0, need, m_header->height());
        return;
    }
    m_title->setShownPixelSize(std::nullopt);
    m_title->setGeometry(from, 0, to - from, m_header->height());
}

bool FrameContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_left && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        guarded(this, [&] { rebuildToolbar(); });
    if (watched == m_header && event->type() == QEvent::Resize)
        fitTitle();
    return QWidget::eventFilter(watched, event);
}

void FrameContainer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuildHeader();
    else if (event->type() == QEvent::PaletteChange)
        updateMaximizeButton(); // the icons take the theme's text colour
    QWidget::changeEvent(event);
}

} // namespace orvelle
