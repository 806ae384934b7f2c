/*
 * Divides a widget between two panes and keeps the controller's ratio, the right pane's drawn
 * width (m_width2) and the panes' geometry in step. A new pane or ratio goes to the controller
 * first; targetWidth2() then turns the ratio into pixels, and layoutPanes() places the panes and
 * the divider from m_width2. While an animation runs, it supplies m_width2; during a drag the
 * ratio under the pointer does. The divider widget only turns mouse events into calls of the
 * view's gesture methods.
 */
#include "ui/widgets/controls/vertical_split_view.h"

#include "ui/widgets/style/animation.h"
#include "ui/widgets/overlays/guarded.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace orvelle {

namespace {

// The divider: a 16-pixel strip with a grip mark at its right edge.
class SplitDivider : public QWidget {
public:
    explicit SplitDivider(VerticalSplitView* view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("splitDivider"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor grip = palette().color(QPalette::PlaceholderText);
        grip.setAlpha(140);
        p.setPen(Qt::NoPen);
        p.setBrush(grip);
        // In a 16-pixel strip the mark spans x 11 to 14; at a height of 200 it spans y 84 to 116.
        const QRectF mark(width() - 5.0, height() / 2.0 - 16.0, 3.0, 32.0);
        p.drawRoundedRect(mark, 1.5, 1.5);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // Global positions are needed because the divider itself moves with the drag, which would
        // shift local ones.
        m_last = e->globalPosition().x();
        guarded(this, [&] { m_view->dragStart(); });
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_view->isDragging())
            return;
        const double x = e->globalPosition().x();
        const double dx = x - m_last;
        m_last = x;
        guarded(this, [&] { m_view->dragUpdate(dx); });
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        guarded(this, [&] { m_view->dragEnd(); });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Qt sends the second press of a double-click here and not to mousePressEvent(), so that
        // press starts no drag.
        if (e->button() == Qt::LeftButton)
            guarded(this, [&] { m_view->doubleClick(); });
    }

private:
    VerticalSplitView* m_view;
    double m_last = 0;
};

} // namespace

double VerticalSplitViewController::ratio() const
{
    // The panes are held by QPointer, so one deleted elsewhere counts as missing from then on.
    if (!m_left)
        return 0.0;
    if (!m_right)
        return 1.0;
    return m_ratio;
}

void VerticalSplitViewController::setRatio(double ratio)
{
    m_ratio = ratio;
    emit changed();
}

void VerticalSplitViewController::setLeft(QWidget* left)
{
    if (left && left == m_left)
        return;
    if (!m_left)
        m_ratio = kInitialRatio;
    m_left = left;
    emit changed();
}

void VerticalSplitViewController::setRight(QWidget* right)
{
    if (right == m_right)
        return;
    // Only going from no pane to a pane resets the ratio; swapping one right pane for another
    // keeps it.
    if (!m_right)
        m_ratio = kInitialRatio;
    m_right = right;
    emit changed();
}

void VerticalSplitViewController::setMaxWidth(double width)
{
    m_maxWidth = width;
    emit changed();
}

QEasingCurve VerticalSplitView::easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A Bézier easing curve has to end at (1, 1), hence the third point.
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

VerticalSplitView::VerticalSplitView(VerticalSplitViewController* controller, QWidget* left, QWidget* right,
                                     Options options, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_left(left), m_right(right), m_options(std::move(options))
{
    setObjectName(QStringLiteral("verticalSplitView"));
    m_divider = new SplitDivider(this);
    if (m_left)
        m_left->setParent(this);
    if (m_right)
        m_right->setParent(this);
    m_controller->setRatio(m_options.ratio);
    m_controller->setLeft(m_left);
    m_controller->setRight(m_right);
    updateMaxWidth();
    m_width2 = m_controller->width2();
    layoutPanes();
}

VerticalSplitView::~VerticalSplitView() = default;

bool VerticalSplitView::dividerShown() const
{
    return m_left && m_right;
}

double VerticalSplitView::targetWidth2() const
{
    const double width2 = m_controller->width2();
    // A width of 0 is passed on as it is, so a pane closed by a ratio of 1 is not forced open by
    // its least width. Otherwise, with a usable width of 784 and a ratio of 0.9, the 78.4 pixels
    // are raised to a least width of 200, while a least width of 900 is cut to 784.
    if (!m_right || width2 <= 0 || !m_leastWidth2)
        return width2;
    return std::min(m_controller->maxWidth(), std::max(width2, double(m_leastWidth2())));
}

void VerticalSplitView::updateMaxWidth()
{
    // Depends on which panes are set, so it has to run after a pane changes and before a width is
    // worked out. A view 800 wide has 784 usable pixels with both panes and 800 with one.
    m_controller->setMaxWidth(dividerShown() ? width() - kDividerWidth : width());
}

void VerticalSplitView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanes();
}

void VerticalSplitView::layoutPanes()
{
    const bool divider = dividerShown();
    m_controller->setLeft(m_left);
    updateMaxWidth();
    // A finished animation stays in m_animation until the next one replaces it, so the pointer
    // alone does not tell whether one is running.
    const bool animating = m_animation && m_animation->state() != QAbstractAnimation::Stopped;
    // Working the width out anew while an animation runs would jump straight to its end. At other
    // times this is what makes the panes follow a resize.
    if (m_dragging || !animating)
        m_width2 = targetWidth2();

    const double maxWidth = m_controller->maxWidth();
    const int h = height();
    // The left pane takes what the right one leaves: with 784 usable pixels and a ratio of 0.6,
    // m_width2 is 313.6, the left pane 470 wide, the divider at 470 and the right pane at 486 with
    // 314, together 800.
    const int leftWidth = int(std::lround(std::max(maxWidth - m_width2, 0.0)));
    if (m_left) {
        m_left->setGeometry(0, 0, leftWidth, h);
        m_left->show();
    }
    m_divider->setVisible(divider);
    if (divider) {
        m_divider->setGeometry(leftWidth, 0, kDividerWidth, h);
        // A pane parented after the divider was made is stacked above it, so the divider is
        // brought back to the top.
        m_divider->raise();
    }
    if (m_right) {
        m_right->setGeometry(leftWidth + (divider ? kDividerWidth : 0), 0,
                             int(std::lround(std::max(m_width2, 0.0))), h);
        m_right->show();
    }
}

void VerticalSplitView::setLeft(QWidget* left)
{
    if (left == m_left)
        return;
    if (m_left) {
        m_left->hide();
        m_left->deleteLater();
    }
    m_left = left;
    if (m_left)
        m_left->setParent(this);
    m_controller->setLeft(m_left);
    layoutPanes();
}

void VerticalSplitView::setRight(QWidget* right, bool keepReplaced)
{
    if (right == m_right)
        return;
    // Read before m_right is replaced; together with the new pane it tells opening, closing and
    // swapping apart further down.
    const bool had = m_right;
    if (m_right) {
        // The pane goes at once; only the left pane's widening is animated.
        m_right->hide();
        if (!keepReplaced)
            m_right->deleteLater();
    }
    m_right = right;
    // A pane built inside the split keeps its parent: setting it again on a widget never shown
    // restyles the whole pane. It shows once it has its place (below): shown first, it would
    // be laid out at its size hint before that.
    if (m_right && m_right->parentWidget() != this)
        m_right->setParent(this);
    // The controller has to know the pane before the target width is asked for: without a right
    // pane its ratio reads 1 and the width would be 0.
    m_controller->setRight(m_right);
    updateMaxWidth();
    if (!had && m_right) {
        m_width2 = 0;
        animateWidth2(0, targetWidth2());
    } else if (had && !m_right) {
        animateWidth2(m_width2, 0);
    } else {
        layoutPanes();
    }
}

void VerticalSplitView::setRatio(double ratio)
{
    // Compared with the ratio last asked for here, not with the controller's, so a parent that
    // repeats its value does not undo a drag or double-click. A request made during a drag is
    // dropped without being stored, so the same value can still take effect later.
    if (m_dragging || ratio == m_options.ratio)
        return;
    m_options.ratio = ratio;
    m_controller->setRatio(ratio);
    animateWidth2(m_width2, targetWidth2());
}

void VerticalSplitView::animateWidth2(double from, double to)
{
    if (m_animation) {
        // Stopping an animation early emits no finished(), so the end callback does not run for a
        // width change that is cut short.
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    const int ms = animationMs(m_options.duration);
    // Without animation the width jumps to its end, and the end callback still runs.
    if (!m_options.animate || ms <= 0) {
        m_width2 = to;
        layoutPanes();
        if (m_options.onAnimationEnd)
            guarded(this, m_options.onAnimationEnd);
        return;
    }
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(ms);
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->setEasingCurve(m_options.curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_dragging)
            return;
        m_width2 = v.toDouble();
        layoutPanes();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_options.onAnimationEnd)
            guarded(this, m_options.onAnimationEnd);
    });
    m_width2 = from;
    m_animation->start();
    // Has to follow start(): before it, layoutPanes() would see no running animation and set the
    // final width at once.
    layoutPanes();
}

void VerticalSplitView::dragStart()
{
    m_dragging = true;
    // A pane held at its least width moves with the first pixel dragged, not once the ratio
    // has come to it.
    const double maxWidth = m_controller->maxWidth();
    const double held = targetWidth2();
    // With 784 usable pixels and a pane held at 200, the ratio becomes 1 - 200 / 784, about 0.745,
    // whatever larger value it had.
    if (maxWidth > 0 && held != m_controller->width2())
        m_controller->setRatio(1.0 - held / maxWidth);
    if (m_animation)
        m_animation->stop();
}

void VerticalSplitView::dragUpdate(double dx)
{
    const double maxWidth = m_controller->maxWidth();
    double ratio = m_controller->ratio() + dx / maxWidth;
    // With a usable width of 0 the division gives NaN or an infinity; NaN counts as 1, and the
    // infinities fall to the nearer end.
    if (std::isnan(ratio) || ratio > 1.0)
        ratio = 1.0;
    else if (ratio < 0.0)
        ratio = 0.0;
    m_controller->setRatio(ratio);
    m_width2 = maxWidth * (1.0 - m_controller->ratio());
    // During a drag this works the width out again with the least width applied: the pane stops
    // shrinking there while the ratio goes on, and closes when the ratio reaches 1.
    layoutPanes();
}

void VerticalSplitView::dragEnd()
{
    m_dragging = false;
}

void VerticalSplitView::doubleClick()
{
    // From 650 pixels on, a view with one side closed goes back to 0.6; a narrower one flips to
    // the other side. Starting at 0.7, a wide view goes to 1, 0.6, 1, and a narrow one to 1, 0, 1.
    // The exact comparisons work because clamping and this method store exactly 0.0 and 1.0.
    const bool wide = width() >= kWideWidth;
    const double r = m_controller->ratio();
    double next;
    if (r == 1.0)
        next = wide ? VerticalSplitViewController::kInitialRatio : 0.0;
    else if (r == 0.0)
        next = wide ? VerticalSplitViewController::kInitialRatio : 1.0;
    else
        next = r >= VerticalSplitViewController::kInitialRatio ? 1.0 : 0.0;
    m_controller->setRatio(next);
    animateWidth2(m_width2, targetWidth2());
}

} // namespace orvelle
