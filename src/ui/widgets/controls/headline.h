#pragma once
// Headings and the titled card of the settings pages.
#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QString>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orvelle {

enum class HeadlineLevel { h1, h2, h3, h4, h5, h6 };

// A heading line in the theme's text style of its level (h1 headline small, h2 title large,
// h3 title medium, then title small, body large, body medium), inside the padding (20 at the
// top when none is given), on the background when one is given.
class Headline : public QFrame {
    Q_OBJECT
public:
    Headline(const QString& text, HeadlineLevel level = HeadlineLevel::h1,
             std::optional<QColor> background = std::nullopt,
             std::optional<QMargins> padding = std::nullopt,
             std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    static Headline* h3(const QString& text, std::optional<QColor> color,
                        std::optional<QColor> background = std::nullopt,
                        std::optional<QMargins> padding = std::nullopt, QWidget* parent = nullptr);

    // The level's font: point size and weight.
    static QFont fontFor(HeadlineLevel level, const QFont& base);

    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};

// A card: its title as an h3 heading in capitals and the theme's primary colour, 10 below the
// top; a divider; then the children, aligned to the start (those that expand horizontally take
// the whole width).
class SettingsCard : public QFrame {
    Q_OBJECT
public:
    SettingsCard(const QString& title, const QList<QWidget*>& children = {},
                 std::optional<QMargins> padding = std::nullopt, QWidget* parent = nullptr);
    void addChild(QWidget* child);
    Headline* title() const { return m_title; }

private:
    Headline* m_title;
    QVBoxLayout* m_children;
};

} // namespace orvelle
