/*
 * Queues frame requests as JSON on a stream and keeps the table and diagram positions and title,
 * announcing each set value through one shared signal, even when it equals the old one.
 */
#include "ui/frames/main_controller.h"

namespace orvelle {

MainController::MainController(QObject* parent) : QObject(parent) {}

MainController::~MainController() = default;

void MainController::showFrame(const std::optional<QString>& id, const std::optional<QString>& title)
{
    if (m_disposed)
        return;
    Json request = Json::object();
    request["id"] = id ? Json(toStd(*id)) : Json(nullptr);
    request["title"] = title ? Json(toStd(*title)) : Json(nullptr);
    request["payload"] = nullptr;
    m_showFrameController.add(std::move(request));
}

void MainController::setCurrentTableIndex(int index)
{
    m_currentTableIndex = index;
    emit changed();
}

void MainController::setCurrentDiagramIndex(int index)
{
    m_currentDiagramIndex = index;
    emit changed();
}

void MainController::setCurrentTableTitle(const QString& title)
{
    m_currentTableTitle = title;
    emit changed();
}

void MainController::dispose()
{
    m_disposed = true;
    // A fresh stream takes the old one's place, and the flag set above keeps showFrame from adding
    // to it.
    m_showFrameController = Stream<Json>();
    disconnect(this, &MainController::changed, nullptr, nullptr);
}

} // namespace orvelle
