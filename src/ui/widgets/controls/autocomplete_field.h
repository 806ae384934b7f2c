#pragma once
// A one-line text field that offers suggestions under it once the user has typed. Options are
// maps whose "name" is their text; the host's suggestion function answers each typed text,
// possibly later. A text the host writes opens nothing. The list takes room under the field
// rather than lying over what follows it, so a click meant for the next control reaches it and
// never takes a suggestion; only Enter or a click on a row takes one.
#include "core/json.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QMargins>
#include <QPointer>
#include <functional>

class QAbstractItemDelegate;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QScrollArea;
class QVariantAnimation;

namespace orvelle {

class TextFormFieldSelectAll;

using Options = QList<Json>;
using OptionsReply = std::function<void(const Options&)>;
// Answers a typed text by calling the reply, at once or later; never for a failed search.
using SuggestionsFn = std::function<void(const QString& text, OptionsReply reply)>;

// An option's "name" as text ("" when it has none).
QString optionName(const Json& option);

class AutocompleteField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;

    explicit AutocompleteField(SuggestionsFn suggestions, QWidget* parent = nullptr);
    ~AutocompleteField() override;

    // The host's look: a label above and controls at the field's end; replaces the default
    // look (hint, prefix icon, clear button, round border).
    void setDecoration(const QString& label, QWidget* trailing = nullptr);
    void setHint(const QString& hint);
    void setPrefixIcon(const QIcon& icon);

    // The text a choice writes into the field; default the option's "name".
    void setDisplayString(std::function<QString(const Json&)> displayString);
    // The row shown for an option; default its "name" on one line, cut with an ellipsis.
    void setItemBuilder(std::function<QWidget*(const Json&)> itemBuilder);
    // Rows painted by the delegate (kept by the field) rather than made as widgets, each item
    // given what it shows by fill: a list that changes at every keystroke shows its answer
    // within a frame, where making its rows' widgets took longer.
    void setItemPainter(QAbstractItemDelegate* delegate, std::function<void(QListWidgetItem*, const Json&)> fill);
    // Options that cannot be chosen (shown, never highlighted or taken); default all can.
    void setSelectable(std::function<bool(const Json&)> selectable);
    void setMaxOptions(int maxOptions) { m_maxOptions = maxOptions; }
    void setOptionsPadding(const QMargins& padding) { m_optionsPadding = padding; }
    void setOptionsColor(const QColor& color) { m_optionsColor = color; }
    void setElevation(int elevation) { m_elevation = elevation; }

    TextFormFieldSelectAll* lineEdit() const { return m_field; }
    QString text() const;
    // Writes the text as the host: no options open.
    void setText(const QString& text);

    bool isTyped() const { return m_typed; }
    bool optionsVisible() const;
    const Options& options() const { return m_options; }
    // The highlighted option's index, -1 for none.
    int highlighted() const { return m_highlighted; }
    // The panel under the field, in the field's own layout (null before it was first needed).
    QFrame* optionsPanel() const { return m_panel; }
    QListWidget* optionsList() const { return m_list; }

    // Asks again for the text the field holds (the source of suggestions changed); opens
    // options only for a text the user typed.
    void requery();

    // Closes the options' list, as Escape does.
    void hideOptions() { hidePanel(); }

    // Takes the option as a click on its row does.
    void choose(int index);

    // What Enter does while no list is open: the host's answer, true when it took the key; by
    // default, and when it answers false, Enter ends the edit and the field lets the focus go.
    void setOnEnter(std::function<bool()> onEnter) { m_onEnter = std::move(onEnter); }

signals:
    void selected(const Json& option);
    // Every edit by the user.
    void changed(const QString& text);
    void focusChanged(bool hasFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask(const QString& text);
    void show(const Options& options);
    void hidePanel();
    void addClearButton();
    void ensurePanel();
    // Makes the row widgets of the options from `first` on, a panel's worth; made rows stay.
    void buildRows(int first);
    void buildRowsInView();
    void sizePanel();
    // The scroll area the field stands in, or null.
    QScrollArea* form() const;
    // Scrolls a form around the field so that the opened list shows, the field kept in view.
    void revealPanel();
    // While the list is open, a press outside the field and the list closes it once the button is
    // released: closed at the press, the list would move what follows it from under the pointer.
    void watchClicks(bool on);
    void highlight(int index);
    int nextSelectable(int from, int step) const;
    bool canChoose(int index) const;

    SuggestionsFn m_suggestions;
    std::function<QString(const Json&)> m_displayString;
    std::function<QWidget*(const Json&)> m_itemBuilder;
    QAbstractItemDelegate* m_itemDelegate = nullptr;
    std::function<void(QListWidgetItem*, const Json&)> m_fillItem;
    std::function<bool(const Json&)> m_selectable;
    std::function<bool()> m_onEnter;
    int m_maxOptions = 5;
    QMargins m_optionsPadding;
    std::optional<QColor> m_optionsColor;
    int m_elevation = 4;

    QLabel* m_label = nullptr;
    TextFormFieldSelectAll* m_field;
    QWidget* m_trailing = nullptr;
    bool m_typed = false;
    bool m_defaultLook = true; // with the clear button, once addClearButton has run
    Options m_options;
    int m_highlighted = -1;

    QPointer<QFrame> m_panel;
    QListWidget* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QVariantAnimation* m_scroll = nullptr;
    bool m_watchingClicks = false;
    bool m_closeOnRelease = false;
};

} // namespace orvelle
