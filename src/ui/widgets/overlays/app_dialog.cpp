#include "ui/widgets/overlays/app_dialog.h"

#include "ui/widgets/style/animation.h"
#include "ui/widgets/overlays/backdrop_overlay.h"
#include "ui/widgets/overlays/band_fill.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/platform/window_picture.h"
#include "ui/widgets/style/theme_host.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsEffect>
#include <QStyle>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvelle {

namespace {

// The box's fade. Opening, the content is drawn at every frame, as it may still change (a
// spinner, a list arriving). Closing, it is final: it is drawn once into a picture, and the
// frames fade that picture, so a long list is not painted again at every frame.
class BoxFade : public QGraphicsEffect {
public:
    explicit BoxFade(QWidget* box) : QGraphicsEffect(box), m_box(box) {}

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity)
    {
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        update();
    }
    // The canvas, when it is transparent and of the box's size, takes the picture: its memory
    // is already the process's, so the box is drawn without first paging in a new image.
    void holdPicture(QImage canvas)
    {
        m_hold = true;
        m_picture = QPixmap();
        m_canvas = std::move(canvas);
    }

protected:
    void sourceChanged(ChangeFlags flags) override
    {
        if (flags & (SourceAttached | SourceDetached | SourceBoundingRectChanged))
            m_picture = QPixmap();
    }

    void draw(QPainter* painter) override
    {
        if (m_opacity <= 0)
            return;
        if (!m_hold) {
            if (m_opacity >= 1) {
                drawSource(painter);
                return;
            }
            painter->save();
            painter->setOpacity(painter->opacity() * m_opacity);
            drawSource(painter);
            painter->restore();
            return;
        }
        if (m_picture.isNull())
            takePicture(painter->device()->devicePixelRatio());
        painter->save();
        painter->setOpacity(painter->opacity() * m_opacity);
        drawInBands(*painter, m_offset, m_picture);
        painter->restore();
    }

private:
    void takePicture(qreal dpr)
    {
        QImage canvas = std::exchange(m_canvas, QImage());
        if (canvas.isNull() || canvas.size() != QSize(m_box->size()) * dpr) {
            m_picture = sourcePixmap(Qt::LogicalCoordinates, &m_offset, QGraphicsEffect::NoPad);
            return;
        }
        // As the source's own picture: the box alone, from its corner, over transparency.
        canvas.setDevicePixelRatio(dpr);
        m_box->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
        m_picture = QPixmap::fromImage(std::move(canvas), Qt::NoFormatConversion);
        m_offset = QPoint();
    }

    QWidget* m_box;
    double m_opacity = 1.0;
    bool m_hold = false;
    QImage m_canvas;
    QPixmap m_picture;
    QPoint m_offset;
};

} // namespace

AppDialog::AppDialog(QWidget* host, QWidget* content, AppDialogOptions options)
    : QDialog(host, Qt::Dialog | Qt::FramelessWindowHint), m_host(host), m_content(content),
      m_pieces(dynamic_cast<MadeInPieces*>(content)), m_options(std::move(options))
{
    setObjectName(QStringLiteral("appDialog"));
    setModal(true);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setSizeGripEnabled(false);

    // The window beneath stays sharp while its blur and the veil fade in over it.
    m_backdrop = new BackdropOverlay(this, BackdropOptions{m_options.barrierColor, m_options.blurSigma, true});
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("appDialogBox"));
    m_box->setProperty("boxed", m_options.boxBackground);
    m_box->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Content larger than the window scrolls inside the box rather than being cut by it.
    auto* scroll = new QScrollArea(m_box);
    scroll->setObjectName(QStringLiteral("appDialogScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Sized by layoutBox: the box's size, or the content's least size where that is larger. A
    // resizable widget would be given its height for width and take over the content's own
    // scrolling.
    scroll->setWidgetResizable(false);
    m_scroll = scroll;
    // Content made in pieces is parented here, so that its pieces are made in their final box,
    // and handed to the scroll area as it is shown: the area asks the whole content its least
    // size at once, which styles all of it, and that is the showing turn's work.
    if (m_pieces)
        content->setParent(scroll->viewport());
    else
        placeContent();
    content->installEventFilter(this);
    layout->addWidget(scroll);

    if (m_host) {
        m_host->installEventFilter(this);
        setWindowTitle(m_host->windowTitle());
    }
    followHost();
    takeSnapshot();
    if (ThemeHost* theme = ThemeHost::instance())
        connect(theme, &ThemeHost::changed, this, &AppDialog::retakeSnapshotAfterThemeChange);
    create();
    pageInWindowPicture(this);

    const int ms = animationMs(m_options.transition);
    if (ms > 0) {
        m_progress = 0.0;
        m_backdrop->setProgress(0.0);
        auto* effect = new BoxFade(m_box);
        effect->setOpacity(0.0);
        m_box->setGraphicsEffect(effect);
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(ms);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toDouble()); });
        connect(m_fade, &QVariantAnimation::finished, this, [this] {
            m_fade->deleteLater();
            m_fade = nullptr;
            setProgress(1.0);
            prepareClosingCanvas();
        });
    }
}

void AppDialog::showWhenMade()
{
    if (!m_pieces) {
        show();
        return;
    }
    // Queued behind the events the last piece posted (the styling of every widget it made), and
    // then a timer's turn, so that the window paints and takes input between two pieces.
    QMetaObject::invokeMethod(this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_closing)
                return;
            if (m_pieces->makeNextPiece()) {
                showWhenMade();
                return;
            }
            placeContent();
            show();
        });
    }, Qt::QueuedConnection);
}

void AppDialog::placeContent()
{
    if (m_scroll->widget() == m_content)
        return;
    // Content made in pieces is not asked its size as it goes in, which would style all of it on
    // that turn: the scroll area leaves a widget that was given a size as it is, and layoutBox
    // sizes it as it is shown.
    if (m_pieces)
        m_content->resize(m_content->size());
    m_scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);
}

AppDialog::~AppDialog()
{
    if (m_host)
        m_host->removeEventFilter(this);
}

AppDialog* AppDialog::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* d = qobject_cast<AppDialog*>(const_cast<QWidget*>(w)))
            return d;
    }
    return nullptr;
}

QWidget* AppDialog::rootWindow(const QWidget* widget)
{
    QWidget* w = widget ? widget->window() : nullptr;
    while (auto* dialog = qobject_cast<AppDialog*>(w)) {
        if (!dialog->m_host)
            break;
        w = dialog->m_host->window();
    }
    return w;
}

void AppDialog::closeEvent(QCloseEvent* event)
{
    // The dialog covers its window and has no frame of its own: a close the desktop sends it
    // is meant for the window, whose close asks about everything typed, this dialog's too.
    QWidget* root = rootWindow(this);
    if (event->spontaneous() && root && root != this) {
        event->ignore();
        QPointer<QWidget> target(root);
        QTimer::singleShot(0, this, [target] {
            if (target)
                target->close();
        });
        return;
    }
    QDialog::closeEvent(event);
}

QImage AppDialog::backdrop() const
{
    return m_backdrop->picture();
}

void AppDialog::takeSnapshot()
{
    if (m_host)
        m_backdrop->capture(m_host);
}

void AppDialog::followHost()
{
    if (!m_host)
        return;
    if (m_host->isWindow())
        setGeometry(m_host->geometry());
    else
        setGeometry(QRect(m_host->mapToGlobal(QPoint()), m_host->size()));
}

void AppDialog::showEvent(QShowEvent* event)
{
    placeContent();
    QDialog::showEvent(event);
    layoutBox();
    if (m_fade && m_fade->state() == QAbstractAnimation::Stopped && !m_closing)
        m_fade->start();
    // Focus goes into the content, so Escape and Enter reach the dialog at once: to the field
    // the content names as its focus proxy, else to its first control.
    QWidget* first = m_content->focusProxy();
    if (!first || !m_content->isAncestorOf(first))
        first = m_content->nextInFocusChain();
    if (first && m_content->isAncestorOf(first))
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus();
}

void AppDialog::setProgress(double t)
{
    m_progress = t;
    m_backdrop->setProgress(t);
    if (auto* effect = dynamic_cast<BoxFade*>(m_box->graphicsEffect())) {
        if (t >= 1.0 && !m_closing)
            m_box->setGraphicsEffect(nullptr);
        else
            effect->setOpacity(t);
    }
    update();
}

void AppDialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_box->geometry().contains(event->position().toPoint())) {
        event->accept();
        if (m_options.barrierDismissible)
            requestClose();
        return;
    }
    QDialog::mousePressEvent(event);
}

void AppDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A hidden dialog gets its size when something renders the window it belongs to; its box is
    // laid out as it is shown, which spares styling the whole content on that turn.
    if (isVisible())
        layoutBox();
}

void AppDialog::retakeSnapshotAfterThemeChange()
{
    if (!m_host || m_closing)
        return;
    // The host's pages rebuild for the new colours in a call posted during the same change; two
    // posted hops put the photograph after it, and the repaint makes the host's picture current.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_host)
                        return;
                    m_host->repaint();
                    takeSnapshot();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The content grew or shrank (a line of error shown): the box follows.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && isVisible())
        layoutBox();
    if (watched == m_host) {
        if (event->type() == QEvent::Resize) {
            followHost();
            // The window relays itself out for the new size before it is photographed again.
            QTimer::singleShot(0, this, [this] { takeSnapshot(); });
        } else if (event->type() == QEvent::Move) {
            followHost();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AppDialog::layoutBox()
{
    const QRect area = rect().marginsRemoved(m_options.padding);
    QSize bound = area.size().expandedTo(QSize(0, 0));
    if (m_options.maxSize)
        bound = bound.boundedTo(m_options.maxSize(size()));
    // The least size the content can take: its own minimum, and what its layout needs where that
    // is more (a dialog's floor of a few hundred pixels must not cut a wider form).
    const QSize least = m_content->minimumSizeHint().expandedTo(QSize(0, 0));
    const QSize minimum = m_content->minimumSize().expandedTo(least).boundedTo(m_content->maximumSize());
    const QSize hint = m_content->sizeHint().boundedTo(m_content->maximumSize()).expandedTo(minimum);
    const int bar = m_box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_box);
    // Content that asks to expand takes what the box allows, as the options' fill does.
    const bool widens = m_options.fillWidth || (m_content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
    int w = widens ? bound.width() : std::min(std::max(hint.width(), minimum.width()), bound.width());
    const bool sideways = minimum.width() > w;
    const int contentWidth = std::max(w, minimum.width());
    int h = 0;
    const bool expands = m_options.fillHeight || (m_content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
    if (expands) {
        h = bound.height();
    } else {
        const int forWidth = m_content->hasHeightForWidth() ? m_content->heightForWidth(contentWidth) : -1;
        const int wanted = std::max(forWidth > 0 ? forWidth : hint.height(), minimum.height()) + (sideways ? bar : 0);
        h = std::min(wanted, bound.height());
        // Scrolled up and down: room for the bar beside the content, where there is room.
        if (wanted > h && !widens)
            w = std::min(w + bar, bound.width());
    }
    w = std::max(w, 0);
    h = std::max(h, 0);
    m_box->setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    QSize content(std::max(w, minimum.width()), std::max(h, minimum.height()));
    // A bar for one direction takes its room from the other.
    if (content.width() > w)
        content.setHeight(std::max(h - bar, minimum.height()));
    if (content.height() > h)
        content.setWidth(std::max(w - bar, minimum.width()));
    m_content->resize(content);
    if (!m_fade && !m_closing)
        prepareClosingCanvas();
}

void AppDialog::prepareClosingCanvas()
{
    if (animationMs(m_options.transition) <= 0 || !isVisible())
        return;
    const QSize size = QSize(m_box->size()) * devicePixelRatio();
    if (size.isEmpty() || size == m_canvasSize)
        return;
    m_canvasSize = size;
    m_closingCanvas = QImage();
    // A new image of a large box is paged in as it is first written, which takes longer than a
    // frame: a pool thread writes it while the dialog stands open.
    QPointer<AppDialog> self(this);
    QThreadPool::globalInstance()->start([self, size] {
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QMetaObject::invokeMethod(qApp, [self, canvas = std::move(canvas)]() mutable {
            if (self && !self->m_closing && canvas.size() == self->m_canvasSize)
                self->m_closingCanvas = std::move(canvas);
        }, Qt::QueuedConnection);
    });
}

void AppDialog::reject()
{
    requestClose();
}

bool AppDialog::requestClose()
{
    if (m_closing)
        return false;
    if (m_closeGuard) {
        bool kept = false;
        if (!guarded(m_content, [&] { kept = m_closeGuard(); }) || kept)
            return false;
    }
    closeWith();
    return true;
}

void AppDialog::closeWith(const QVariant& value)
{
    if (m_closing)
        return;
    m_closing = true;
    m_value = value;
    emit closedWith(value);

    const int ms = animationMs(m_options.transition);
    if (ms <= 0 || !isVisible()) {
        finish();
        return;
    }
    if (m_fade)
        m_fade->stop();
    else
        m_fade = new QVariantAnimation(this);
    auto* effect = dynamic_cast<BoxFade*>(m_box->graphicsEffect());
    if (!effect) {
        effect = new BoxFade(m_box);
        effect->setOpacity(m_progress);
        m_box->setGraphicsEffect(effect);
    }
    effect->holdPicture(std::exchange(m_closingCanvas, QImage()));
    m_fade->disconnect(this);
    m_fade->setDuration(int(ms * m_progress));
    m_fade->setStartValue(m_progress);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toDouble()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] { finish(); });
    m_fade->start();
}

void AppDialog::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    QDialog::done(m_value.isValid() ? QDialog::Accepted : QDialog::Rejected);
    hide();
    // The keys go back to the window the dialog stood over, where its focus was left.
    if (m_host && m_host->isVisible())
        m_host->activateWindow();
    deleteLater();
}

AppDialog* showAppDialog(QWidget* context, const std::function<QWidget*()>& builder, DialogCallback onClosed,
                         AppDialogOptions options)
{
    QWidget* host = context ? context->window() : nullptr;
    QWidget* content = nullptr;
    if (!guarded(context, [&] { content = builder(); }) || !content)
        return nullptr;
    auto* dialog = new AppDialog(host, content, std::move(options));
    if (onClosed) {
        QPointer<QWidget> ctx(host);
        QObject::connect(dialog, &AppDialog::closedWith, dialog, [ctx, onClosed](const QVariant& value) {
            // Delivered after the closing call has returned, like every other answer.
            QTimer::singleShot(0, qApp, [ctx, onClosed, value] { guarded(ctx, [&] { onClosed(value); }); });
        });
    }
    dialog->showWhenMade();
    return dialog;
}

} // namespace orvelle
