/*
 * Turns a frame id and a payload into a page: registered builders wait in a table shared by the
 * process, and show resets the wheel, runs the id's builder and hands the result to setFrame. The
 * controller holds one page at a time. Its changed signal makes the connected panel rebuild its
 * body and header, while page messages go through the stream and rebuild the header alone. The
 * title and current id are set separately; show touches neither.
 */
#include "ui/frames/frame_controller.h"

#include "core/time/chart_date_time.h"
#include "core/errors.h"
#include "core/log.h"
#include "wheel/astrogram_controller.h"

#include <QHash>

namespace orvelle {

namespace {

// A local static is built on first use, so registration works even from another file's static
// initialiser.
QHash<QString, FramePageBuilder>& pageBuilders()
{
    static QHash<QString, FramePageBuilder> pages;
    return pages;
}

// The pointer form of any_cast gives null on a mismatch instead of throwing. Types must match
// exactly: an optional passes filled or empty, a QDateTime does not.
bool isDatePayload(const std::any& payload)
{
    return !payload.has_value() || std::any_cast<ChartDateTime>(&payload) ||
           std::any_cast<std::optional<ChartDateTime>>(&payload) || std::any_cast<std::nullptr_t>(&payload);
}

} // namespace

FrameController::FrameController(AstrogramController* wheel, QObject* parent)
    : QObject(parent), m_wheel(wheel ? wheel : &AstrogramController::instance())
{
}

FrameController::~FrameController() = default;

QStringList FrameController::frameIds()
{
    return {QStringLiteral("royal-transit"),      QStringLiteral("mundane-correction"),
            QStringLiteral("revolutions"),        QStringLiteral("aspect-patterns"),
            QStringLiteral("primary-directions"), QStringLiteral("tertiary-directions"),
            QStringLiteral("glahn-directions"),   QStringLiteral("solar-ingress"),
            QStringLiteral("primary-correction"), QStringLiteral("synodic-lunations"),
            QStringLiteral("personars"),          QStringLiteral("transits"),
            QStringLiteral("notebook")};
}

void FrameController::registerPage(const QString& id, FramePageBuilder builder)
{
    pageBuilders().insert(id, std::move(builder));
}

void FrameController::unregisterPage(const QString& id)
{
    pageBuilders().remove(id);
}

bool FrameController::isAvailable(const QString& id)
{
    // An unregistered id yields an empty function, hence false.
    return bool(pageBuilders().value(id));
}

void FrameController::show(const std::optional<QString>& id, const std::any& payload)
{
    // Every frame starts from the whole natal wheel; only a closing frame keeps the decans.
    // Each build of the wheel is drawn again by the view, so the whole change goes in one.
    m_wheel->settings()->allowedPlanets.reset();
    if (m_wheel->type() == AstrogramType::decades && !id)
        m_wheel->setSynastryPaintMode(SynastryPaintMode::innerOuter);
    else
        m_wheel->reset(AstrogramType::radix, SynastryPaintMode::innerOuter, std::nullopt);

    FrameWidget* page = nullptr;
    // An id outside frameIds gets no page, even with a builder registered.
    if (id && frameIds().contains(*id)) {
        FramePageContext context;
        if (*id == QStringLiteral("royal-transit") || *id == QStringLiteral("transits")) {
            if (!isDatePayload(payload))
                throw Error(QStringLiteral("The payload of the frame ") + *id + QStringLiteral(" is not a date-time"));
            context.payload = payload;
        }
        context.flag = false;
        context.parent = m_pageParent;
        context.onMessage = [this](const std::any& m) { onMessage(m); };
        if (FramePageBuilder builder = pageBuilders().value(*id)) {
            page = builder(context);
            // A builder may return null; setFrame then closes the frame.
            if (page)
                page->setMessageCallback(context.onMessage);
        } else {
            qCInfo(lcUi).noquote() << QStringLiteral("No frame page for ") + *id + QStringLiteral(" yet");
        }
    }
    setFrame(page);
}

void FrameController::setCurrentFrameId(const std::optional<QString>& id)
{
    m_currentFrameId = id;
    emit changed();
}

void FrameController::setTitle(const std::optional<QString>& title)
{
    m_title = title;
    emit changed();
}

void FrameController::setFrame(FrameWidget* frame)
{
    // Deletion waits for the event loop, so the old page still exists while the panel swaps it out
    // on changed. Passing the current page again keeps it.
    if (m_frame && m_frame != frame)
        m_frame->deleteLater();
    m_frame = frame;
    emit changed();
}

} // namespace orvelle
