#pragma once
// The life-event scheme settings ("/life_events"): the schemes of "horoscopes.db" searched and
// paged from the page's own connection; a row opens the scheme editor, which saves, changes or
// deletes the scheme by its name.
#include "storage/life_event_dto.h"
#include "ui/settings/paged_table_page.h"

#include <functional>
#include <optional>

class QPushButton;

namespace orvelle {

class AppDialog;
class LifeEventSchemeEditor;

class LifeEventSchemesPage : public PagedTablePage {
    Q_OBJECT
public:
    static constexpr int leastTableWidth = 900;

    // The search text opens the list already filtered (the scheme dialog's); timers makes the
    // table's timers (none: QTimer-based ones).
    explicit LifeEventSchemesPage(const QString& searchText = {}, QWidget* parent = nullptr, OneShot::Factory timers = {});

    // Opens the scheme dialog (none: a new scheme).
    void editLifeEvent(const std::optional<LifeEventDTO>& scheme);
    // Leaves exactly the default schemes.
    void restore() override;

protected:
    QStringList titles() const override;
    void newRecord() override { editLifeEvent(std::nullopt); }
    void openRecord(int row) override;

private:
    // False when the write failed (shown as a toast); a write that waits for a merge counts as
    // made.
    bool saved(const std::optional<LifeEventDTO>& before, const LifeEventDTO& edited);
    void deleted(const LifeEventDTO& scheme);
    enum class SchemeWrite { written, queued, failed };
    // A write of the schemes, made at once (a failure is shown), or, while a synchronisation's
    // merge holds the chart database, queued to be made once it has let go: the user is told at
    // once that it waits and told again when it is made, and the page then reads the schemes
    // again while it stands.
    SchemeWrite writeSchemes(const QString& lead, const std::function<void(SQLite::Database&)>& change);
};

// The scheme dialog: the record dialog around the scheme editor (800 x 480). Schemes are
// stored by their name, so OK on a name another scheme holds asks before replacing that one.
// Enter in the name field is OK; Cancel with changes asks whether to save them.
class LifeEventSchemeDialog : public RecordDialog {
    Q_OBJECT
public:
    // The stored scheme of a name, or none (none given: no name is taken).
    using FindScheme = std::function<std::optional<LifeEventDTO>(const QString& name)>;

    explicit LifeEventSchemeDialog(const std::optional<LifeEventDTO>& scheme, FindScheme findScheme = {},
                                   QWidget* parent = nullptr);
    LifeEventSchemeEditor* editor() const { return m_editor; }

protected:
    void confirmOk(std::function<void(bool proceed)> proceed) override;

private:
    std::optional<LifeEventDTO> m_scheme;
    FindScheme m_findScheme;
    LifeEventSchemeEditor* m_editor;
};

// The scheme list over the window, opened on a search; "Bezárás"/"Close" closes it.
class LifeEventSchemesDialog : public AbstractDialog {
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
