/*
 * Shows the controller's current chart as a wheel, with buttons, a synastry switcher, a stepper
 * button and a sliding ribbon placed over or beside it. The setters and rebuild events end in
 * build(), which feeds the view first, then refreshes the controls, lays the page out and queues a
 * look at the ribbon. updateStepper and updateRibbonAnimation choose a target of 0 or 1 and
 * animate towards it; each animation step stores its value and calls layoutChildren, which alone
 * positions the children. Resizes of the page or its window skip build() and repeat only the
 * stepper, layout and ribbon steps.
 */
#include "ui/views/astrogram_page.h"

#include "calc/chart_clock.h"
#include "core/app.h"
#include "core/log.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "ui/views/pair_labels.h"
#include "ui/widgets/style/app_style.h"
#include "ui/widgets/style/icons.h"
#include "ui/widgets/style/root_rebuild.h"
#include "ui/widgets/overlays/toast.h"
#include "wheel/wheel_image_export.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <exception>

namespace orvelle {

namespace {

constexpr int buttonSize = 40;
constexpr int stepperHeight = 48;

// The 56 pixels kept free at the top are shared by the fit, the ribbon's top edge and stepperBand,
// so these three have to change together.
QMarginsF fitInsets()
{
    return QMarginsF(0, 56, 0, 0);
}

// Whether two optional charts are the same computation (copies share their point records).
bool sameCalculation(const std::optional<CalculationResult>& a, const std::optional<CalculationResult>& b)
{
    // Two missing results count as the same, so a page without a chart does not hand the view an
    // empty result at each build; one missing result counts as a change.
    if (!a || !b)
        return !a && !b;
    return a->ASC == b->ASC && a->julianDay == b->julianDay && a->planets == b->planets;
}

QToolButton* fixedIconButton(QWidget* parent, const QString& tooltip)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(buttonSize, buttonSize);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The controller must not be null, as it is used from the first connection on. Missing toggle
// flags are replaced by a set of the page's own. The year starts as the present one at the default
// location, until the host gives another.
AstrogramPage::AstrogramPage(SynastryToggleButtonsPtr synastryToggleButtons, AstrogramController* controller,
                             QWidget* parent, std::shared_ptr<ImageSaveTarget> imageTarget)
    : QWidget(parent),
      m_controller(controller),
      m_flags(synastryToggleButtons ? std::move(synastryToggleButtons)
                                    : std::make_shared<SynastryToggleButtons>(SynastryToggleButtons{false, true, false})),
      m_year(ChartClock::presentAt(App::settings().defaultLocation).year())
{
    // The ribbon lives inside this clip widget, which cuts off the part that has not slid in yet;
    // as a direct child of the page it would have no such edge at the top.
    m_ribbonClip = new QWidget(this);
    m_ribbonClip->hide();
    // Around the view's own handling of a change of the wheel state (connected before and
    // after it): a change the view answered with a new painter, or one that kept a painter
    // still built from the state as it is, leaves the drawing current.
    connect(m_controller, &AstrogramController::changed, this, [this] {
        // Slots run in the order they were connected, so this one sees the painter before the view
        // replaces it. The depth counter keeps the painter of the outermost change when one change
        // raises another inside it. The stored pointer serves only for comparison.
        if (m_changeDepth++ == 0)
            m_painterBefore = m_view ? m_view->painter().get() : nullptr;
        // The view builds a painter for a new type at once (a frame's reset): with the names
        // the new state gives, or the page's next build would find them changed and build again.
        if (m_view && m_controller->painter() != m_view->painter())
            setViewNames();
    });
    m_view = new Astrogram(m_controller, this, std::move(imageTarget));
    m_changeDepth = 0; // the view's own first build announced itself before this was connected
    // Only the end of the outermost change decides. The same painter as before, together with a
    // controller that reports its painter as not current, means the drawing lags behind the state,
    // and the next build() redraws it even when not forced.
    connect(m_controller, &AstrogramController::changed, this, [this] {
        if (--m_changeDepth == 0 && m_view->painter().get() == m_painterBefore && !m_controller->painterCurrent())
            m_wheelCurrent = false;
    });

    m_buttonRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tooltips stay empty here because retranslate() fills them at the end of the constructor.
    m_fit = fixedIconButton(m_buttonRow, QString());
    m_zoomOut = fixedIconButton(m_buttonRow, QString());
    m_zoomIn = fixedIconButton(m_buttonRow, QString());
    m_measure = fixedIconButton(m_buttonRow, QString());
    for (QToolButton* button : {m_fit, m_zoomOut, m_zoomIn, m_measure})
        row->addWidget(button);

    // The timer runs while the fit button is held down, for as long as the platform counts as
    // press and hold. Firing toggles the fixed fit while the button is still down.
    m_fitLongPress = new QTimer(this);
    m_fitLongPress->setSingleShot(true);
    m_fitLongPress->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(m_fitLongPress, &QTimer::timeout, this, [this] {
        m_fitLongPressed = true;
        toggleFixedFit();
    });
    m_fit->installEventFilter(this);
    connect(m_fit, &QToolButton::clicked, this, [this] {
        // Releasing the button after a long press still raises clicked; without this test the
        // release would run a plain fit on top of the toggle.
        if (m_fitLongPressed)
            return;
        m_controller->fitScreen(fitInsets());
    });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { zoomBy(0.75); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { zoomBy(1.25); });
    connect(m_measure, &QToolButton::clicked, this, [this] {
        m_controller->toggleAngleMeasurement();
        rebuild();
    });

    // Created after the view, which it takes as its backdrop source.
    m_switcher = new SynastrySwitcher(m_flags, m_controller, this);
    m_switcher->setBackdropSource(m_view);
    m_switcher->hide();

    m_stepper = new QToolButton(this);
    m_stepper->setObjectName(QStringLiteral("stepperButton"));
    // An extended floating action button: the theme's FAB fill and shape.
    m_stepper->setProperty("role", QStringLiteral("fab"));
    m_stepper->setAttribute(Qt::WA_StyledBackground);
    m_stepper->setIconSize(QSize(24, 24));
    m_stepper->setFocusPolicy(Qt::NoFocus);
    m_stepper->hide();
    // The callback is looked up at each click, so the host may set it after construction or leave
    // it empty.
    connect(m_stepper, &QToolButton::clicked, this, [this] {
        if (m_onStepper)
            m_onStepper();
    });

    m_saving = new QWidget(this);
    m_saving->setObjectName(QStringLiteral("savingNotice"));
    // The notice lies over the wheel, which would show through behind its text without a filled
    // background.
    m_saving->setAutoFillBackground(true);
    auto* savingColumn = new QVBoxLayout(m_saving);
    savingColumn->setContentsMargins(12, 8, 12, 8);
    savingColumn->setSpacing(6);
    m_savingText = new QLabel(m_saving);
    savingColumn->addWidget(m_savingText);
    auto* savingBar = new QProgressBar(m_saving);
    savingBar->setObjectName(QStringLiteral("savingProgress"));
    savingBar->setRange(0, 100);
    savingBar->setTextVisible(false);
    savingBar->setFixedHeight(4);
    savingColumn->addWidget(savingBar);
    m_saving->hide();
    connect(m_view->imageSaver(), &WheelImageSaver::progress, savingBar, &QProgressBar::setValue);
    connect(m_view->imageSaver(), &WheelImageSaver::started, this, [this, savingBar] {
        savingBar->setValue(0);
        // Shown before the layout below, since layoutChildren() places the notice only while it is
        // visible.
        m_saving->show();
        m_view->setCursor(Qt::BusyCursor);
        layoutChildren();
    });
    connect(m_view->imageSaver(), &WheelImageSaver::finished, this, &AstrogramPage::imageSaveFinished);

    m_ribbonAnimation = new QVariantAnimation(this);
    m_ribbonAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_ribbonAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_ribbonProgress = v.toDouble();
        layoutChildren();
    });
    connect(m_ribbonAnimation, &QVariantAnimation::finished, this, [this] {
        // Slid out: the ribbon leaves the layout and the wheel takes the whole width again.
        if (m_ribbonTarget == 0 && m_showRibbon) {
            // Cleared before the rebuild, because layoutChildren() deletes the ribbon once this
            // flag is false.
            m_showRibbon = false;
            rebuild();
        }
    });
    m_stepperAnimation = new QVariantAnimation(this);
    m_stepperAnimation->setEasingCurve(QEasingCurve::InOutCirc);
    connect(m_stepperAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_stepperScale = v.toDouble();
        layoutChildren();
    });

    // Both calls reach nearly every child created above, so they stay last. The texts come first
    // because the stepper's size is measured from its label.
    retranslate();
    rebuild();
}

void AstrogramPage::retranslate()
{
    m_fit->setToolTip(Texts::pick(QStringLiteral("Teljes kitöltés"), QStringLiteral("Fit")));
    m_zoomOut->setToolTip(Texts::pick(QStringLiteral("Kicsinyítés"), QStringLiteral("Zoom out")));
    m_zoomIn->setToolTip(Texts::pick(QStringLiteral("Nagyítás"), QStringLiteral("Zoom in")));
    m_measure->setToolTip(Texts::pick(QStringLiteral("Szögmérés"), QStringLiteral("Measure angle")));
    m_stepper->setText(Texts::pick(QStringLiteral("Léptető"), QStringLiteral("Stepper")));
    m_savingText->setText(Texts::pick(QStringLiteral("Kép mentése…"), QStringLiteral("Saving the image…")));
}

// Undoes what the start of a save did: the notice goes and the cursor returns, whether or not the
// file was written. On failure the second argument carries the error text shown in the toast.
void AstrogramPage::imageSaveFinished(bool written, const QString& pathOrError)
{
    m_saving->hide();
    m_view->unsetCursor();
    // A written image needs no word; a failed one must not pass for saved.
    if (!written)
        Toast::error(this, Texts::pick(QStringLiteral("A kép mentése nem sikerült: "),
                                       QStringLiteral("The image could not be saved: "))
                               + pathOrError);
}

void AstrogramPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The texts were taken in the language of the build; a switch takes them again.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The stepper's tooltip is set only by updateStepper(), and its width follows the new
        // label.
        updateStepper();
    } else if (event->type() == QEvent::PaletteChange) {
        // A theme switch: the icons were drawn in the old theme's colours.
        updateButtons();
        updateStepper();
    }
}

bool AstrogramPage::event(QEvent* event)
{
    if (event->type() == RootRebuildEvent::type()) {
        rebuild();
        return true;
    }
    return QWidget::event(event);
}

AstrogramPage::~AstrogramPage()
{
    // The guarded pointer is null when the window was destroyed first, so the filter is taken only
    // from a living window.
    if (m_window)
        m_window->removeEventFilter(this);
}

void AstrogramPage::setFrameId(const std::optional<QString>& frameId)
{
    m_frameId = frameId;
    rebuild();
}

void AstrogramPage::setYear(int year)
{
    m_year = year;
    rebuild();
}

void AstrogramPage::setStepperBannerShown(bool shown)
{
    m_stepperBannerShown = shown;
    rebuild();
}

// Sets all three values before a single build, where the separate setters would build the page
// three times.
void AstrogramPage::rebuildFor(const std::optional<QString>& frameId, int year, bool stepperBannerShown,
                               bool forceWheel)
{
    m_frameId = frameId;
    m_year = year;
    m_stepperBannerShown = stepperBannerShown;
    build(forceWheel);
}

void AstrogramPage::rebuild()
{
    build(true);
}

// Must run before the view builds its painter, which takes the names as they are then. The result
// tells a change only once: a second call with the same state returns false.
bool AstrogramPage::setViewNames()
{
    const PairLabels names = pairLabels(*m_controller, m_controller->currentChart());
    if (m_view->innerName == names.first && m_view->outerName == names.second)
        return false;
    m_view->innerName = names.first;
    m_view->outerName = names.second;
    return true;
}

void AstrogramPage::build(bool forceWheel)
{
    try {
        // Without a chart both casts give null and the result stays empty. A pair is represented
        // by its inner chart's result, so a change of the outer chart alone does not count as a
        // new result below.
        const HoroscopePtr chart = m_controller->currentChart();
        const auto radix = std::dynamic_pointer_cast<RadixHoroscope>(chart);
        const auto pair = std::dynamic_pointer_cast<SynastryHoroscope>(chart);

        std::optional<CalculationResult> result;
        if (radix)
            result = radix->result;
        else if (pair && pair->inner)
            result = pair->inner->result;
        // Called on its own line so that the names are in place for either branch; inside the
        // condition below it would be skipped whenever an earlier part had already decided.
        const bool sameNames = !setViewNames();
        // Every build draws the wheel afresh from the controller's state, as the frames change
        // its technique results without a new type; a new chart re-applies the type.
        if (!sameCalculation(result, m_view->result()))
            m_view->setResult(result);
        else if (forceWheel || !m_wheelCurrent || !sameNames)
            m_view->rebuild();
        // Set after the view's calls, so that a change raised during them cannot leave the flag
        // false for a wheel just drawn.
        m_wheelCurrent = true;
        m_view->setFixedFit(m_fixedFit);

        // Either sign is enough: the synastry type chosen in the controller, or a chart that is
        // itself a pair.
        const bool twoCharts = m_controller->type() == AstrogramType::synastry || pair;
        m_switcher->setVisible(twoCharts);
        if (twoCharts)
            m_switcher->refresh();

        if (m_ribbon) {
            m_ribbon->setYear(m_year);
            m_ribbon->refresh();
        }
        updateButtons();
        // Has to come before layoutChildren(), which reads the radix property, the target and the
        // scale set here.
        updateStepper();
        layoutChildren();
        // Queued rather than called, since the ribbon update may itself call rebuild() and would
        // then nest a build inside this one.
        scheduleRibbonUpdate();
    } catch (const std::exception& e) {
        // A failure ends the build at the step that threw; the steps after it are skipped and
        // their widgets keep their earlier state.
        qCInfo(lcUi).noquote() << QStringLiteral("Wheel page: ") + QString::fromUtf8(e.what());
    }
}

void AstrogramPage::updateButtons()
{
    const ThemeData& theme = ThemeData::current();
    const QColor normal = palette().color(QPalette::ButtonText);
    m_fit->setIcon(Icons::shadowed(m_fixedFit ? Icon::fitFilled : Icon::fitOutline, normal));
    m_zoomOut->setIcon(Icons::shadowed(Icon::zoomOut, normal));
    m_zoomIn->setIcon(Icons::shadowed(Icon::zoomIn, normal));
    const bool measuring = m_controller->isAngleMeasurementActive();
    m_measure->setIcon(Icons::icon(Icon::measure, measuring ? theme.colorScheme.primary : normal, 24));
    // With the fixed fit on there is nothing to zoom, so the row shrinks from four buttons of 40
    // pixels, 160 in all, to two, 80 in all.
    m_zoomOut->setVisible(!m_fixedFit);
    m_zoomIn->setVisible(!m_fixedFit);
    m_buttonRow->adjustSize();
}

void AstrogramPage::updateStepper()
{
    const bool radix = std::dynamic_pointer_cast<RadixHoroscope>(m_controller->currentChart()) != nullptr;
    const QWidget* top = window();
    // The label depends on the window's width, while the button's presence below depends on the
    // page's own. A page of 285 pixels in a window of 290 shows the button with its icon only.
    const bool withLabel = top && top->width() >= 300;
    m_stepper->setIcon(Icons::icon(Icon::stepper, AppStyle::onFabColor(ThemeData::current()), 24));
    m_stepper->setToolButtonStyle(withLabel ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // Style rules that test a property are applied again only on a new polish, which is done just
    // when the value flips. An unset property reads as false, so a button that starts with its
    // label needs none.
    if (m_stepper->property("iconOnly").toBool() != !withLabel) {
        m_stepper->setProperty("iconOnly", !withLabel);
        m_stepper->style()->unpolish(m_stepper);
        m_stepper->style()->polish(m_stepper);
    }
    m_stepper->setToolTip(withLabel ? QString() : Texts::pick(QStringLiteral("Léptető"), QStringLiteral("Stepper")));
    m_stepper->adjustSize();
    // Kept on the button for layoutChildren() and stepperBand(), which then need not cast the
    // chart again at each animation step.
    m_stepper->setProperty("radixChart", radix);

    const double target = radix && width() >= 280 && !m_stepperBannerShown ? 1 : 0;
    // Already at rest at this target: the scale is set exactly and no animation starts.
    if (target == m_stepperTarget && m_stepperAnimation->state() != QAbstractAnimation::Running) {
        m_stepperScale = target;
        return;
    }
    m_stepperTarget = target;
    m_stepperAnimation->stop();
    const auto duration = App::animationDuration(std::chrono::milliseconds(180));
    if (duration.count() <= 0) {
        // With animations off no step will lay the page out; build(), resizeEvent() and
        // eventFilter() do so right after this call.
        m_stepperScale = target;
        return;
    }
    m_stepperAnimation->setDuration(int(duration.count()));
    // Starts from the present scale, so a reversal does not jump: a button grown to 0.4 when the
    // banner opens shrinks from 0.4 to 0.
    m_stepperAnimation->setStartValue(m_stepperScale);
    m_stepperAnimation->setEndValue(target);
    m_stepperAnimation->start();
}

// Several requests may queue in one turn; once the first has set the target, the later ones find
// nothing to change and return.
void AstrogramPage::scheduleRibbonUpdate()
{
    // After the current frame, and only while the page exists.
    QTimer::singleShot(0, this, [this] { updateRibbonAnimation(); });
}

void AstrogramPage::updateRibbonAnimation()
{
    const QWidget* top = window();
    // An unset frame id compares unequal to the ribbon's, so no frame means no ribbon.
    const bool wanted = m_frameId == ribbonFrameId && top && top->width() >= ribbonWindowWidth;
    const double target = wanted ? 1 : 0;
    // The ribbon is created only when first wanted and is laid out at its present progress, 0 when
    // new, so it begins fully outside the clip's left edge.
    if (wanted && !m_showRibbon) {
        m_showRibbon = true;
        if (!m_ribbon) {
            m_ribbon = new PrimaryDirectionsRibbon(m_year, m_ribbonClip, m_controller->chartSource());
            m_ribbon->show();
        }
        m_ribbonClip->show();
        layoutChildren();
    }
    // Already there or on the way: restarting here would stretch the slide at every resize. A
    // ribbon still shown while resting at 0 is removed, as the end of the animation would do.
    if (target == m_ribbonTarget && (m_ribbonAnimation->state() == QAbstractAnimation::Running ||
                                     m_ribbonProgress == target)) {
        if (target == 0 && m_showRibbon && m_ribbonAnimation->state() != QAbstractAnimation::Running) {
            m_showRibbon = false;
            rebuild();
        }
        return;
    }
    // Set before the start, because the finished handler reads the target to tell a slide out from
    // a slide in.
    m_ribbonTarget = target;
    m_ribbonAnimation->stop();
    const auto duration = App::animationDuration(std::chrono::milliseconds(350));
    if (duration.count() <= 0) {
        m_ribbonProgress = target;
        // Without an animation the finished signal does not come, so the ribbon is taken down
        // here. rebuild() lays the page out itself, hence the early return.
        if (target == 0 && m_showRibbon) {
            m_showRibbon = false;
            rebuild();
            return;
        }
        layoutChildren();
        return;
    }
    m_ribbonAnimation->setDuration(int(duration.count()));
    m_ribbonAnimation->setStartValue(m_ribbonProgress);
    m_ribbonAnimation->setEndValue(target);
    m_ribbonAnimation->start();
}

void AstrogramPage::layoutChildren()
{
    // The one place where the ribbon is deleted; the pointer is cleared at once because build()
    // tests it before use.
    if (!m_showRibbon && m_ribbon) {
        delete m_ribbon;
        m_ribbon = nullptr;
        m_ribbonClip->hide();
    }
    // The full width is reserved as soon as the ribbon is shown, whatever its progress, so the
    // wheel is resized once and not at every step of the slide.
    const int ribbonWidth =
        m_showRibbon ? PrimaryDirectionsRibbon::canvasWidth + 2 * PrimaryDirectionsRibbon::sideMargin : 0;
    // Below the tab bar that floats over the page's top, as the wheel's fit is.
    const int top = int(fitInsets().top());
    m_ribbonClip->setGeometry(0, top, ribbonWidth, std::max(0, height() - top));
    // At progress 0.25 the ribbon's left edge lies three quarters of its width outside the clip,
    // so its rightmost quarter shows; at 1 it stands at 0.
    if (m_ribbon)
        m_ribbon->setGeometry(int(std::lround(-ribbonWidth * (1 - m_ribbonProgress))), 0, ribbonWidth,
                              m_ribbonClip->height());
    // The unscaled size, at least 48 by 48. The band is worked out from it and from the target,
    // not the animated scale, so the wheel's area holds still while the button grows.
    const QSize full = m_stepper->sizeHint().expandedTo(QSize(stepperHeight, stepperHeight));
    const int band = stepperBand(ribbonWidth, full);
    m_view->setGeometry(ribbonWidth, 0, std::max(0, width() - ribbonWidth), std::max(0, height() - band));

    m_buttonRow->adjustSize();
    m_buttonRow->move(10, height() - 10 - m_buttonRow->height());
    // Listed from the lowest to the topmost.
    QList<QWidget*> onTop{m_buttonRow};

    m_switcher->adjustSize();
    m_switcher->move(width() - 10 - m_switcher->width(), 70);
    onTop.append(m_switcher);

    if (m_saving->isVisible()) {
        m_saving->adjustSize();
        // Between the zoom buttons and the stepper, clear of the tab bar over the page's top.
        m_saving->move(ribbonWidth + (m_view->width() - m_saving->width()) / 2, height() - 10 - m_saving->height());
        onTop.append(m_saving);
    }

    const bool radix = m_stepper->property("radixChart").toBool();
    // A chart that is not a radix hides the button at once, without waiting for it to shrink.
    if (!radix || m_stepperScale <= 0) {
        m_stepper->hide();
    } else {
        // The button scales about a fixed centre. On a page of 800 by 600 a 48 by 48 button is
        // centred at (756, 556); at scale 0.5 it covers 24 by 24 from (744, 544).
        const QPointF centre(width() - 20 - full.width() / 2.0, height() - 20 - full.height() / 2.0);
        const QSizeF scaled = QSizeF(full) * m_stepperScale;
        m_stepper->setGeometry(QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled).toRect());
        m_stepper->show();
        onTop.append(m_stepper);
    }
    // Raised only when out of that order: a raise repaints the widget and the wheel beneath it
    // even when it changes nothing, at every step of an animation that lays the page out.
    const QObjectList& stack = children();
    // Qt keeps the children in stacking order with the topmost last, so the end of that list is
    // compared with the wanted one. Raising each in turn leaves the last on top.
    if (stack.size() < onTop.size() || !std::equal(onTop.cbegin(), onTop.cend(), stack.cend() - onTop.size()))
        for (QWidget* w : std::as_const(onTop))
            w->raise();
}

// Where the fitted wheel, star names included, would reach under the stepper button (a narrow
// page, where the wheel spans the width), the wheel's area ends above the button: no name lies
// under it. Elsewhere the button sits beside the wheel and the area is the whole page.
int AstrogramPage::stepperBand(int left, const QSize& button) const
{
    const AstrogramPainterPtr& painter = m_view->painter();
    if (!painter || m_stepperTarget <= 0 || !m_stepper->property("radixChart").toBool())
        return 0;
    // Worked in the wheel's bounding rectangle. On a page of 400 by 500 with a size of 500 by 500,
    // the scale is min(0.8, 0.888) = 0.8, giving a 400 by 400 rectangle.
    const QSizeF shown = painter->fittedSize();
    const QMarginsF insets = fitInsets();
    const double w = width() - left;
    const double h = height();
    if (shown.isEmpty() || w <= 0 || h <= 0)
        return 0;
    const double s = std::min((w - insets.left() - insets.right()) / shown.width(),
                              (h - insets.top() - insets.bottom()) / shown.height());
    // Half the difference of the insets shifts the centre: for a height of 500 it lies at 250 + 28
    // = 278, the middle of the space below the top 56 pixels.
    const QPointF centre(left + w / 2 + (insets.left() - insets.right()) / 2,
                         h / 2 + (insets.top() - insets.bottom()) / 2);
    const QRectF wheel(centre - QPointF(shown.width(), shown.height()) * (s / 2), shown * s);
    const QRectF place(width() - 20 - button.width(), height() - 20 - button.height(), button.width(), button.height());
    // In that example the wheel spans 78 to 478 vertically and a 48 by 48 button 432 to 480, so
    // they meet and the band is 48 + 20 + 8 = 76: the button, its margin below and a gap above.
    return wheel.intersects(place) ? button.height() + 20 + 8 : 0;
}

void AstrogramPage::toggleFixedFit()
{
    m_fixedFit = !m_fixedFit;
    // Hands the flag to the view and hides or shows the zoom buttons before the wheel is fitted
    // again.
    rebuild();
    if (!m_fixedFit)
        m_controller->fitScreen(fitInsets());
}

void AstrogramPage::zoomBy(double factor)
{
    // The steps multiply: from 1, zooming out gives 0.75 and zooming in after that gives 0.9375,
    // not 1.
    m_controller->currentScale *= factor;
    m_controller->scale(true, m_controller->currentScale);
}

void AstrogramPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateStepper();
    layoutChildren();
    scheduleRibbonUpdate();
}

void AstrogramPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The top-level window is looked up at each show, since the page may have been placed in
    // another one since the last.
    watchWindow();
    scheduleRibbonUpdate();
}

void AstrogramPage::watchWindow()
{
    QWidget* top = window();
    if (top == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    // A page that is its own window gets no filter; its resizeEvent() already does the same work.
    if (top && top != this)
        top->installEventFilter(this);
}

bool AstrogramPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fit) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Each press starts anew, or the mark of an earlier long press would swallow the next
            // plain click.
            m_fitLongPressed = false;
            m_fitLongPress->start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A release before the timer fires leaves an ordinary click, which fits the wheel
            // once.
            m_fitLongPress->stop();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_fitLongPress->stop();
            toggleFixedFit();
            // The button does not see the second press of a double click, so its release raises no
            // further click to fit the wheel again after the toggle.
            return true;
        }
    } else if (watched == m_window && event->type() == QEvent::Resize) {
        // The window's width decides the ribbon and the stepper's label.
        updateStepper();
        layoutChildren();
        scheduleRibbonUpdate();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvelle
