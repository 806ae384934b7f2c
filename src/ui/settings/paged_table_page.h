#pragma once
// A settings page over one database table: a search field with New beside it, the paged table
// below, its own connection, and Restore taken over by the page. A row opens the record's
// dialog; the page's keys go to the search field, and Down there goes on into the list.
#include "storage/stream.h"
#include "ui/settings/paged_table.h"
#include "ui/settings/settings_page_frame.h"
#include "ui/widgets/overlays/abstract_dialog.h"
#include "ui/widgets/overlays/typed_work.h"

#include <QMargins>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace SQLite {
class Database;
}

namespace orvelle {

class PagedTableModel;
class PagedTableView;
struct PagedSource;

class PagedTablePage : public SettingsPageFrame {
    Q_OBJECT
public:
    ~PagedTablePage() override;

    PagedTableModel* model() const { return m_model; }
    PagedTableView* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* newButton() const { return m_new; }

    // The hint of the empty search field, in the current language.
    QString hint() const;

    // The Restore action: asks, then puts the page's defaults back.
    virtual void restore() = 0;

protected:
    // How the body is laid out; the names are the prefix of its widgets' object names.
    struct Look {
        QString name;
        QList<int> flexes;
        int rowHeight = 40;
        QMargins margins;
        // Non-zero: the table never gets narrower, a narrower page scrolls it sideways.
        int leastTableWidth = 0;
    };

    // timers makes the table's timers; none: QTimer-based ones.
    PagedTablePage(Tr title, Look look, const QString& searchText, QWidget* parent, OneShot::Factory timers);

    // Opens the page's connection to the file, then readies it; a failure is logged (a failed
    // readying keeps the connection).
    void openDatabase(const QString& file, const char* what,
                      const std::function<void(SQLite::Database&)>& ready = {});
    // The model over the source; its failures are shown as toasts. Call once, before rebuild.
    void setSource(PagedSource source, const QStringList& titles);
    // The open connection; throws when there is none (inside a source: the model reports it).
    SQLite::Database& database(const char* what) const;

    // Runs a write on the open connection. A failure is logged with the lead and shown as a
    // toast; returns whether the write went through (no connection: false, silently).
    bool write(const QString& lead, const std::function<void(SQLite::Database&)>& change);

    // The column titles each time the table is built.
    virtual QStringList titles() const = 0;
    virtual void newRecord() = 0;
    virtual void openRecord(int row) = 0;

    QWidget* buildBody() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The page's own Restore: it is not about the settings.
    void reset() override { restore(); }

    std::unique_ptr<SQLite::Database> m_db;

private:
    void updateHint();
    // A read of the table failed: said once, and read again after the next synchronisation.
    void tellReadFailure(const QString& reason);

    Look m_look;
    PagedTableModel* m_model = nullptr;
    PagedTableView* m_table = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_new = nullptr;
    QString m_searchText;
    OneShot::Factory m_timers;
    bool m_readFailed = false;
    ScopedSubscription m_onEvent;
};

// A record dialog's content: the title, the page's editor, Delete for a stored record, Cancel
// and OK. Closes with "ok" or "delete" (after the question); Cancel, Escape or a click beside:
// none, asking first about changes when the dialog has a question for them. The editor is
// placed by setEditor from the derived dialog's constructor.
class RecordDialog : public AbstractDialog, public TypedWork {
    Q_OBJECT
public:
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* okButton() const { return m_ok; }
    QString titleText() const { return m_titleText; }

    // For the window's close, told by the page that opens it: whether the editor holds other
    // values than it opened with, the record's name, and the save OK leads to, run at once
    // (false when it failed, which it has shown).
    void setTypedWork(std::function<bool()> changed, std::function<QString()> name, std::function<bool()> save);
    bool hasTypedWork() const override;
    QString typedWorkName() const override;
    // Saves as OK would, after the questions OK asks, and closes without asking the page to
    // save again.
    void saveTypedWork(std::function<void(bool saved)> done) override;

    // OK: the record taken (after the questions of confirmOk), the dialog closed with "ok".
    void okPressed();
    // Asked when the dialog is to close otherwise than by OK (Cancel, Escape, a click beside
    // it): with a question for changes and changes in the editor, asks whether to save them.
    // True when the dialog stays.
    bool keepOnClose();

protected:
    RecordDialog(const QString& title, const QMargins& margins, QWidget* parent);
    // Sets the editor below the title, then the buttons; a question means Delete is shown.
    void setEditor(QWidget* editor, const QSize& size, const QString& deleteQuestion);
    // The question Cancel asks when the editor holds changes; none: Cancel leaves at once.
    void setChangedQuestion(const QString& question) { m_changedQuestion = question; }
    // Asked before OK takes the record: `proceed` gets true to take it, false to stay on the
    // editor. A record that may not be taken as it stands asks first; by default it proceeds.
    virtual void confirmOk(std::function<void(bool proceed)> proceed) { proceed(true); }

    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_titleText;
    QString m_changedQuestion;
    bool m_asking = false;
    std::function<bool()> m_changed;
    std::function<QString()> m_name;
    std::function<bool()> m_save;
};

} // namespace orvelle
