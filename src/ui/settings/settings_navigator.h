#pragma once
// The settings window's own stack of pages: the grid at the root and one settings page over
// it at a time. Back buttons inside the window find this navigator before the window's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractAnimation;
class QStackedWidget;
class QWidget;

namespace orvelle {

class SettingsNavigator : public QObject {
    Q_OBJECT
public:
    // Builds the page of a route name; null for a name it does not know.
    using PageBuilder = std::function<QWidget*(const QString& name)>;

    SettingsNavigator(QStackedWidget* stack, PageBuilder builder);
    ~SettingsNavigator() override;

    // The navigator of the settings window holding the widget, or null.
    static SettingsNavigator* of(const QWidget* widget);

    // The page at "/"; replaces any earlier one.
    void setRoot(QWidget* root);
    QWidget* root() const { return m_root; }

    // Shows the named page over the current one (an empty page for an unknown name) and
    // returns it; it slides in when animations are on.
    QWidget* pushNamed(const QString& name);
    // Drops the top page; the root stays.
    void pop();
    bool canPop() const { return !m_pages.isEmpty(); }
    int depth() const { return int(m_pages.size()); }
    QWidget* currentPage() const;
    // The route name of the top page; "/" for the root.
    QString currentName() const;
    QAbstractAnimation* slide() const { return m_slide; }

signals:
    void pageChanged();

private:
    struct Entry {
        QString name;
        QPointer<QWidget> page;
    };
    QStackedWidget* m_stack;
    PageBuilder m_builder;
    QPointer<QWidget> m_root;
    QList<Entry> m_pages;
    QPointer<QAbstractAnimation> m_slide;
};

} // namespace orvelle
