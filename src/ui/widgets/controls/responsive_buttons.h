#pragma once
// Buttons that follow the window's width: a text button that becomes an icon button on narrow
// windows, and a split button of a main action and a menu.
#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <functional>

class QToolButton;

namespace orvelle {

class ResponsiveTextButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 650;

    ResponsiveTextButton(const QIcon& icon, const QString& label, std::function<void()> onPressed,
                         QWidget* parent = nullptr);

    // A window wider than 650 shows the text button.
    static bool isWide(int windowWidth) { return windowWidth > kWideAbove; }
    bool showsText() const;
    QToolButton* button() const { return m_button; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void applyWidth(int windowWidth);

    QString m_label;
    QToolButton* m_button;
    QPointer<QWidget> m_window;
};

// A framed box with corners of radius 6: the main action as a responsive button, and a
// 36-wide menu button with a chevron that offers the items.
class SplitButton : public QFrame {
    Q_OBJECT
public:
    struct Item {
        QString label;
        QVariant value;
    };

    SplitButton(const QIcon& icon, const QString& label, std::function<void()> onPressed,
                const QString& menuTooltip, const QList<Item>& items, QColor border,
                QWidget* parent = nullptr);

    ResponsiveTextButton* mainButton() const { return m_main; }
    QToolButton* menuButton() const { return m_menu; }

signals:
    void selected(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResponsiveTextButton* m_main;
    QToolButton* m_menu;
    QColor m_border;
};

} // namespace orvelle
