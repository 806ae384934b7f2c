// The MS-NRBF reader over streams written record by record here.
#include "io/import/astrosky/nrbf_reader.h"
#include "io/import/import_error.h"
#include "nrbf_writer.h"

#include <gtest/gtest.h>

using namespace orvelle;
using namespace orvelle::test;

namespace {

// Reads the stream for its error alone and drops the graph. The fixed text for success lets a test
// also expect that nothing fails.
QString readFailure(const QByteArray& bytes)
{
    try {
        NrbfReader(bytes).readRoot();
    } catch (const std::exception& e) {
        return shortImportError(e);
    }
    return QStringLiteral("(no failure)");
}

// A missing member and one of another type both give -999, so a wrong graph shows up as a failed
// comparison instead of an exception or a null access.
qint64 intMember(const NrbfObject& o, const char* name)
{
    const NrbfValue* v = o.member(QString::fromLatin1(name));
    return v && std::holds_alternative<qint64>(*v) ? std::get<qint64>(*v) : -999;
}

} // namespace

TEST(NrbfReader, ReadsObjectsStringsAndForwardReferences)
{
    // Member values follow the class record in the order of the names. The member "later" points
    // to object 5, which is written after the root has ended, so a reference cannot be resolved at
    // the moment it is read. The member "self" points back to object 1 while that is still being
    // filled.
    const QByteArray bytes = NrbfWriter()
                                 .header()
                                 .library(2, QStringLiteral("ASTRO"))
                                 .library(3, QStringLiteral("Other"))
                                 .classWithMembers(1, QStringLiteral("ASTRO.DataSheet"), {"name", "later", "self", "n"})
                                 .objectString(4, QStringLiteral("Kovács Ödön"))
                                 .reference(5)
                                 .reference(1)
                                 .primitiveInt32(-7)
                                 .classWithIntMembers(5, QStringLiteral("ASTRO.Geo"), {"a", "b"})
                                 .int32(10)
                                 .int32(20)
                                 .messageEnd();
    const NrbfGraph g = NrbfReader(bytes).readRoot();
    const NrbfObject* root = g.object(g.root);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->className, QStringLiteral("ASTRO.DataSheet"));
    EXPECT_EQ(std::get<QString>(*root->member(QStringLiteral("name"))), QStringLiteral("Kovács Ödön"));
    EXPECT_EQ(intMember(*root, "n"), -7);
    const NrbfObject* later = g.object(*root->member(QStringLiteral("later")));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(intMember(*later, "b"), 20);
    EXPECT_EQ(g.object(*root->member(QStringLiteral("self"))), root); // a cycle, resolved once
}

TEST(NrbfReader, ClassWithIdReusesTheLayoutAndMutualReferencesEnd)
{
    // Object 2 stands as the value of "other" and borrows class name and members from object 1, so
    // no names are written again. Its own member points back to 1. The stream has no end record,
    // yet the root is read.
    const QByteArray bytes = NrbfWriter()
                                 .header()
                                 .classWithMembers(1, QStringLiteral("A"), {"other"})
                                 .classWithId(2, 1)
                                 .reference(1);
    const NrbfGraph g = NrbfReader(bytes).readRoot();
    const NrbfObject* a = g.object(g.root);
    const NrbfObject* b = g.object(*a->member(QStringLiteral("other")));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->className, QStringLiteral("A"));
    EXPECT_EQ(g.object(*b->member(QStringLiteral("other"))), a);
}

TEST(NrbfReader, ArraysAndNullRuns)
{
    // Five slots: the number 1, a run of three nulls, the number 2. Index 3 is the last null of
    // the run, and the 2 at index 4 shows that reading goes on at the right slot after it.
    const QByteArray five = NrbfWriter().header().objectArray(1, 5).primitiveInt32(1).nullRun256(3).primitiveInt32(2);
    const NrbfGraph g = NrbfReader(five).readRoot();
    const NrbfList* list = g.list(g.root);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 5u);
    EXPECT_EQ(std::get<qint64>(list->items[0]), 1);
    EXPECT_TRUE(std::holds_alternative<NrbfNull>(list->items[3]));
    EXPECT_EQ(std::get<qint64>(list->items[4]), 2);

    const QString badRun = QStringLiteral("Hibás AstroSky null tömbrekord.");
    // A run must fill at least one slot and must not pass the end of the array: in the second
    // stream 1 + 5 = 6 slots would be needed where five exist.
    EXPECT_EQ(readFailure(NrbfWriter().header().objectArray(1, 5).nullRun256(0)), badRun);
    EXPECT_EQ(readFailure(NrbfWriter().header().objectArray(1, 5).primitiveInt32(1).nullRun(5)), badRun);

    // Two dimensions are laid out as one list. 1000 * 1000 is exactly the largest size accepted;
    // 1000 * 1001 is refused from the dimensions alone, before the reader notices that no elements
    // follow.
    const NrbfGraph big = NrbfReader(NrbfWriter().header().binaryArray(1, {1000, 1000}).nullRun(1000000)).readRoot();
    EXPECT_EQ(big.list(big.root)->items.size(), 1000000u);
    EXPECT_EQ(readFailure(NrbfWriter().header().binaryArray(1, {1000, 1001})), QStringLiteral("Az AstroSky tömb túl nagy."));
    EXPECT_EQ(readFailure(NrbfWriter().header().binaryArray(1, {})), QStringLiteral("Hibás AstroSky tömbdimenzió."));
}

TEST(NrbfReader, AFewBytesCannotAskForBillionsOfElements)
{
    // Seventeen declared arrays of a million elements each, filled by five-byte null runs.
    NrbfWriter w;
    // The outer array has seventeen slots, filled by the seventeen inner arrays. Their ids start
    // at 100 to stay clear of the outer id 1.
    w.header().objectArray(1, 17);
    for (int i = 0; i < 17; ++i)
        w.objectArray(100 + i, 1000000).nullRun(1000000);
    // A million elements in one array is allowed, as the test above shows. The refusal here
    // therefore has to come from a count kept across the arrays of the stream.
    EXPECT_EQ(readFailure(w), QStringLiteral("Az AstroSky tömb túl nagy."));
}

TEST(NrbfReader, HeaderRecordsAndIdentifiers)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    // The cut header has its record type and root id, then ends. In the string length each byte
    // carries seven bits and a flag for more; the fifth byte, 0x80, still asks for another, and
    // that is refused. Reference 9 and class 7 name ids that no record declares.
    const Case cases[] = {
        {"first byte", NrbfWriter().byte(1), QStringLiteral("Nem támogatott AstroSky bináris fájl.")},
        {"version 1.1", NrbfWriter().header(1, 1, 1), QStringLiteral("Hibás AstroSky bináris fejléc.")},
        {"root id 0", NrbfWriter().header(0), QStringLiteral("Hibás AstroSky bináris fejléc.")},
        {"cut header", NrbfWriter().byte(0).int32(1), QStringLiteral("A AstroSky bináris fájl csonka vagy sérült.")},
        {"unknown reference", NrbfWriter().header().classWithMembers(1, QStringLiteral("A"), {"x"}).reference(9),
         QStringLiteral("Hibás AstroSky objektumhivatkozás.")},
        {"record type 18", NrbfWriter().header().byte(18), QStringLiteral("Nem támogatott AstroSky rekordtípus: 18.")},
        {"primitive type 4", NrbfWriter().header().byte(8).byte(4), QStringLiteral("Nem támogatott AstroSky alaptípus: 4.")},
        {"missing class metadata", NrbfWriter().header().classWithId(1, 7),
         QStringLiteral("Hiányzó AstroSky osztálymetaadat.")},
        {"string length", NrbfWriter().header().byte(6).int32(1).byte(0xFF).byte(0xFF).byte(0xFF).byte(0xFF).byte(0x80),
         QStringLiteral("Hibás AstroSky szövegméret.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readFailure(c.bytes), c.message);
    }
    // The root has taken id 1 before its members are read, so a string inside it with the same id
    // is a repeat. The message varies in the middle, and for that reason just its start and end
    // are compared.
    const QString repeated = readFailure(NrbfWriter()
                                           .header()
                                           .classWithMembers(1, QStringLiteral("A"), {"x"})
                                           .objectString(1, QStringLiteral("again")));
    EXPECT_TRUE(repeated.startsWith(QStringLiteral("Hibás AstroSky objektumazonosító: 1 ("))) << repeated.toStdString();
    EXPECT_TRUE(repeated.endsWith(QStringLiteral("(ismételt: true)."))) << repeated.toStdString();
    // Id 0 fails without having been used before, hence the "false" at the end of the message.
    EXPECT_TRUE(readFailure(NrbfWriter().header().objectString(0, QStringLiteral("x")))
                    .endsWith(QStringLiteral("(ismételt: false).")));
}

TEST(NrbfReader, DepthLimit)
{
    // Makes a chain in which the one member of an object is the next object, and the last holds
    // null. Ids run from 1 because 0 is refused.
    auto nested = [](int levels) {
        NrbfWriter w;
        w.header();
        for (int i = 0; i < levels; ++i)
            w.classWithMembers(i + 1, QStringLiteral("N"), {"next"});
        w.null();
        return w.data();
    };
    // 128 objects and the null in the last: 129 nested records read; one more level fails.
    EXPECT_EQ(readFailure(nested(128)), QStringLiteral("(no failure)"));
    EXPECT_EQ(readFailure(nested(129)), QStringLiteral("Túl mély AstroSky bináris objektumgráf."));
}
