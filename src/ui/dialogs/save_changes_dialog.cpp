/*
 * Builds a three-way question whose buttons carry the answer as a QVariant. The constructor stacks
 * the question and, when names are given, a list of them in one column, then adds the buttons and
 * blocks Save if a reason against it was passed.
 */
#include "ui/dialogs/save_changes_dialog.h"

#include "core/text/texts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvelle {

namespace {

QLabel* namedLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Left to detect the format itself, QLabel would render a chart name that looks like markup as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

SaveChangesDialog::SaveChangesDialog(const QString& title, const QString& question, const QStringList& names,
                                     const QString& cannotSave, QWidget* parent)
    : AbstractDialog(parent)
{
    setObjectName(QStringLiteral("saveChangesDialog"));
    setTitle(title);
    auto* box = new QWidget();
    box->setMaximumWidth(600);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(namedLabel(question, QStringLiteral("dialogText"), box));
    if (!names.isEmpty()) {
        // Chart names are the user's text: shown as they are, one a line.
        const QString heading = Texts::pick(QStringLiteral("Nem mentett változások:"), QStringLiteral("Unsaved changes:"));
        // Two names "A" and "B" make one label of three lines: the heading, A, B.
        layout->addWidget(namedLabel(heading + QLatin1Char('\n') + names.join(QLatin1Char('\n')),
                                QStringLiteral("changedNames"), box));
    }
    setContent(box);
    // Whoever reads the answer must test isValid() before toBool(): an empty QVariant converts to
    // false as well, which would turn Cancel into Discard.
    m_cancel = addButton(Texts::pick(QStringLiteral("Mégse"), QStringLiteral("Cancel")), QVariant());
    m_discard = addButton(Texts::pick(QStringLiteral("Elvetés"), QStringLiteral("Discard")), false);
    m_save = addButton(Texts::pick(QStringLiteral("Mentés"), QStringLiteral("Save")), true, DialogButtonKind::raised);
    // An empty reason leaves Save enabled and without a tooltip.
    setBlocked(m_save, cannotSave);
    m_save->setToolTip(cannotSave);
}

} // namespace orvelle
