/*
 * Keeps the search conditions as a tree of owned nodes and converts it to and from JSON. Stored
 * maps come in through load(), which folds the groups it finds into one root; imported text passes
 * sanitizeGroup() first and touches the tree only once all of it is accepted. Each group owns its
 * items and each item points back at its group, a link that insert() and take() maintain and that
 * the depth checks, moves and removals follow. Edits stay in memory until store() writes them to
 * the filter map.
 */
#include "ui/browser/search_tree.h"

#include "core/text/texts.h"

#include <algorithm>

namespace orvelle {

namespace {

// The key is what the JSON holds, so a renamed one no longer matches maps already written; the
// other two strings are only shown.
struct Labelled {
    const char* key;
    const char* hu;
    const char* en;
};

// Sets the menu order and also what sanitizeGroup() accepts. A kind added here needs its own
// branch in newCondition(), where an unmatched one gets the field of "tag".
constexpr Labelled kinds[] = {
    {"planetInHouse", "Bolygó házban", "Planet in house"},
    {"planetInZodiac", "Bolygó jegyben", "Planet in zodiac"},
    {"planetInDecade", "Bolygó dekádban", "Planet in decade"},
    {"planetAspect", "Bolygó fényszöge", "Planet aspect"},
    {"planetRange", "Bolygó pozíciója (tól-ig)", "Planet position (from-to)"},
    {"housePosition", "Ház jegyben", "House in zodiac"},
    {"houseInDecade", "Ház dekádban", "House in decade"},
    {"houseLordInHouse", "Ház ura házban", "House lord in house"},
    {"houseRange", "Ház pozíciója (tól-ig)", "House position (from-to)"},
    {"aspectPattern", "Sugárzási sorozat", "Aspect pattern"},
    {"tag", "Címke", "Tag"},
};

// "oldottoppozicio" is reported apart from "nevelooppozicio" but shown under the same name.
constexpr Labelled patterns[] = {
    {"gyertyatarto", "Gyertyatartó", "Candle stick"},
    {"keresztkvadrat", "Keresztkvadrát", "Grand cross"},
    {"nagytrigon", "Nagytrigon", "Grand trine"},
    {"nevelooppozicio", "Nevelő oppozíció", "Teaching opposition"},
    {"oldottkvadrat1", "Oldott kvadrát 1.", "Resolved square 1"},
    {"oldottkvadrat2", "Oldott kvadrát 2.", "Resolved square 2"},
    {"oldottoppozicio", "Nevelő oppozíció", "Teaching opposition"},
    {"sarkany", "Sárkány", "Dragon"},
    {"stellium", "Stellium", "Stellium"},
    {"tkvadrat", "T-kvadrát", "T-square"},
};

constexpr Labelled modes[] = {
    {"between", "között", "between"},
    {"gt", "nagyobb, mint", "greater than"},
    {"lt", "kisebb, mint", "less than"},
};

template <size_t N>
QStringList keysOf(const Labelled (&table)[N])
{
    QStringList out;
    for (const Labelled& l : table)
        out << QString::fromUtf8(l.key);
    return out;
}

template <size_t N>
QString labelOf(const Labelled (&table)[N], const QString& key)
{
    for (const Labelled& l : table)
        if (key == QLatin1String(l.key))
            return Texts::pick(QString::fromUtf8(l.hu), QString::fromUtf8(l.en));
    return {};
}

// Never returns, so callers can go on to use what they just checked without an else.
[[noreturn]] void formatError(const char* hu, const char* en)
{
    throw Error(Texts::pick(QString::fromUtf8(hu), QString::fromUtf8(en)));
}

// Only a JSON true counts: a missing key, 1 or "true" reads as false, where a bare get<bool>()
// would throw on the wrong type.
bool isTrue(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

// Anything but the exact string "OR" means AND, a lowercase "or" included.
QString operatorOf(const Json& map)
{
    const auto it = map.find("operator");
    return it != map.end() && it->is_string() && it->get<std::string>() == "OR" ? QStringLiteral("OR")
                                                                                 : QStringLiteral("AND");
}

} // namespace

// ---- SearchNode ----

std::unique_ptr<SearchNode> SearchNode::newGroup()
{
    std::unique_ptr<SearchNode> node(new SearchNode);
    node->m_group = true;
    node->m_negate = false;
    return node;
}

std::unique_ptr<SearchNode> SearchNode::fromJson(const Json& item)
{
    std::unique_ptr<SearchNode> node(new SearchNode);
    if (!SearchTree::isGroup(item)) {
        // Whatever isGroup() refuses, even a value that is no object, is copied whole, so keys
        // unknown here survive a load and store.
        node->m_condition = item;
        return node;
    }
    node->m_group = true;
    node->m_operator = operatorOf(item);
    node->m_negate = isTrue(item, "negate");
    const auto list = item.find("conditions");
    if (list != item.end() && list->is_array())
        for (const Json& child : *list)
            node->insert(fromJson(child));
    return node;
}

bool SearchNode::negated() const { return m_negate.value_or(false); }

void SearchNode::setNegated(bool on)
{
    if (m_group)
        m_negate = on;
    else
        m_condition["negate"] = on;
}

// Takes ownership and sets the back link. With 2 items, an index of -1 or 5 becomes 2 and appends.
// The returned pointer stays valid when the vector grows, since only the owning pointers move.
SearchNode* SearchNode::insert(std::unique_ptr<SearchNode> item, int index)
{
    item->m_parent = this;
    SearchNode* raw = item.get();
    if (index < 0 || index > int(m_items.size()))
        index = int(m_items.size());
    m_items.insert(m_items.begin() + index, std::move(item));
    return raw;
}

// Looks among the direct items only and gives null for anything else. The caller owns the detached
// subtree; dropping the result destroys it, which is how remove() deletes.
std::unique_ptr<SearchNode> SearchNode::take(SearchNode* item)
{
    const int i = indexOf(item);
    if (i < 0)
        return nullptr;
    std::unique_ptr<SearchNode> out = std::move(m_items[size_t(i)]);
    m_items.erase(m_items.begin() + i);
    out->m_parent = nullptr;
    return out;
}

int SearchNode::indexOf(const SearchNode* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

int SearchNode::depth() const
{
    int d = 0;
    for (const SearchNode* p = m_parent; p; p = p->m_parent)
        ++d;
    return d;
}

// Counts levels of groups, so conditions add nothing: an empty group gives 1, a group holding one
// group of conditions gives 1 + 1 = 2.
int SearchNode::height() const
{
    if (!m_group)
        return 0;
    int deepest = 0;
    for (const auto& item : m_items)
        deepest = std::max(deepest, item->height());
    return 1 + deepest;
}

// The walk starts at this node itself, which is what lets canDrop() refuse a group dropped into
// itself.
bool SearchNode::isWithin(const SearchNode* other) const
{
    for (const SearchNode* p = this; p; p = p->m_parent)
        if (p == other)
            return true;
    return false;
}

Json SearchNode::toJson() const
{
    if (!m_group)
        return m_condition;
    Json out = Json::object();
    out["type"] = "group";
    out["operator"] = toStd(m_operator);
    if (m_negate)
        out["negate"] = *m_negate;
    Json list = Json::array();
    for (const auto& item : m_items)
        list.push_back(item->toJson());
    out["conditions"] = std::move(list);
    return out;
}

// ---- SearchTree ----

SearchTree::SearchTree() : m_root(SearchNode::newGroup()) {}

// The "conditions" key is enough whatever "type" says: {"type": "tag", "conditions": []} is a
// group.
bool SearchTree::isGroup(const Json& item)
{
    if (!item.is_object())
        return false;
    const auto type = item.find("type");
    return (type != item.end() && type->is_string() && type->get<std::string>() == "group") || item.contains("conditions");
}

QStringList SearchTree::conditionKinds() { return keysOf(kinds); }
QString SearchTree::conditionLabel(const QString& kind) { return labelOf(kinds, kind); }
QStringList SearchTree::patternKeys() { return keysOf(patterns); }
QString SearchTree::patternLabel(const QString& key) { return labelOf(patterns, key); }
QStringList SearchTree::rangeModes() { return keysOf(modes); }
QString SearchTree::rangeModeLabel(const QString& mode) { return labelOf(modes, mode); }

Json SearchTree::newRange()
{
    Json out = Json::object();
    out["mode"] = "between";
    out["fromZodiac"] = "a";
    out["fromDeg"] = 0;
    out["toZodiac"] = "a";
    out["toDeg"] = 10;
    return out;
}

Json SearchTree::newGroup() { return SearchNode::newGroup()->toJson(); }

Json SearchTree::newCondition(const QString& kind, const QStringList& tags)
{
    const QString k = conditionKinds().contains(kind) ? kind : QStringLiteral("planetInHouse");
    Json c = Json::object();
    c["type"] = toStd(k);
    // Puts the range keys directly into the condition, beside "planet" or "house", not under a key
    // of their own.
    auto withRange = [&c] {
        const Json range = newRange();
        for (auto it = range.begin(); it != range.end(); ++it)
            c[it.key()] = it.value();
    };
    if (k == QLatin1String("planetInHouse")) {
        c["planet"] = "A";
        c["house"] = 1;
    } else if (k == QLatin1String("planetInZodiac")) {
        c["planet"] = "A";
        c["zodiac"] = "a";
    } else if (k == QLatin1String("planetInDecade")) {
        c["planet"] = "A";
        c["decade"] = "!";
    } else if (k == QLatin1String("planetAspect")) {
        c["planet1"] = "A";
        c["planet2"] = "B";
        c["aspect"] = "W";
    } else if (k == QLatin1String("planetRange")) {
        c["planet"] = "A";
        withRange();
    } else if (k == QLatin1String("housePosition")) {
        c["house"] = 1;
        c["zodiac"] = "a";
    } else if (k == QLatin1String("houseInDecade")) {
        c["house"] = 1;
        c["decade"] = "!";
    } else if (k == QLatin1String("houseLordInHouse")) {
        c["lordOf"] = 1;
        c["inHouse"] = 2;
    } else if (k == QLatin1String("houseRange")) {
        c["house"] = 1;
        withRange();
    } else if (k == QLatin1String("aspectPattern")) {
        c["pattern"] = "gyertyatarto";
    } else {
        c["tag"] = tags.isEmpty() ? Json(nullptr) : Json(toStd(tags.first()));
    }
    return c;
}

// Replaces the root node, unlike importJson() and reset(), so node pointers from before the call
// no longer hold.
void SearchTree::load(Json& filterMap)
{
    if (!filterMap.is_object())
        filterMap = Json::object();
    const auto groups = filterMap.find("logicGroups");
    std::vector<std::unique_ptr<SearchNode>> loaded;
    if (groups != filterMap.end() && groups->is_array())
        for (const Json& g : *groups)
            if (g.is_object()) {
                // Forcing the type on a copy makes an entry with neither "type" nor "conditions"
                // load as an empty group; otherwise it would become a condition in the root's
                // place.
                Json asGroup = g;
                asGroup["type"] = "group";
                loaded.push_back(SearchNode::fromJson(asGroup));
            }
    if (loaded.empty()) {
        m_root = SearchNode::newGroup();
    } else if (loaded.size() == 1) {
        m_root = std::move(loaded.front());
    } else {
        // Older maps combined their groups with "logicOperator"; OR unless it is "AND", and no negation.
        const auto logic = filterMap.find("logicOperator");
        std::unique_ptr<SearchNode> root = SearchNode::fromJson(Json{{"type", "group"}});
        root->setOp(logic != filterMap.end() && logic->is_string() && logic->get<std::string>() == "AND"
                        ? QStringLiteral("AND")
                        : QStringLiteral("OR"));
        // fromJson() has just set the flag to false; with no value, toJson() leaves "negate" out
        // for this added root.
        root->m_negate.reset();
        for (auto& g : loaded)
            root->insert(std::move(g));
        m_root = std::move(root);
    }
    // After this the map holds one group, so the next load() takes the single-group path. The old
    // operator lives on in the root, and its key can go.
    store(filterMap);
    filterMap.erase("logicOperator");
}

void SearchTree::store(Json& filterMap) const { filterMap["logicGroups"] = Json::array({m_root->toJson()}); }

Json SearchTree::exportData() const
{
    Json doc = Json::object();
    doc["version"] = 1;
    doc["logic"] = m_root->toJson();
    return doc;
}

QString SearchTree::toJson() const { return fromStd(exportData().dump()); }
QString SearchTree::toIndentedJson() const { return fromStd(exportData().dump(2)); }

// Builds a new group with just its four keys, dropping extra ones, while a condition is copied
// whole once its type is known. The root counts as depth 0, so groups may nest three levels below
// it; one at depth 4 is refused.
Json SearchTree::sanitizeGroup(const Json& group, int depth)
{
    if (depth > maxDepth)
        formatError("A csoportok beágyazása túl mély.", "Group nesting too deep.");
    const auto list = group.find("conditions");
    if (list == group.end() || !list->is_array())
        formatError("Hiányzó vagy érvénytelen \"conditions\" lista.", "Missing or invalid \"conditions\" list.");
    const QStringList known = conditionKinds();
    Json items = Json::array();
    for (const Json& item : *list) {
        if (!item.is_object())
            formatError("Érvénytelen elem a \"conditions\" listában.", "Invalid element in \"conditions\" list.");
        // Comes before the type check because a group may have no "type" and would fail there.
        if (isGroup(item)) {
            items.push_back(sanitizeGroup(item, depth + 1));
            continue;
        }
        const auto type = item.find("type");
        if (type == item.end() || !type->is_string())
            formatError("Hiányzó feltételtípus.", "Missing condition type.");
        const QString kind = fromStd(type->get<std::string>());
        if (!known.contains(kind))
            throw Error(Texts::get()->errUnknownConditionType(kind));
        items.push_back(item);
    }
    Json out = Json::object();
    out["type"] = "group";
    out["operator"] = toStd(operatorOf(group));
    out["negate"] = isTrue(group, "negate");
    out["conditions"] = std::move(items);
    return out;
}

void SearchTree::importJson(const QString& text)
{
    Json doc;
    try {
        doc = Json::parse(text.toStdString());
    } catch (const Json::exception&) {
        formatError("Érvénytelen JSON.", "Invalid JSON.");
    }
    if (!doc.is_object())
        formatError("A JSON gyökere egy objektum kell legyen.", "JSON root must be an object.");
    const Json* group = nullptr;
    // An exported document has its group under "logic"; a bare group is accepted too, as long as
    // "logic" is absent or no object.
    if (const auto logic = doc.find("logic"); logic != doc.end() && logic->is_object())
        group = &*logic;
    else if (doc.contains("conditions"))
        group = &doc;
    else
        formatError("Nem található feltétel a JSON-ban.", "No condition found in JSON.");
    // Every check that can refuse the text is done before the root is cleared, so an error leaves
    // the old tree in place.
    const Json clean = sanitizeGroup(*group, 0);
    std::unique_ptr<SearchNode> fresh = SearchNode::fromJson(clean);
    // The root node keeps its identity; only its contents change.
    m_root->clear();
    m_root->setOp(fresh->op());
    m_root->setNegated(fresh->negated());
    while (!fresh->items().empty())
        m_root->insert(fresh->take(fresh->items().front().get()));
}

bool SearchTree::canDrop(const SearchNode* item, const SearchNode* group) const
{
    if (!item || !group || !group->isGroup() || !group->isWithin(m_root.get()))
        return false;
    if (!item->isGroup())
        return true;
    // A moved group lands one level below the target and its height counts itself, so the sum is
    // the depth of its deepest group. One of height 2 fits into a target at depth 1 (1 + 2 = 3)
    // but not at depth 2 (4).
    return !group->isWithin(item) && group->depth() + item->height() <= maxDepth;
}

bool SearchTree::move(SearchNode* item, SearchNode* group, int index)
{
    // Refusing the root and detached nodes here also guarantees that parent() below is not null.
    if (!item || item == m_root.get() || !item->isWithin(m_root.get()) || !canDrop(item, group))
        return false;
    SearchNode* source = item->parent();
    const int old = source->indexOf(item);
    if (source == group && (index == old || index == old + 1))
        return false;
    std::unique_ptr<SearchNode> taken = source->take(item);
    if (source == group) {
        // Taking the item out shifts the later ones down. In a, b, c, moving a (0) to index 3
        // inserts at 2 and gives b, c, a; moving c (2) to 0 needs no correction.
        group->insert(std::move(taken), old < index ? index - 1 : index);
        return true;
    }
    // Inserting comes before the cleanup: the index still counts the source group when that is an
    // item of the target, and a target holding nothing else would be emptied and removed itself.
    group->insert(std::move(taken), index);
    // The target is never inside the emptied chain: it holds the item now.
    for (SearchNode* emptied = source; emptied != m_root.get() && emptied->items().empty();) {
        // Read first, because the dropped result of take() destroys the emptied group.
        SearchNode* parent = emptied->parent();
        parent->take(emptied);
        emptied = parent;
    }
    return true;
}

// Destroys the item with all it holds, so pointers to it, or to groups the cascade removes, are
// dead afterwards. If a group's only item is a group with one condition, removing that condition
// takes both groups, unless the outer one is the root.
void SearchTree::remove(SearchNode* item)
{
    if (!item || item == m_root.get() || !item->isWithin(m_root.get()))
        return;
    SearchNode* source = item->parent();
    source->take(item);
    for (SearchNode* emptied = source; emptied != m_root.get() && emptied->items().empty();) {
        SearchNode* parent = emptied->parent();
        parent->take(emptied);
        emptied = parent;
    }
}

// Empties the root in place, so pointers to it stay valid while those to its former items do not.
void SearchTree::reset()
{
    m_root->clear();
    m_root->setOp(QStringLiteral("AND"));
    m_root->setNegated(false);
}

} // namespace orvelle
