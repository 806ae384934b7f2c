#pragma once
// The life-event scheme page's reads of "horoscopes.db": how many schemes match a search, and
// one page of them in name order. The search text is bound, never built into the statement.
#include "storage/life_event_dto.h"

namespace orvelle {

// Empty search: every scheme; otherwise ULIKE(name, "%" + search + "%").
int countSchemes(SQLite::Database& db, const QString& search);
// Houses come sorted; absent values read as no houses, no planets, ANY and priority 1. A
// priority outside 1..3 is kept as stored, for the list to show it.
QList<LifeEventDTO> schemesPage(SQLite::Database& db, const QString& search, int offset, int limit);

} // namespace orvelle
