#pragma once
// The toolkit's folder dialog, as QFileDialog::getExistingDirectory shows it, made while the page
// that asks for it is idle. Made in the turn of the click it held the window beyond a frame: a
// new dialog builds and styles some forty widgets, and the first in a process also reads the
// toolkit's pictures and the file types.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <optional>

class QFileDialog;
class QWidget;

namespace orvelle {

class FolderDialog : public QObject {
public:
    // How many pieces the first dialog's reading takes (see prepareShared).
    static constexpr int kSharedPieces = 3;
    // Reads one piece of what the first folder dialog of the process reads, a piece a turn while
    // the window is idle.
    static void prepareShared(int piece);

    // The dialogs open over the page.
    explicit FolderDialog(QWidget* page);

    // Makes a dialog opening in `start` on a later turn, once the page has been still for a
    // while; nothing when one for `start` stands ready.
    void prepareSoon(const QString& start);
    // Asks for a folder under the title, opening in `start`: the one chosen, none when
    // cancelled. Takes the dialog made ahead, or makes one.
    std::optional<QString> choose(const QString& title, const QString& start);

private:
    QFileDialog* make(const QString& start);

    QPointer<QWidget> m_page;
    QPointer<QFileDialog> m_ready;
    QString m_start;
    QTimer m_soon;
};

} // namespace orvelle
