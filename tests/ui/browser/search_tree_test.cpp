// The detailed search's tree: loading the filter map, the document and its import.
#include "ui/browser/search_tree.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace orvelle {
namespace {

// What toJson() gives for a root without conditions. The tests compare it as plain text, so key
// order and the missing blanks count as much as the values.
const char* const emptyDocument =
    R"({"version":1,"logic":{"type":"group","operator":"AND","negate":false,"conditions":[]}})";

TEST(SearchTree, ExportAfterResetIsTheEmptyDocument)
{
    SearchTree tree;
    // Operator, denial and list all differ from the empty document here, so the comparison fails
    // if reset() leaves one of the three behind.
    tree.importJson(R"({"logic":{"operator":"OR","negate":true,"conditions":[{"type":"tag","tag":"x"}]}})");
    tree.reset();
    EXPECT_EQ(tree.toJson().toStdString(), emptyDocument);
}

TEST(SearchTree, ImportFailuresGiveTheirMessageAndLeaveTheTreeUnchanged)
{
    // One faulty text with the message it must give in each interface language.
    struct Case {
        const char* text;
        const char* hu;
        const char* en;
    };
    // In the nested case "logic" is depth 0 and its chain of groups runs to depth 4, one past the
    // deepest level an import takes.
    const Case cases[] = {
        {"{}", "Nem található feltétel a JSON-ban.", "No condition found in JSON."},
        {"[]", "A JSON gyökere egy objektum kell legyen.", "JSON root must be an object."},
        {"x", "Érvénytelen JSON.", "Invalid JSON."},
        {R"({"logic":{"conditions":[{"conditions":[{"conditions":[{"conditions":[{"conditions":[]}]}]}]}]}})",
         "A csoportok beágyazása túl mély.", "Group nesting too deep."},
        {R"({"conditions":[{"type":"foo"}]})", "Ismeretlen feltételtípus: foo", "Unknown condition type: foo"},
        {R"({"logic":{"conditions":3}})", "Hiányzó vagy érvénytelen \"conditions\" lista.",
         "Missing or invalid \"conditions\" list."},
        {R"({"conditions":[1]})", "Érvénytelen elem a \"conditions\" listában.", "Invalid element in \"conditions\" list."},
        {R"({"conditions":[{"tag":"x"}]})", "Hiányzó feltételtípus.", "Missing condition type."},
    };
    for (const char* language : {"hu", "en"}) {
        test::useLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            SearchTree tree;
            // The tree is filled first: were it empty, a failed import that wiped it would look
            // the same as one that left it alone.
            tree.importJson(R"({"logic":{"operator":"OR","conditions":[{"type":"tag","tag":"keep"}]}})");
            const QString before = tree.toJson();
            try {
                tree.importJson(QString::fromUtf8(c.text));
                // Without this line an import that throws nothing would skip the message check in
                // silence.
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                // The std::string makes this a comparison of characters; two const char* would
                // compare addresses.
                EXPECT_EQ(e.message(), QString::fromUtf8(language == std::string("hu") ? c.hu : c.en));
            }
            EXPECT_EQ(tree.toJson(), before);
        }
    }
}

TEST(SearchTree, ImportCleansGroupsAndKeepsConditionsAsWritten)
{
    SearchTree tree;
    // Taken before the import, because the import must refill this same node: pointers to the root
    // stay good across it.
    SearchNode* const root = tree.root();
    // Depth 3 is allowed; a "planetInHouse" with a list is a group; "or" and "true" are not OR and denial.
    tree.importJson(R"({"version":2,"logic":{"operator":"or","negate":"true","extra":1,"conditions":[
        {"type":"planetInHouse","conditions":[{"conditions":[{"conditions":[]}]}]},
        {"house":3,"type":"planetInHouse","extra":"kept"}]}})");
    EXPECT_EQ(tree.root(), root);
    // Groups are written anew, so "version":2, the group's "extra" and its odd operator are gone.
    // The condition keeps its own key order, "house" before "type", and its unknown key.
    EXPECT_EQ(tree.toJson().toStdString(),
              R"({"version":1,"logic":{"type":"group","operator":"AND","negate":false,"conditions":[)"
              R"({"type":"group","operator":"AND","negate":false,"conditions":[{"type":"group","operator":"AND",)"
              R"("negate":false,"conditions":[{"type":"group","operator":"AND","negate":false,"conditions":[]}]}]},)"
              R"({"house":3,"type":"planetInHouse","extra":"kept"}]}})");
    // Height counts the levels of groups from the node down, itself included: the root and three
    // nested groups give 4. Depth starts at 0 in the root, so the innermost group has 3.
    EXPECT_EQ(root->height(), 4);
    EXPECT_EQ(root->items()[0]->items()[0]->items()[0]->depth(), 3);

    // A bare group is read as the root; a "logic" that is no map falls back to the bare group.
    tree.importJson(R"({"logic":5,"operator":"OR","negate":true,"conditions":[]})");
    EXPECT_EQ(tree.root()->op(), "OR");
    EXPECT_TRUE(tree.root()->negated());
    EXPECT_TRUE(tree.root()->items().empty());
}

TEST(SearchTree, LoadingTheFilterMap)
{
    // Two older groups and no "logicOperator": a root OR without a "negate" key.
    Json map = Json::parse(R"({"tags":["a"],"logicGroups":[
        {"operator":"OR","negate":true,"conditions":[{"type":"tag","tag":"x"}]},
        {"conditions":[{"type":"planetInHouse","planet":"A","house":4}]}]})");
    SearchTree tree;
    tree.load(map);
    // load() rewrites the caller's map, which is why the map is compared and not the tree. The
    // second group named neither operator nor denial and gets "AND" and false.
    EXPECT_EQ(map.dump(), R"({"tags":["a"],"logicGroups":[{"type":"group","operator":"OR","conditions":[)"
                          R"({"type":"group","operator":"OR","negate":true,"conditions":[{"type":"tag","tag":"x"}]},)"
                          R"({"type":"group","operator":"AND","negate":false,"conditions":[)"
                          R"({"type":"planetInHouse","planet":"A","house":4}]}]}]})");

    Json anded = Json::parse(R"({"logicOperator":"AND","logicGroups":[{"conditions":[]},{"conditions":[]}]})");
    tree.load(anded);
    // The old key is used up: its value becomes the operator of the root put around the two
    // groups.
    EXPECT_FALSE(anded.contains("logicOperator"));
    EXPECT_EQ(tree.root()->op(), "AND");

    // One group becomes the root with its own operator and denial; none gives a new group.
    Json one = Json::parse(R"({"logicOperator":"OR","logicGroups":[{"operator":"OR","negate":true,"conditions":null}]})");
    tree.load(one);
    // A single group gets no root around it, and its null "conditions" becomes an empty list.
    EXPECT_EQ(one.dump(), R"({"logicGroups":[{"type":"group","operator":"OR","negate":true,"conditions":[]}]})");
    Json none = Json::object();
    tree.load(none);
    EXPECT_EQ(tree.toJson().toStdString(), emptyDocument);
}

TEST(SearchTree, NewItemsHaveTheirDefaults)
{
    EXPECT_EQ(SearchTree::conditionKinds().size(), 11);
    EXPECT_EQ(SearchTree::patternKeys().size(), 10);
    EXPECT_EQ(SearchTree::newCondition("planetRange").dump(),
              R"({"type":"planetRange","planet":"A","mode":"between","fromZodiac":"a","fromDeg":0,"toZodiac":"a","toDeg":10})");
    // An unknown kind falls back to a "planetInHouse" condition.
    EXPECT_EQ(SearchTree::newCondition("nonsense").dump(), R"({"type":"planetInHouse","planet":"A","house":1})");
    EXPECT_EQ(SearchTree::newCondition("tag").dump(), R"({"type":"tag","tag":null})");
    // The first of the offered tags is the default; with none offered, as above, the tag is null.
    EXPECT_EQ(SearchTree::newCondition("tag", {"Work", "Family"}).dump(), R"({"type":"tag","tag":"Work"})");
    EXPECT_EQ(SearchTree::newCondition("houseLordInHouse").dump(), R"({"type":"houseLordInHouse","lordOf":1,"inHouse":2})");
    test::useLanguage("en");
    EXPECT_EQ(SearchTree::patternLabel("oldottoppozicio"), SearchTree::patternLabel("nevelooppozicio"));
}

} // namespace
} // namespace orvelle

namespace orvelle {
namespace {

// root: [tag a, group1: [group2: [tag b]], tag c]
struct SearchTreeMoves : ::testing::Test {
    SearchTree tree;
    // These pointers own nothing. A moved node keeps its address, but a group that a move empties
    // is removed from the tree, and its pointer must not be used after that.
    SearchNode* a;
    SearchNode* group1;
    SearchNode* group2;
    SearchNode* b;
    SearchNode* c;
    void SetUp() override
    {
        // There is no "logic" key, so the outer object itself is read as the root group.
        tree.importJson(R"({"conditions":[{"type":"tag","tag":"a"},{"conditions":[{"conditions":[
            {"type":"tag","tag":"b"}]}]},{"type":"tag","tag":"c"}]})");
        SearchNode* root = tree.root();
        a = root->items()[0].get();
        group1 = root->items()[1].get();
        group2 = group1->items()[0].get();
        b = group2->items()[0].get();
        c = root->items()[2].get();
    }
    // Leaves out the root's own operator and denial, so it tells just what stands where.
    QString order() const
    {
        return QString::fromStdString(tree.root()->toJson()["conditions"].dump());
    }
};

TEST_F(SearchTreeMoves, DropJustAboveOrBelowChangesNothingAndOtherZonesReorder)
{
    const QString before = order();
    // The index names a gap in the list as it is before the move. The first item lies between gaps
    // 0 and 1, so both leave it in place and return false.
    EXPECT_FALSE(tree.move(a, tree.root(), 0));
    EXPECT_FALSE(tree.move(a, tree.root(), 1));
    EXPECT_EQ(order(), before);
    // Gap 3 is below the last of three items. Once the moved item has left index 0 the others
    // shift up, so it ends at index 2.
    EXPECT_TRUE(tree.move(a, tree.root(), 3));
    EXPECT_EQ(tree.root()->items()[2].get(), a);
    EXPECT_TRUE(tree.move(a, tree.root(), 0));
    EXPECT_EQ(order(), before);
}

TEST_F(SearchTreeMoves, AGroupNeverGoesIntoItselfOrTooDeep)
{
    const QString before = order();
    EXPECT_FALSE(tree.move(group1, group1, 0));
    EXPECT_FALSE(tree.move(group1, group2, 0));
    // group1 has height 2: into depth 1 is fine (1 + 2 = 3), into depth 2 is not.
    SearchNode* deep = group2;
    tree.root()->insert(SearchNode::newGroup());
    SearchNode* sibling = tree.root()->items().back().get();
    EXPECT_TRUE(tree.canDrop(group1, sibling));
    SearchNode* inner = sibling->insert(SearchNode::newGroup());
    EXPECT_FALSE(tree.canDrop(group1, inner));
    // A condition adds no level of groups, so it may go into a group at depth 2 where a group of
    // height 2 may not.
    EXPECT_TRUE(tree.canDrop(b, deep));
    EXPECT_TRUE(tree.canDrop(a, inner));
    // The whole text now differs by the added groups; an equal count of "tag" shows that no
    // condition was lost or doubled.
    EXPECT_EQ(order().count("tag"), before.count("tag"));
}

TEST_F(SearchTreeMoves, MovingTheOnlyItemOutRemovesEveryEmptiedAncestor)
{
    // Taking the one condition out empties the inner group, whose removal empties the outer one,
    // so both go and three conditions stand side by side.
    EXPECT_TRUE(tree.move(b, tree.root(), 0));
    EXPECT_EQ(order().toStdString(),
              R"([{"type":"tag","tag":"b"},{"type":"tag","tag":"a"},{"type":"tag","tag":"c"}])");
    // Removing the last items leaves the root, which stays.
    tree.remove(tree.root()->items()[0].get());
    tree.remove(a);
    tree.remove(c);
    // Asking to remove the root itself must leave it standing.
    tree.remove(tree.root());
    EXPECT_EQ(order().toStdString(), "[]");
}

} // namespace
} // namespace orvelle
