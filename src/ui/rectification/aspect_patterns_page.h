#pragma once
// The aspect-patterns frame: the named aspect configurations of the current radix chart; a
// selected row lights its planets up on the wheel.
#include "calc/aspect_patterns.h"
#include "storage/stream.h"
#include "ui/frames/frame_widget.h"

#include <QHash>

class QTableWidget;

namespace orvelle {

class AspectPatternsPage : public FrameWidget {
    Q_OBJECT
public:
    explicit AspectPatternsPage(QWidget* parent = nullptr);
    ~AspectPatternsPage() override;

    static void registerFrame();
    // The display name of a pattern key in the current language.
    static QString patternName(const QString& key);

    void calculate();
    // Selects the pattern at the index (−1: none) and shows it on the wheel.
    void showPattern(int index);

    const QList<AspectPattern>& result() const { return m_result; }
    int selectedIndex() const { return m_selected; }
    QTableWidget* table() const { return m_table; }
    // How often the rows have been built.
    int builds() const { return m_builds; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void nameColumns();
    // The pattern lit on the wheel (−1: none), the rows left as they are.
    void highlight(int index);
    void tapRow(int row);

    QList<AspectPattern> m_result;
    int m_selected = -1;
    // The names in the current language, taken again on a language switch.
    QHash<QString, QString> m_names;
    int m_builds = 0;
    QTableWidget* m_table;
    ScopedSubscription m_onChange;
};

} // namespace orvelle
