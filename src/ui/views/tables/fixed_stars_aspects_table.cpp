#include "ui/views/tables/fixed_stars_aspects_table.h"

#include "core/app.h"
#include "core/settings/settings.h"
#include "core/text/texts.h"
#include "storage/events.h"
#include "ui/views/tables/data_table.h"
#include "ui/views/tables/fixed_stars_table.h"
#include "ui/widgets/guarded.h"

#include <QPointer>
#include <QVBoxLayout>

namespace orvelle {

using namespace tables;

const QStringList& FixedStarsAspectsTable::pointKeys()
{
    static const QStringList keys = {"n", "o", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
    return keys;
}

FixedStarsAspectsTable::FixedStarsAspectsTable(QWidget* parent) : TableView(parent)
{
    setObjectName(QStringLiteral("fixedStarsAspectsTable"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_table = new DataTable(true);
    m_table->setObjectName(QStringLiteral("fixedStarsAspectsData"));
    m_table->setRowHeight(52);
    m_column->addWidget(card(m_table, 0), 1);

    guarded(this, [&] { calculate(); });
    QPointer<FixedStarsAspectsTable> self(this);
    m_onEvent = Events::on([self](const Event& e) {
        if (!self || (e.name != QLatin1String("astrogram.changed") && e.name != QLatin1String("frame.closed")))
            return;
        guarded(self, [&] {
            self->calculate();
            self->fill();
        });
    });
    guarded(this, [&] { rebuild(); });
}

void FixedStarsAspectsTable::calculate()
{
    if (const std::optional<CalculationResult> r = currentTableResult())
        m_stars = Calc::fixedStarsAspects(r->planets, r->julianDay, r->ASC->longitude, r->MC->longitude);
}

void FixedStarsAspectsTable::rebuild()
{
    placeSwitcher(m_column);
    fill();
}

Cell FixedStarsAspectsTable::aspectCell(const AspectInfoPtr& aspect)
{
    if (!aspect)
        return Cell::text(QStringLiteral("-"), Qt::AlignCenter);
    std::optional<QColor> color;
    if (App::hasSettings() && App::settings().colors.aspects.contains(aspect->aspectType))
        color = App::settings().colors.aspects.at(aspect->aspectType);
    Run deviation = Run::plain(QString::number(aspect->deviation, 'f', 2));
    deviation.size = 9;
    return Cell({Line{Run::glyphs(aspect->aspectType.value(), color)}, Line{deviation}}, Qt::AlignCenter);
}

void FixedStarsAspectsTable::fill()
{
    QList<Cell> header{Cell::text(Texts::pick(QStringLiteral("Állócsillag"), QStringLiteral("Fixed Star")).toUpper())};
    for (const QString& key : pointKeys())
        header << Cell({Line{Run::glyphs(displayGlyph(key))}}, Qt::AlignCenter);
    QList<QList<Cell>> rows;
    for (const auto& [star, aspects] : m_stars) {
        QList<Cell> row{starNameCell(*star)};
        for (const QString& key : pointKeys())
            row << aspectCell(aspects.contains(key) ? aspects.at(key) : AspectInfoPtr());
        rows << row;
    }
    m_table->cellModel()->set(header, rows);
    QList<int> fixed{kNameWidth};
    m_table->setColumnShares({}, kMinimumWidth, fixed);
}

} // namespace orvelle
