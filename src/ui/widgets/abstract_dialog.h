#pragma once
// The base of the program's own small dialogs: an alert-style box (optional title, content,
// a row of buttons at the end) over the window blurred with sigma 8. Subclasses build their
// content and buttons; AbstractDialog::show opens them through showAppDialog.
#include "ui/widgets/app_dialog.h"

#include <QWidget>
#include <functional>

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

    // Closes the dialog holding this widget with the value.
    void closeWith(const QVariant& value);

    // The title label (hidden when there is no title), the content area and the buttons.
    QLabel* titleLabel() const { return m_title; }
    QList<QPushButton*> buttons() const { return m_buttons; }
    QPushButton* button(const QString& text) const;

protected:
    explicit AbstractDialog(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setTitleWidget(QWidget* title);
    // The content goes between the title and the buttons.
    void setContent(QWidget* content);
    // A button at the end of the action row that closes the dialog with the value.
    QPushButton* addButton(const QString& text, const QVariant& value, DialogButtonKind kind = DialogButtonKind::text);

    // How show opens the dialog; subclasses may widen or narrow it.
    virtual AppDialogOptions dialogOptions() const;

private:
    QLabel* m_title = nullptr;
    QWidget* m_titleWidget = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_actions = nullptr;
    QList<QPushButton*> m_buttons;
};

// Marks a push button as a text button or a raised one for the style sheet.
void setButtonKind(QPushButton* button, DialogButtonKind kind);

} // namespace orvelle
