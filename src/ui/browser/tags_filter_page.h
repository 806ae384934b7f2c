#pragma once
// The tag choice of the browser's tag filter: every tag of the chart database as a chip to
// switch on and off. It keeps its own copy of the selection; the dialog hosting it reads it.
#include "storage/stream.h"

#include <QStringList>
#include <QWidget>

class QToolButton;

namespace orvelle {

class TagsFilterPage : public QWidget {
    Q_OBJECT
public:
    // Reads the database's tags, and again whenever the database is replaced; the selection
    // starts as a copy of the tags given.
    explicit TagsFilterPage(const QStringList& tags, QWidget* parent = nullptr);

    // In the order the tags were switched on.
    const QStringList& selected() const { return m_selected; }
    const QStringList& allTags() const { return m_allTags; }
    // Empties the selection.
    void reset();

    QList<QToolButton*> chips() const { return m_chips; }

private:
    // The chips of the database's tags, made anew.
    void fill();
    void sync();

    QStringList m_selected;
    QStringList m_allTags;
    QList<QToolButton*> m_chips;
    QWidget* m_content = nullptr;
    ScopedSubscription m_onDatabaseReplaced;
};

} // namespace orvelle
