/*
 * Stacks a title, the content, a note on disabled buttons and a button row in one column, and
 * passes a button's answer to whatever holds the widget. A click runs its action through guarded;
 * for an answer button that action is closeWith, which looks for an AppDialog first, then for a
 * listener of closeRequested, and otherwise just closes the widget. When show opens the dialog, it
 * hands this widget over and then runs onShown.
 */
#include "ui/widgets/overlays/abstract_dialog.h"

#include "ui/widgets/overlays/guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvelle {

void setButtonKind(QPushButton* button, DialogButtonKind kind)
{
    button->setProperty("variant", kind == DialogButtonKind::raised ? "raised" : "text");
    // A style sheet does not look again at a property that changes after polishing, so the button
    // is polished anew once the variant is set.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

AbstractDialog::AbstractDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("alertDialog"));
    setMinimumWidth(280);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 8);
    m_column->setSpacing(0);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->hide();
    m_column->addWidget(m_title);

    m_blockedNote = new QLabel(this);
    m_blockedNote->setObjectName(QStringLiteral("blockedReason"));
    m_blockedNote->setTextFormat(Qt::PlainText);
    m_blockedNote->setWordWrap(true);
    m_blockedNote->setContentsMargins(0, 12, 0, 0);
    m_blockedNote->hide();
    m_column->addWidget(m_blockedNote);

    m_actions = new QHBoxLayout();
    m_actions->setContentsMargins(0, 20, 0, 0);
    m_actions->setSpacing(8);
    // The stretch starts at index 0 of the row: leading buttons are inserted before it, the others
    // appended after it.
    m_actions->addStretch(1);
    m_column->addLayout(m_actions);
}

AbstractDialog::~AbstractDialog() = default;

void AbstractDialog::setTitle(const QString& title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    // The gap below the title is the label's own margin, so it goes away with the title.
    m_title->setContentsMargins(0, 0, 0, title.isEmpty() ? 0 : 16);
}

void AbstractDialog::setTitleWidget(QWidget* title)
{
    // Deleted later rather than at once, so a title can be replaced from within one of its own
    // event handlers.
    if (m_titleWidget)
        m_titleWidget->deleteLater();
    m_titleWidget = title;
    m_title->hide();
    if (title) {
        title->setContentsMargins(0, 0, 0, 16);
        // Index 1 is right after the text title, which stays in the layout hidden. A null title
        // leaves the dialog with neither.
        m_column->insertWidget(1, title);
    }
}

void AbstractDialog::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    // Looking up the note's index works with and without a title widget (2 or 1). The stretch of 1
    // gives spare height to the content.
    if (content)
        m_column->insertWidget(m_column->indexOf(m_blockedNote), content, 1);
}

namespace {

// A button of the dialog that runs the action, not yet placed in the action row.
QPushButton* newButton(QWidget* dialog, const QString& text, std::function<void()> action, DialogButtonKind kind)
{
    auto* b = new QPushButton(text, dialog);
    setButtonKind(b, kind);
    // With the dialog as the context object, the connection ends when the dialog is destroyed, so
    // the captured pointer is not used after that.
    QObject::connect(b, &QPushButton::clicked, dialog,
                     [dialog, action = std::move(action)] { guarded(dialog, [&] { action(); }); });
    return b;
}

} // namespace

QPushButton* AbstractDialog::addButton(const QString& text, const QVariant& value, DialogButtonKind kind)
{
    // An answer button: Enter does not press it, and it shows it is one to click.
    QPushButton* b = addButton(text, [this, value] { closeWith(value); }, kind);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* AbstractDialog::addButton(const QString& text, std::function<void()> action, DialogButtonKind kind)
{
    QPushButton* b = newButton(this, text, std::move(action), kind);
    m_actions->addWidget(b);
    m_buttons.append(b);
    return b;
}

QPushButton* AbstractDialog::addLeadingButton(const QString& text, std::function<void()> action, DialogButtonKind kind)
{
    QPushButton* b = newButton(this, text, std::move(action), kind);
    // Before the stretch that pushes the others to the end.
    m_actions->insertWidget(m_leading++, b);
    m_buttons.append(b);
    return b;
}

void AbstractDialog::setFrame(const QMargins& margins, const QMargins& actionMargins, int actionSpacing,
                              int spacing)
{
    m_column->setContentsMargins(margins);
    m_column->setSpacing(spacing);
    m_actions->setContentsMargins(actionMargins);
    m_actions->setSpacing(actionSpacing);
    // The line that says why a button is disabled stands in from the sides as the buttons do.
    m_blockedNote->setContentsMargins(actionMargins.left(), 12, actionMargins.right(), 0);
}

void AbstractDialog::setBlocked(QPushButton* button, const QString& reason)
{
    button->setEnabled(reason.isEmpty());
    // The button's earlier entry goes first, so a new reason replaces the old one instead of
    // adding to it.
    m_blocked.removeIf([button](const auto& entry) { return entry.first == button; });
    if (!reason.isEmpty())
        m_blocked.append({button, reason});
    QStringList lines;
    // Buttons blocked for the same reason share one line. If two have it and one is freed, the
    // line stays for the other.
    for (const auto& [blocked, why] : m_blocked)
        if (!lines.contains(why))
            lines << why;
    const QString text = lines.join(QLatin1Char('\n'));
    if (m_blockedNote->text() != text)
        m_blockedNote->setText(text);
    m_blockedNote->setVisible(!text.isEmpty());
}

QPushButton* AbstractDialog::button(const QString& text) const
{
    // Searches in the order of creation, leading buttons included; of two with the same text the
    // first is found.
    for (QPushButton* b : m_buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

AppDialogOptions AbstractDialog::dialogOptions() const
{
    AppDialogOptions o;
    o.blurSigma = 8;
    return o;
}

void AbstractDialog::closeWith(const QVariant& value)
{
    // Set before the close is passed on, so code that runs during it already sees isClosed as
    // true.
    m_closed = true;
    if (AppDialog* d = AppDialog::of(this))
        d->closeWith(value);
    else if (isSignalConnected(QMetaMethod::fromSignal(&AbstractDialog::closeRequested)))
        emit closeRequested(value);
    else
        close();
}

AppDialog* AbstractDialog::show(QWidget* context, DialogCallback onResult)
{
    AppDialog* dialog = showAppDialog(context, [this] { return static_cast<QWidget*>(this); }, std::move(onResult),
                                      dialogOptions());
    // Without a dialog from showAppDialog, onShown is skipped and the caller gets null.
    if (dialog && onShown) {
        QPointer<AppDialog> d(dialog);
        guarded(dialog, [&] { onShown(this); });
    }
    return dialog;
}

} // namespace orvelle
