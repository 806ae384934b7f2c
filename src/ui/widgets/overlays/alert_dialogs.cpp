/*
 * Wraps a text or a given widget in a scroll area that follows its size, puts it in a dialog with
 * OK, or with Cancel and OK, and shows it. The text form of alert only builds the labels and goes
 * on to the widget form. The buttons carry true or false, and asBool turns the dialog's result
 * into the bool the callback expects, counting an invalid result as false.
 */
#include "ui/widgets/overlays/alert_dialogs.h"

#include "core/text/texts.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace orvelle {

namespace {

// A vertical scroll area that asks for its content's whole height, so the dialog grows with
// the content until the window stops it, and scrolls from there.
class FitScrollArea : public QScrollArea {
public:
    // A maxWidth of 0 or less sets no maximum on the area; sizeHint then limits only the width it
    // asks for, to 560.
    FitScrollArea(QWidget* content, int maxWidth) : m_maxWidth(maxWidth)
    {
        setObjectName(QStringLiteral("dialogScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(content);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        if (maxWidth > 0)
            setMaximumWidth(maxWidth);
        // After setWidget, which turns the content's background filling on; cleared here, the
        // dialog's background shows through.
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
    }
    QSize sizeHint() const override
    {
        const int limit = m_maxWidth > 0 ? m_maxWidth : kNaturalMaxWidth;
        // The width is settled first because the height depends on it: a single line of 900 with
        // no maxWidth asks for 560 and the height of the wrapped text.
        const int w = std::min(preferredWidth(), limit);
        return {w, heightForWidth(w)};
    }
    // The small minimum lets the layout squeeze the area below its content's height, and that is
    // when it scrolls.
    QSize minimumSizeHint() const override { return {std::min(widget()->minimumSizeHint().width(), 200), 40}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const int forWidth = widget()->hasHeightForWidth() ? widget()->heightForWidth(w) : -1;
        // Content without a height for width yields -1 here, and its plain size hint is used.
        return forWidth > 0 ? forWidth : widget()->sizeHint().height();
    }

private:
    // A wrapping label asks for a narrow box of its own; a text wants its one-line width.
    int preferredWidth() const
    {
        if (auto* label = qobject_cast<QLabel*>(widget()); label && label->wordWrap()) {
            int widest = 0;
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            // The longest line decides: lines of 120 and 300 without margins ask for 304, the 4
            // being spare room.
            return widest + label->contentsMargins().left() + label->contentsMargins().right() + 4;
        }
        return widget()->sizeHint().width();
    }

    static constexpr int kNaturalMaxWidth = 560;
    int m_maxWidth;
};

QLabel* selectableLabel(const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Makes the protected addButton public, so the free functions below can fill the dialog.
class AlertDialog : public AbstractDialog {
public:
    AlertDialog(QWidget* title, QWidget* content, int maxWidth)
    {
        if (title)
            setTitleWidget(title);
        setContent(new FitScrollArea(content, maxWidth));
    }
    using AbstractDialog::addButton;
};

std::function<void(const QVariant&)> asBool(std::function<void(bool)> onResult)
{
    // An empty callback stays empty: wrapped, it would look callable and throw when called.
    if (!onResult)
        return {};
    return [onResult = std::move(onResult)](const QVariant& v) { onResult(v.isValid() && v.toBool()); };
}

} // namespace

QString okLabel()
{
    return QStringLiteral("OK");
}

QString cancelLabel()
{
    return Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel"));
}

AppDialog* alert(QWidget* context, QWidget* content, QWidget* title, std::function<void(bool)> onResult, int maxWidth)
{
    auto* dialog = new AlertDialog(title, content, maxWidth);
    dialog->setObjectName(QStringLiteral("alert"));
    // setDefault comes after addButton, which turns auto-default off for answer buttons.
    dialog->addButton(okLabel(), true)->setDefault(true);
    return dialog->show(context, asBool(std::move(onResult)));
}

AppDialog* alert(QWidget* context, const QString& text, const QString& title, std::function<void(bool)> onResult,
                 int maxWidth)
{
    return alert(context, selectableLabel(text, QStringLiteral("dialogText")),
                 title.isEmpty() ? nullptr : selectableLabel(title, QStringLiteral("dialogTitle")), std::move(onResult),
                 maxWidth);
}

AppDialog* confirm(QWidget* context, std::function<void(bool)> onResult, ConfirmOptions options)
{
    QWidget* content = options.content;
    // A given content widget wins over the text, which is then ignored.
    if (!content) {
        const QString text = !options.text.isEmpty() ? options.text : QStringLiteral("Valóban folytatni szeretné?");
        content = selectableLabel(text, QStringLiteral("dialogText"));
    }
    auto* dialog = new AlertDialog(options.title, content, 0);
    dialog->setObjectName(QStringLiteral("confirm"));
    dialog->addButton(cancelLabel(), false);
    dialog->addButton(okLabel(), true)->setDefault(true);
    return dialog->show(context, asBool(std::move(onResult)));
}

} // namespace orvelle
