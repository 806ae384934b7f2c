#pragma once
// The home screen's channel to the main page: frame requests, and which table and diagram
// the main page shows.
#include "core/json.h"
#include "storage/stream.h"

#include <QObject>
#include <QString>
#include <optional>

namespace orvelle {

class MainController : public QObject {
    Q_OBJECT
public:
    explicit MainController(QObject* parent = nullptr);
    ~MainController() override;

    // Asks the main page for a frame: {"id", "title", "payload": null}. Without an id it
    // asks it to close the frame.
    void showFrame(const std::optional<QString>& id = std::nullopt, const std::optional<QString>& title = std::nullopt);
    // The requests, delivered after the asking call; the main page listens once.
    Stream<Json>& showFrameListener() { return m_showFrameController; }

    int currentTableIndex() const { return m_currentTableIndex; }
    void setCurrentTableIndex(int index);
    int currentDiagramIndex() const { return m_currentDiagramIndex; }
    void setCurrentDiagramIndex(int index);
    QString currentTableTitle() const { return m_currentTableTitle; }
    void setCurrentTableTitle(const QString& title);

    // Closes the request stream; later requests go nowhere.
    void dispose();

signals:
    void changed();

private:
    int m_currentTableIndex = 0;
    int m_currentDiagramIndex = 0;
    QString m_currentTableTitle;
    Stream<Json> m_showFrameController;
    bool m_disposed = false;
};

} // namespace orvelle
