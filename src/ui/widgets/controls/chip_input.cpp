/*
 * Keeps a list of tags and draws it as a row of chips above a text field. A chosen suggestion,
 * Enter in the field and text left behind when the focus goes all end in append(), which trims,
 * refuses blanks and duplicates, and extends m_chips; removal goes through removeChip(). Both
 * change the list first, then rebuild the chips from it, then emit changed, so listeners find list
 * and widgets in step. Work started by a chip's click or by a focus change is put off to the next
 * event loop turn.
 */
#include "ui/widgets/controls/chip_input.h"

#include "core/text/texts.h"
#include "ui/widgets/controls/flow_layout.h"
#include "ui/widgets/controls/text_form_field_select_all.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

// The chip is returned without a parent; adding it to the flow layout gives it one.
QWidget* makeChip(const QString& tag, std::function<void()> onDelete)
{
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("chip"));
    // The theme's chip: its fill and stadium shape.
    chip->setProperty("role", QStringLiteral("chip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setMinimumHeight(32);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(4);
    auto* label = new QLabel(tag, chip);
    // Tags are typed by the user, so a tag such as "<b>x</b>" must show as written rather than as
    // markup.
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label);
    auto* remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("chipDelete"));
    remove->setText(QStringLiteral("✕"));
    remove->setAutoRaise(true);
    // Without focus of its own, a click here does not pull the focus out of the field, which would
    // turn half-typed text into a chip.
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setCursor(Qt::PointingHandCursor);
    QObject::connect(remove, &QToolButton::clicked, chip, [onDelete] { onDelete(); });
    row->addWidget(remove);
    return chip;
}

} // namespace

ChipInput::ChipInput(const QStringList& tags, SuggestionsFn suggestions, QWidget* parent)
    : QWidget(parent), m_chips(tags)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_chipBox = new QWidget(this);
    m_flow = new FlowLayout(m_chipBox, 8);
    layout->addWidget(m_chipBox);

    m_field = new AutocompleteField(std::move(suggestions), this);
    m_field->setMaxOptions(3);
    m_field->setElevation(4);
    m_field->setDecoration(QString());
    m_field->setHint(Tr{QStringLiteral("Írjon be egy címkét és nyomjon Entert."),
                        QStringLiteral("Type a tag and press Enter.")});
    layout->addWidget(m_field);

    connect(m_field, &AutocompleteField::selected, this, [this](const Json& option) { addChip(optionName(option)); });
    // Ahead of the field's own filter, which takes Enter for a highlighted suggestion.
    m_field->lineEdit()->installEventFilter(this);
    connect(m_field, &AutocompleteField::focusChanged, this, [this](bool focused) {
        // Leaving the field with text in it makes the typed text a chip, never a suggestion; the
        // focus stays where the click or key took it. Queued: the focus change is still under way.
        if (!focused && !m_field->text().isEmpty())
            QTimer::singleShot(0, this, [this] {
                // Both conditions are tested again because the focus may have come back, or
                // commitText() may have emptied the field, before this turn.
                if (!m_field->lineEdit()->hasFocus() && !m_field->text().isEmpty())
                    commitText();
            });
    });
    rebuild();
}

bool ChipInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter belongs to the suggestion list only while it is open with a row highlighted;
        // otherwise the key is consumed here, even if the text is blank or a duplicate.
        const bool suggestionChosen = m_field->optionsVisible() && m_field->highlighted() >= 0;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !suggestionChosen) {
            // Enter makes the typed text a tag, and does nothing else.
            addChip(m_field->text());
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<QWidget*> ChipInput::chipWidgets() const
{
    // Read from the layout, not from the box's children, which still include old chips awaiting
    // deletion.
    QList<QWidget*> widgets;
    for (int i = 0; i < m_flow->count(); ++i)
        widgets << m_flow->itemAt(i)->widget();
    return widgets;
}

bool ChipInput::append(const QString& text)
{
    const QString tag = text.trimmed();
    if (tag.isEmpty() || m_chips.contains(tag))
        return false;
    m_chips.append(tag);
    rebuild();
    // Emitted before the field is cleared, so a directly connected slot still sees the typed text
    // there. Refused text never gets this far and stays in the field.
    emit changed(m_chips);
    m_field->setText(QString());
    return true;
}

void ChipInput::addChip(const QString& text)
{
    if (append(text))
        m_field->lineEdit()->setFocus();
}

void ChipInput::commitText()
{
    append(m_field->text());
}

void ChipInput::removeChip(const QString& tag)
{
    // A second queued click for a tag already gone ends here, with no rebuild and no signal.
    if (!m_chips.removeOne(tag))
        return;
    rebuild();
    emit changed(m_chips);
}

void ChipInput::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The callback holds its own copy of the tag, since the list element may be gone when it runs.
    for (const QString& tag : m_chips)
        m_flow->addWidget(makeChip(tag, [this, tag] {
            // The chip goes away with the rebuild: act after its click has returned.
            QTimer::singleShot(0, this, [this, tag] { removeChip(tag); });
        }));
    m_chipBox->setVisible(!m_chips.isEmpty());
    m_chipBox->updateGeometry();
}

} // namespace orvelle
