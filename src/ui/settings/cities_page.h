#pragma once
// The cities settings ("/cities"): the gazetteer "cities.db" searched and paged from the page's
// own connection; a row opens the settlement editor, which saves, changes or deletes it.
#include "storage/city_dto.h"
#include "ui/settings/settings_page_frame.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace orvelle {

class City;
class PagedTableModel;
class PagedTableView;

class CitiesPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit CitiesPage(QWidget* parent = nullptr);
    ~CitiesPage() override;

    PagedTableModel* model() const { return m_model; }
    PagedTableView* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* newButton() const { return m_new; }

    // Opens the settlement dialog on the record (no id: a new settlement).
    void editCity(const CityDTO& city);
    // The Restore action: asks, then puts the shipped gazetteer back.
    void restore();

    // The hint of the empty search field, in the current language.
    QString hint() const;

protected:
    QWidget* buildBody() override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saved(const CityDTO& before, CityDTO edited);
    void deleted(const CityDTO& city);
    void updateHint();

    std::unique_ptr<SQLite::Database> m_db;
    PagedTableModel* m_model = nullptr;
    PagedTableView* m_table = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_new = nullptr;
    QString m_searchText;
};

// The settlement dialog's content: the title, the editor and Delete (stored records), Cancel,
// OK. Closes with "ok" or "delete" (after the question); Cancel, Escape or a click beside: none.
class CityDialog : public QWidget {
    Q_OBJECT
public:
    explicit CityDialog(const CityDTO& city, QWidget* parent = nullptr);
    City* editor() const { return m_editor; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* okButton() const { return m_ok; }

private:
    City* m_editor;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_ok;
};

} // namespace orvelle
