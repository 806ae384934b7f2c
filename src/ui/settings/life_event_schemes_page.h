#pragma once
// The life-event scheme settings ("/life_events"): the schemes of "horoscopes.db" searched and
// paged from the page's own connection; a row opens the scheme editor, which saves, changes or
// deletes the scheme by its name.
#include "storage/life_event_dto.h"
#include "ui/settings/settings_page_frame.h"

#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace orvelle {

class AppDialog;
class LifeEventSchemeEditor;
class PagedTableModel;
class PagedTableView;

class LifeEventSchemesPage : public SettingsPageFrame {
    Q_OBJECT
public:
    static constexpr int leastTableWidth = 900;

    // The search text opens the list already filtered (the scheme dialog's).
    explicit LifeEventSchemesPage(const QString& searchText = {}, QWidget* parent = nullptr);
    ~LifeEventSchemesPage() override;

    PagedTableModel* model() const { return m_model; }
    PagedTableView* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* newButton() const { return m_new; }
    QString hint() const;

    // Opens the scheme dialog (none: a new scheme).
    void editLifeEvent(const std::optional<LifeEventDTO>& scheme);
    // The Restore action: asks, then leaves exactly the default schemes.
    void restore();

protected:
    QWidget* buildBody() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saved(const std::optional<LifeEventDTO>& before, const LifeEventDTO& edited);
    void deleted(const LifeEventDTO& scheme);
    void updateHint();

    std::unique_ptr<SQLite::Database> m_db;
    PagedTableModel* m_model = nullptr;
    PagedTableView* m_table = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_new = nullptr;
    QString m_searchText;
};

// The scheme dialog's content: title, the editor (800 x 480), Delete for a stored scheme,
// Cancel, OK. Closes with "ok" or "delete" (after the question); Cancel or a click beside: none.
class LifeEventSchemeDialog : public QWidget {
    Q_OBJECT
public:
    explicit LifeEventSchemeDialog(const std::optional<LifeEventDTO>& scheme, QWidget* parent = nullptr);
    LifeEventSchemeEditor* editor() const { return m_editor; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* okButton() const { return m_ok; }

private:
    LifeEventSchemeEditor* m_editor;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_ok;
};

// The scheme list over the window, opened on a search; "Bezárás"/"Close" closes it.
class LifeEventSchemesDialog : public QWidget {
    Q_OBJECT
public:
    explicit LifeEventSchemesDialog(const QString& searchText, QWidget* parent = nullptr);
    LifeEventSchemesPage* page() const { return m_page; }
    QPushButton* closeButton() const { return m_close; }

private:
    LifeEventSchemesPage* m_page;
    QPushButton* m_close;
};

AppDialog* showLifeEventsSettingsDialog(QWidget* context, const QString& text);

} // namespace orvelle
