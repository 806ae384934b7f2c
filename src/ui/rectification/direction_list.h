#pragma once
// The directions tab of the correction frame: per life event the primary directions in orb at
// its moment, direct and converse to the ascendant and the midheaven, each marked by how it
// matches the event, with the directed angle's position and the house of the solar return.
#include "storage/life_event.h"

#include <QTableWidget>
#include <functional>

namespace orvelle {

class DirectionList : public QTableWidget {
    Q_OBJECT
public:
    using OnChosen = std::function<void(const LifeEventPtr& event, int index)>;
    // The four direction lists by their prefixes, in column order.
    static const QStringList& prefixes();

    DirectionList(QList<LifeEventPtr> lifeEvents, OnChosen onChosen, QWidget* parent = nullptr);
    void rebuild(QList<LifeEventPtr> lifeEvents);

    // The direction marks of a cell (aspect and planet glyph pairs) with their tooltips.
    QList<std::pair<QString, QString>> directionsIn(int row, int column) const;
    // The position line of a cell.
    QString positionIn(int row, int column) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fill();
    void layoutColumns();
    void choose(int row);

    QList<LifeEventPtr> m_lifeEvents;
    OnChosen m_onChosen;
};

} // namespace orvelle
