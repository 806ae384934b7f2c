/*
 * Builds ready-made toolbar items and small layouts for frame pages. The item makers pair an icon
 * with a tooltip in the language picked when they run, and hand the caller's action on. stepRow
 * fills the caller's button list in the order -5, -1, 1, 5, and stepButton relies on that order to
 * find a button again, so the two must change together.
 */
#include "ui/frames/frame_toolbar.h"

#include "core/text/texts.h"
#include "ui/widgets/overlays/guarded.h"
#include "ui/widgets/style/icons.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolButton>
#include <optional>

namespace orvelle::FrameToolbar {

FrameToolbarItem currentTime(std::function<void()> action)
{
    return FrameToolbarItem::button(Icons::icon(Icon::clock),
                                    Texts::pick(QStringLiteral("Beállítás a pontos időre"), QStringLiteral("Set current time")),
                                    std::move(action));
}

FrameToolbarItem currentDay(std::function<void()> action)
{
    return FrameToolbarItem::button(Icons::icon(Icon::clock),
                                    Texts::pick(QStringLiteral("Beállítás a mai napra"), QStringLiteral("Set current day")),
                                    std::move(action));
}

FrameToolbarItem place(std::function<void()> action)
{
    return FrameToolbarItem::button(Icons::icon(Icon::place),
                                    Texts::pick(QStringLiteral("Tartózkodási hely beállítása"), QStringLiteral("Set place")),
                                    std::move(action));
}

FrameToolbarItem open(std::function<void()> action)
{
    return FrameToolbarItem::button(Icons::icon(Icon::open), Texts::pick(QStringLiteral("Megnyitás"), QStringLiteral("Open")),
                                    std::move(action));
}

FrameToolbarItem exportFile(std::function<void()> action)
{
    return FrameToolbarItem::button(Icons::icon(Icon::exportFile),
                                    Texts::pick(QStringLiteral("Exportálás"), QStringLiteral("Export")), std::move(action));
}

QHBoxLayout* stepRow(QWidget* page, const QString& name, const std::function<QWidget*()>& makeCentre,
                     std::function<void(int)> step, QList<QToolButton*>& buttons)
{
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    // A step shows its icon, or its text when it has none. With the name "year" and n = -5 the
    // object name is "yearStep-5".
    auto addStep = [&](int n, const QString& text, std::optional<Icon> icon) {
        auto* b = new QToolButton(page);
        b->setObjectName(name + QStringLiteral("Step%1").arg(n));
        if (icon)
            b->setIcon(Icons::icon(*icon));
        else
            b->setText(text);
        b->setAutoRaise(true);
        // The page is the connection's context, so the connection ends with it; step and n are
        // copied because the lambda outlives this call.
        QObject::connect(b, &QToolButton::clicked, page, [page, step, n] { guarded(page, [&] { step(n); }); });
        // Appended, not replaced: the list must come in empty for stepButton's positions to hold.
        buttons << b;
        row->addWidget(b);
    };
    addStep(-5, QStringLiteral("«"), std::nullopt);
    addStep(-1, {}, Icon::previous);
    row->addWidget(makeCentre());
    addStep(1, {}, Icon::next);
    addStep(5, QStringLiteral("»"), std::nullopt);
    row->addStretch(1);
    return row;
}

QToolButton* stepButton(const QList<QToolButton*>& buttons, int n)
{
    // n = 1 is at index 2, the third button. An unknown n gives -1 and so null; value() also gives
    // null when the list is too short.
    static const QList<int> order{-5, -1, 1, 5};
    const int i = int(order.indexOf(n));
    return i >= 0 ? buttons.value(i) : nullptr;
}

QProgressBar* busyBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // A range of 0 to 0 makes Qt show a moving busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

} // namespace orvelle::FrameToolbar
