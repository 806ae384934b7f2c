#pragma once
// The detailed search's dialog: works on a copy of the browser's filter map; saves and loads
// searches by name in "filters.db", imports and exports their JSON, clears the tree; OK hands the
// edited map back.
#include "core/json.h"
#include "ui/browser/search_tree.h"
#include "storage/filters.h"
#include "ui/widgets/overlays/abstract_dialog.h"

#include <functional>
#include <optional>


namespace orvelle {

class SearchFiltersPage;

class SearchFiltersDialog : public AbstractDialog {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const Json& filters)>;

    SearchFiltersDialog(const Json& filters, OnChanged onChanged, QWidget* parent = nullptr);
    static AppDialog* open(QWidget* context, const Json& filters, OnChanged onChanged);

    SearchTree& tree();
    SearchFiltersPage* page() const { return m_page; }
    // The saved filter whose name, trimmed and in lower case, equals the name so treated.
    static std::optional<SavedFilter> findSavedByName(const QString& name);

    void saveFilter(const QString& initial = {});
    void loadFilter();
    void showImportDialog();
    void showExportDialog();
    void reset();

protected:
    AppDialogOptions dialogOptions() const override;

private:
    void confirm();
    void saveAs(const QString& name);

    Json m_filters;
    OnChanged m_onChanged;
    SearchFiltersPage* m_page;
};

} // namespace orvelle
