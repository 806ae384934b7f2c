#pragma once
// The cities settings ("/cities"): the gazetteer "cities.db" searched and paged from the page's
// own connection; a row opens the settlement editor, which saves, changes or deletes it.
#include "storage/city_dto.h"
#include "ui/settings/paged_table_page.h"

#include <QVariant>
#include <optional>

namespace orvelle {

class City;

class CitiesPage : public PagedTablePage {
    Q_OBJECT
public:
    // timers makes the table's timers; none: QTimer-based ones.
    explicit CitiesPage(QWidget* parent = nullptr, OneShot::Factory timers = {});

    // Opens the settlement dialog on the record (no id: a new settlement).
    void editCity(const CityDTO& city);
    void restore() override;

protected:
    QStringList titles() const override;
    void newRecord() override { editCity(CityDTO()); }
    void openRecord(int row) override;

private:
    // False when the write failed (shown as a toast).
    bool saved(const CityDTO& before, CityDTO edited);
    void deleted(const CityDTO& city);

    // The first page the count's pass read, kept for the load that follows it while no write
    // came through the connection since.
    struct FirstPage {
        QString search;
        int changes = 0;
        QList<QVariant> rows;
    };
    std::optional<FirstPage> m_firstPage;
};

// The settlement dialog: the record dialog around the settlement editor.
class CityDialog : public RecordDialog {
    Q_OBJECT
public:
    explicit CityDialog(const CityDTO& city, QWidget* parent = nullptr);
    City* editor() const { return m_editor; }

private:
    City* m_editor;
};

} // namespace orvelle
