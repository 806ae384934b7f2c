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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void tapRow(int row);

    QList<AspectPattern> m_result;
    int m_selected = -1;
    // Built in the language of the moment the frame opens.
    QHash<QString, QString> m_names;
    QTableWidget* m_table;
    ScopedSubscription m_onChange;
};

} // namespace orvelle
