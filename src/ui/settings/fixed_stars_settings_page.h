#pragma once
// The fixed-star choice ("/fixed_stars"): the shipped star catalogue with a box per star. The
// choice is this run's FixedStars selection of the UI thread; it is never written.
#include "core/chart/fixed_stars.h"
#include "storage/fixed_star_catalogue.h"
#include "ui/settings/paged_table.h"
#include "ui/settings/settings_page_frame.h"

#include <QAbstractTableModel>
#include <QSet>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QTableView;

namespace orvelle {

class FixedStarsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { AliasesRole = Qt::UserRole + 1, CursorRole, UnnamedRole };
    explicit FixedStarsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setStars(QList<CatalogueStar> stars);
    // Empty: every star. Otherwise name, designation or an alias holds the text, any case.
    void applyFilter(const QString& text);
    const QList<CatalogueStar>& stars() const { return m_stars; }
    const CatalogueStar& shown(int row) const { return m_stars[m_shown[row]]; }
    int shownCount() const { return int(m_shown.size()); }

    // Chosen under its key or under one of its aliases.
    bool isChosen(const CatalogueStar& star) const;
    // The star's key and aliases, or the key alone when no star has it.
    StarNames namesOf(const QString& key) const;
    void setChosen(QSet<QString> keys);
    void setCursor(std::optional<int> row);
    std::optional<int> cursor() const { return m_cursor; }

    bool allShownChosen() const;
    bool someShownChosen() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<CatalogueStar> m_stars;
    QList<int> m_shown;
    QSet<QString> m_chosen;
    std::optional<int> m_cursor;
};

class FixedStarsSettingsPage : public SettingsPageFrame {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;

    // An empty catalogue path reads the shipped one; timers makes the filter's debounce (none: a
    // QTimer-based one).
    explicit FixedStarsSettingsPage(const QString& catalogue = {}, QWidget* parent = nullptr,
                                    const OneShot::Factory& timers = {});
    ~FixedStarsSettingsPage() override;

    FixedStarsModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    QCheckBox* allBox() const { return m_all; }
    QString hint() const;

    // One star on or off; every shown star on or off. Each raises "settings.changed" once.
    void toggle(const QString& key, bool on);
    void toggleAll(bool on);
    void restore();

protected:
    QWidget* buildBody() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The selection is not part of the settings.
    void reset() override { restore(); }

private:
    void refreshAllBox();
    void scrollToRow(int row);
    void layoutColumns();

    FixedStarsModel* m_model;
    std::unique_ptr<OneShot> m_debounce;
    QString m_filter;
    QString m_searchText;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_all = nullptr;
    QTableView* m_table = nullptr;
};

} // namespace orvelle
