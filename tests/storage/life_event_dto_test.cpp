/*
 * Tests saving, listing and removing life event schemes in a database file made for the test. Rows
 * are keyed by name and hold their lists as text, which the parse functions turn back into values.
 * Horoscopes::init has to run first, since it sets up the table and its starting rows.
 */
#include "storage/horoscopes.h"
#include "storage/life_event_dto.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using namespace orvelle;

TEST(LifeEventDTO, SaveInsertsOrReplacesByNameAndRemoveDeletes)
{
    QTemporaryDir dir;
    SQLite::Database db(dir.filePath("horoscopes.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    Horoscopes::init(db);

    // The apostrophe checks that save copes with one in a name. The SELECT below doubles it, as
    // SQL needs inside a literal.
    LifeEventDTO own{QStringLiteral("Saját's"), {2, 11}, {Planet::SUN, Planet::MOON_DESC_NODE},
                     LifeEventAspectDirection::APPROACHING, 3};
    own.save(db);
    EXPECT_EQ(db.execAndGet("SELECT analogies || '|' || determines || '|' || aspect_direction || '|' || priority "
                            "FROM life_event_schemes WHERE name = 'Saját''s'").getString(),
              "2,11|AL|-1|3");

    // The same name again replaces the values of that row.
    LifeEventDTO changed{QStringLiteral("Válás"), {}, {}, LifeEventAspectDirection::RECEDING, 1};
    changed.save(db);
    // 56 rows come from init and own adds one; changed reuses a starting name and adds none.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM life_event_schemes").getInt(), 57);

    const auto all = LifeEventDTO::all(db);
    const auto find = [&](const QString& name) {
        for (const auto& s : all)
            if (s.name == name)
                return s;
        return LifeEventDTO{};
    };
    EXPECT_EQ(find(own.name), own);
    EXPECT_EQ(find(changed.name), changed);
    EXPECT_EQ(find(QStringLiteral("Anya halála")).determines, (QList<Planet>{Planet::SATURN, Planet::PLUTO}));
    EXPECT_EQ(find(QStringLiteral("Anya halála")).analogies, (QList<int>{8, 10, 5}));

    own.remove(db);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM life_event_schemes").getInt(), 56);
}

TEST(LifeEventDTO, StoredFormsRejectUnknownEntries)
{
    EXPECT_TRUE(LifeEventDTO::parseAnalogies(QString()).isEmpty());
    EXPECT_THROW(LifeEventDTO::parseAnalogies(QStringLiteral("5,x")), Error);
    EXPECT_THROW(LifeEventDTO::parseDetermines(QStringLiteral("AZ")), Error);
}
