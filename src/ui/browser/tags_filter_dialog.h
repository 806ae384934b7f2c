#pragma once
// The tag filter's dialog: the tag chips of the database between a title row with "Clear" and
// Cancel / OK. OK writes the chosen tags into the filter map under "tags" and hands the map on.
#include "core/json.h"
#include "ui/widgets/overlays/abstract_dialog.h"

#include <functional>

namespace orvelle {

class ResponsiveTextButton;
class TagsFilterPage;

class TagsFilterDialog : public AbstractDialog {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const Json& filters)>;

    // The selection starts from the map's "tags" (a list of texts; absent: none).
    TagsFilterDialog(const Json& filters, OnChanged onChanged, QWidget* parent = nullptr);

    // Opens the dialog over the context's window.
    static AppDialog* open(QWidget* context, const Json& filters, OnChanged onChanged);

    TagsFilterPage* page() const { return m_page; }
    ResponsiveTextButton* clearButton() const { return m_clear; }
    QPushButton* okButton() const { return m_ok; }

protected:
    AppDialogOptions dialogOptions() const override;

private:
    void confirm();

    Json m_filters;
    OnChanged m_onChanged;
    TagsFilterPage* m_page;
    ResponsiveTextButton* m_clear;
    QPushButton* m_ok;
};

} // namespace orvelle
