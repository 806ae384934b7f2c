#pragma once
// The settings window: SettingsPage is the route "/settings"; SettingsHomePage holds the
// window's own navigator, whose root is the grid of the ten settings pages under the account
// header. A back request (Escape, a click beside the box, a back button) goes back one page
// and closes the window only from the grid.
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "ui/widgets/style/icons.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvelle {

class ElidedLabel;
class SettingsNavigator;

// One tile of the grid: the icon above the label; it opens its page.
class SettingsItem : public QAbstractButton {
    Q_OBJECT
public:
    SettingsItem(const QString& label, Icon icon, const QString& route, QWidget* parent = nullptr);
    QString label() const { return text(); }
    QString route() const { return m_route; }
    Icon icon() const { return m_icon; }
    void setIconExtent(int size);
    int iconExtent() const { return m_iconSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Icon m_icon;
    QString m_route;
    int m_iconSize = 64;
    bool m_hover = false;
};

// Square tiles, 8 apart, in as many columns as the grid's width gives.
class SettingsGrid : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGrid(QWidget* parent = nullptr);

    // Columns for the grid's own width: 7 from 900, 6 from 700, 4 from 400, else 3.
    static int columnsFor(int gridWidth);
    // Icon size for the application window's width: 64 from 900, 52 from 600, 44 from 400, else 36.
    static int iconSizeFor(int windowWidth);

    void setItems(const QList<SettingsItem*>& items);
    const QList<SettingsItem*>& items() const { return m_items; }
    int columns() const { return columnsFor(width()); }
    int iconSize() const { return m_iconSize; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void followWindow();

    QList<SettingsItem*> m_items;
    QPointer<QWidget> m_window;
    int m_iconSize = 64;
};

// The root of the settings window: back (closes the window), the account header and the grid.
class SettingsRoot : public QWidget {
    Q_OBJECT
public:
    SettingsRoot(std::function<void(const QString& route)> open, std::function<void()> close,
                 QWidget* parent = nullptr);

    SettingsGrid* grid() const { return m_grid; }
    QToolButton* backButton() const { return m_back; }
    // "Sign Out" while an account is signed in, else "Sign In", which opens the sign-in screen.
    QPushButton* accountButton() const { return m_account; }
    // The tile of a route, or null.
    SettingsItem* tile(const QString& route) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildTiles();
    void retranslate();
    void signIn();
    void signOut();
    void finishSignOut(const QList<qint64>& keep);

    std::function<void(const QString&)> m_open;
    std::function<void()> m_close;
    QToolButton* m_back;
    QLabel* m_accountIcon;
    ElidedLabel* m_name;
    ElidedLabel* m_email;
    QPushButton* m_account;
    SettingsGrid* m_grid;
};

class SettingsHomePage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsHomePage(const Settings& settings, QWidget* parent = nullptr);

    // The page of a nested route, or null when none is built yet for it.
    static QWidget* buildPage(const QString& route);
    static bool hasPage(const QString& route);

    SettingsNavigator* navigator() const { return m_navigator; }
    SettingsRoot* rootPage() const { return m_root; }
    const Settings& openingSettings() const { return m_settings; }

    // One step back: true when a page went (the grid shows again), false on the grid.
    bool back();
    // Closes the whole window, past the back guard.
    void closeWindow();

private:
    Settings m_settings;
    QStackedWidget* m_stack;
    SettingsNavigator* m_navigator;
    SettingsRoot* m_root;
};

// The page of the route "/settings".
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);
    SettingsHomePage* home() const { return m_home; }

    // The page of "/settings".
    static void registerPage();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void backRequest();

    SettingsHomePage* m_home;
};

} // namespace orvelle
