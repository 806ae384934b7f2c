#pragma once
// The update notice: nothing while the update check runs or finds nothing; as soon as a newer
// version is available its download starts without a question; when the installer is ready a
// card at the bottom right offers "Később" and "Telepítés most". Its texts are Hungarian in
// both languages.
#include "ui/window/update_service.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace orvelle {

class UpdateNotification : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 350;
    static constexpr int kInset = 10; // from the window's right and bottom edges

    UpdateNotification(UpdateService* service, QWidget* parent);

    QPushButton* laterButton() const { return m_later; }
    QPushButton* installButton() const { return m_install; }
    // Puts the card at the parent's bottom right.
    void place();

private:
    void follow(UpdateStatus status);

    UpdateService* m_service;
    QLabel* m_current = nullptr;
    QLabel* m_latest = nullptr;
    QPushButton* m_later = nullptr;
    QPushButton* m_install = nullptr;
};

} // namespace orvelle
