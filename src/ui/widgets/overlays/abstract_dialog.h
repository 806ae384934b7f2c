#pragma once
// The base of every dialog of the program: an alert-style box (optional title, content, a row
// of buttons at the end) over the window blurred with sigma 8. Subclasses build their content
// and buttons; AbstractDialog::show opens them through showAppDialog, and a route may show one
// as a page instead.
#include "ui/widgets/overlays/app_dialog.h"

#include <QWidget>
#include <functional>
#include <utility>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace orvelle {

enum class DialogButtonKind { text, raised };

class AbstractDialog : public QWidget {
    Q_OBJECT
public:
    ~AbstractDialog() override;

    // Called with the dialog's own widget each time show opens it.
    std::function<void(QWidget* dialogContext)> onShown;

    // Opens this dialog over the context's window with a dismissible barrier; the dialog
    // takes ownership of this widget. The callback gets the value a button closed it with,
    // invalid for a click outside or Escape.
    AppDialog* show(QWidget* context, DialogCallback onResult = {});
    using QWidget::show;

    // Closes the dialog holding this widget with the value; shown as a page, asks the page's
    // holder through closeRequested, else closes the widget.
    void closeWith(const QVariant& value);
    // Whether closeWith has been called: the dialog is leaving, though it may live a while.
    bool isClosed() const { return m_closed; }

    // The title label (hidden when there is no title), the content area and the buttons.
    QLabel* titleLabel() const { return m_title; }
    QList<QPushButton*> buttons() const { return m_buttons; }
    QPushButton* button(const QString& text) const;
    // The line above the buttons that says why a button is disabled (hidden while none is).
    QLabel* blockedNote() const { return m_blockedNote; }

signals:
    // closeWith on a dialog no AppDialog holds (a route shows it as a page).
    void closeRequested(const QVariant& value);

protected:
    explicit AbstractDialog(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setTitleWidget(QWidget* title);
    // The content goes between the title and the buttons.
    void setContent(QWidget* content);
    // A button at the end of the action row that closes the dialog with the value.
    QPushButton* addButton(const QString& text, const QVariant& value, DialogButtonKind kind = DialogButtonKind::text);
    // A button at the end of the action row that runs the action (which closes the dialog when
    // it is done).
    QPushButton* addButton(const QString& text, std::function<void()> action,
                           DialogButtonKind kind = DialogButtonKind::text);
    // A button at the start of the action row, apart from the others (Delete beside Cancel and
    // OK), that runs the action.
    QPushButton* addLeadingButton(const QString& text, std::function<void()> action,
                                  DialogButtonKind kind = DialogButtonKind::text);
    // The margins around title, content and buttons, those of the button row, the gap between
    // its buttons and the gap between content and row (an alert's 24/24/24/8, 0/20/0/0, 8 and
    // 0 by default; -1: the style's).
    void setFrame(const QMargins& margins, const QMargins& actionMargins, int actionSpacing, int spacing);
    // Enables the button while the reason is empty; otherwise disables it and says the reason on
    // the line above the buttons: no button stands greyed without its why.
    void setBlocked(QPushButton* button, const QString& reason);

    // How show opens the dialog; subclasses may widen or narrow it.
    virtual AppDialogOptions dialogOptions() const;

private:
    QLabel* m_title = nullptr;
    QWidget* m_titleWidget = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_actions = nullptr;
    int m_leading = 0;
    bool m_closed = false;
    QList<QPushButton*> m_buttons;
    QLabel* m_blockedNote = nullptr;
    QList<std::pair<QPushButton*, QString>> m_blocked;
};

// Marks a push button as a text button or a raised one for the style sheet.
void setButtonKind(QPushButton* button, DialogButtonKind kind);

} // namespace orvelle
