#pragma once
// Builds the frame page for a frame id, holds it with its title, and relays the pages'
// messages to the frame panel. Each frame page registers its builder by id; an id with no
// page closes the frame.
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

namespace orvelle {

class AstrogramController;

// What a frame page is built with: the request's payload (a date for "transits" and
// "royal-transit"), the flag of "primary-correction" (false), the message callback, and the
// widget to build the page in: the panel that will show it, when it already stands (a page
// built outside the window is restyled widget by widget when it enters it).
struct FramePageContext {
    std::any payload;
    bool flag = false;
    FrameMessageCallback onMessage;
    QWidget* parent = nullptr;
};
using FramePageBuilder = std::function<FrameWidget*(const FramePageContext& context)>;

class FrameController : public QObject {
    Q_OBJECT
public:
    // The wheel state it resets on every show; none: the run's one controller.
    explicit FrameController(AstrogramController* wheel = nullptr, QObject* parent = nullptr);
    ~FrameController() override;

    // The frame ids in the order they are matched.
    static QStringList frameIds();
    static void registerPage(const QString& id, FramePageBuilder builder);
    static void unregisterPage(const QString& id);
    // Whether the id has a page; menus disable entries that would open none.
    static bool isAvailable(const QString& id);

    // Resets the wheel for a frame (radix, unless the decan wheel stays for a closing frame),
    // then builds the id's page, or none for a null or unknown id. A payload for "transits" or
    // "royal-transit" must be a ChartDateTime, an empty optional of it, or nothing: anything
    // else is an Error.
    void show(const std::optional<QString>& id, const std::any& payload = {});
    // Where the next pages are built (handed to the builders as the context's parent).
    void setPageParent(QWidget* parent) { m_pageParent = parent; }

    std::optional<QString> currentFrameId() const { return m_currentFrameId; }
    void setCurrentFrameId(const std::optional<QString>& id);
    std::optional<QString> title() const { return m_title; }
    void setTitle(const std::optional<QString>& title);
    FrameWidget* frame() const { return m_frame; }
    void setFrame(FrameWidget* frame);

    // The pages' messages, delivered after the sending call.
    Stream<std::any>& messages() { return m_messages; }
    void onMessage(const std::any& message) { m_messages.add(message); }

signals:
    void changed();

private:
    AstrogramController* m_wheel;
    std::optional<QString> m_currentFrameId;
    std::optional<QString> m_title;
    QPointer<FrameWidget> m_frame;
    QPointer<QWidget> m_pageParent;
    Stream<std::any> m_messages;
};

} // namespace orvelle
