#pragma once
// The detailed search's tree of conditions: groups and conditions as nodes with identity, so the
// builder can move and drop them by node, and their JSON form (the filter map's "logicGroups",
// the exported, imported and saved document).
#include "core/json.h"
#include "storage/search_codes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace orvelle {

// One item of the tree. A group holds its items in display order; a condition keeps its own map
// (its key order and any extra keys) as it was written or imported.
class SearchNode {
public:
    static std::unique_ptr<SearchNode> newGroup();
    // Builds a node from a map by the item kind rule; groups are read without any check.
    static std::unique_ptr<SearchNode> fromJson(const Json& item);

    bool isGroup() const { return m_group; }
    SearchNode* parent() const { return m_parent; }

    // Group fields. A missing negation reads as not denied and is written as absent.
    QString op() const { return m_operator; }
    void setOp(const QString& op) { m_operator = op == QLatin1String("OR") ? QStringLiteral("OR") : QStringLiteral("AND"); }
    bool negated() const;
    void setNegated(bool on);
    const std::vector<std::unique_ptr<SearchNode>>& items() const { return m_items; }

    // Condition fields.
    const Json& condition() const { return m_condition; }
    Json& condition() { return m_condition; }

    // Appends or inserts an item at index (clamped); returns it.
    SearchNode* insert(std::unique_ptr<SearchNode> item, int index = -1);
    // Takes the item out of its group.
    std::unique_ptr<SearchNode> take(SearchNode* item);
    int indexOf(const SearchNode* item) const;
    void clear() { m_items.clear(); }

    // The root has depth 0; the height of a group with no group among its items is 1.
    int depth() const;
    int height() const;
    // True when this node is `other` or lies inside it.
    bool isWithin(const SearchNode* other) const;

    Json toJson() const;

private:
    friend class SearchTree;
    SearchNode() = default;
    bool m_group = false;
    QString m_operator = QStringLiteral("AND");
    std::optional<bool> m_negate;
    Json m_condition;
    std::vector<std::unique_ptr<SearchNode>> m_items;
    SearchNode* m_parent = nullptr;
};

class SearchTree {
public:
    static constexpr int maxDepth = 3;

    SearchTree();

    // The item kind rule: a group when its "type" is "group" or it has a "conditions" key.
    static bool isGroup(const Json& item);
    // The eleven kind keys in menu order, and their labels in the current language.
    static QStringList conditionKinds();
    static QString conditionLabel(const QString& kind);
    static QStringList patternKeys();
    static QString patternLabel(const QString& key);
    static QStringList rangeModes();
    static QString rangeModeLabel(const QString& mode);

    // A new condition of the kind with its defaults (an unknown kind gives "planetInHouse");
    // the default tag is the first of `tags`, null when there is none.
    static Json newCondition(const QString& kind, const QStringList& tags = {});
    static Json newGroup();
    static Json newRange();

    // Loads the filter map's "logicGroups" (the older multi-group form included) and rewrites the
    // map to hold the one root group, without "logicOperator".
    void load(Json& filterMap);
    // Writes the tree back into the filter map's "logicGroups".
    void store(Json& filterMap) const;

    SearchNode* root() const { return m_root.get(); }

    Json exportData() const;
    QString toJson() const;
    // The document indented by two spaces per level, as the export dialog shows it.
    QString toIndentedJson() const;
    // Replaces the tree by the one in the text; throws Error with the message for the user and
    // leaves the tree unchanged on any failure.
    void importJson(const QString& text);
    void reset();

    // Whether the item may go into the group's items: never into itself or a group inside it,
    // and no group deeper than maxDepth.
    bool canDrop(const SearchNode* item, const SearchNode* group) const;
    // Moves the item to the index of the group's items (the index counts the drop zones, so a
    // drop just above or below the item changes nothing); a source group left empty is removed
    // with every ancestor it leaves empty. False when refused or when the item is not in the tree.
    bool move(SearchNode* item, SearchNode* group, int index);
    // Removes an item with the same cascade; the root stays.
    void remove(SearchNode* item);

    // Cleans one group for import (throws Error with the message for the user).
    static Json sanitizeGroup(const Json& group, int depth);

private:
    std::unique_ptr<SearchNode> m_root;
};

} // namespace orvelle
