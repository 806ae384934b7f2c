#pragma once
// The tag editor: the tags as removable chips above a field with tag suggestions. A chosen
// suggestion, Enter, or leaving the field with text in it adds a tag.
#include "ui/widgets/controls/autocomplete_field.h"

#include <QStringList>
#include <QWidget>

namespace orvelle {

class FlowLayout;

class ChipInput : public QWidget {
    Q_OBJECT
public:
    ChipInput(const QStringList& tags, SuggestionsFn suggestions, QWidget* parent = nullptr);

    const QStringList& chips() const { return m_chips; }
    AutocompleteField* field() const { return m_field; }
    // The chip widgets in order.
    QList<QWidget*> chipWidgets() const;

    // Trims the text; adds it unless it is empty or already a chip (letter case counts).
    void addChip(const QString& text);
    // Removes the first chip equal to the tag.
    void removeChip(const QString& tag);
    // Adds the text still in the field as addChip does, leaving the focus where it is. The form's
    // OK calls it: a click there acts before the field's queued leave would add the text.
    void commitText();

signals:
    void changed(const QStringList& chips);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool append(const QString& text);
    void rebuild();

    QStringList m_chips;
    QWidget* m_chipBox;
    FlowLayout* m_flow;
    AutocompleteField* m_field;
};

} // namespace orvelle
