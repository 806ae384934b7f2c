#pragma once
// Small insertion-ordered containers. The settings tables, colour tables and result records
// keep their entries in the order they were put in (that order is written to the JSON and
// shown), and they are small, so a vector with linear lookup is enough.
#include "core/errors.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace orvelle {

template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries)
            insert(e.first, e.second);
    }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    iterator find(const K& key)
    {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
    }
    const_iterator find(const K& key) const
    {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
    }
    bool contains(const K& key) const { return find(key) != end(); }

    // A present key keeps its place and gets the new value; a new key goes to the end.
    void insert(const K& key, V value)
    {
        auto it = find(key);
        if (it != end())
            it->second = std::move(value);
        else
            m_entries.emplace_back(key, std::move(value));
    }

    V& operator[](const K& key)
    {
        auto it = find(key);
        if (it != end())
            return it->second;
        m_entries.emplace_back(key, V{});
        return m_entries.back().second;
    }

    const V& at(const K& key) const
    {
        auto it = find(key);
        if (it == end())
            throw Error(QStringLiteral("No element"));
        return it->second;
    }
    V& at(const K& key)
    {
        auto it = find(key);
        if (it == end())
            throw Error(QStringLiteral("No element"));
        return it->second;
    }

    V value(const K& key, V fallback = V{}) const
    {
        auto it = find(key);
        return it == end() ? fallback : it->second;
    }

    bool remove(const K& key)
    {
        auto it = find(key);
        if (it == end())
            return false;
        m_entries.erase(it);
        return true;
    }

    std::vector<K> keys() const
    {
        std::vector<K> out;
        out.reserve(m_entries.size());
        for (const Entry& e : m_entries)
            out.push_back(e.first);
        return out;
    }

    bool operator==(const OrderedMap& other) const { return m_entries == other.m_entries; }

private:
    std::vector<Entry> m_entries;
};

template <typename T>
class OrderedSet {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> items)
    {
        for (const T& t : items)
            insert(t);
    }

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    qsizetype size() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    const T& at(qsizetype i) const { return m_items.at(size_t(i)); }

    bool contains(const T& item) const { return std::find(m_items.begin(), m_items.end(), item) != m_items.end(); }
    // Returns false when the item was already present (its place is kept).
    bool insert(const T& item)
    {
        if (contains(item))
            return false;
        m_items.push_back(item);
        return true;
    }
    bool remove(const T& item)
    {
        auto it = std::find(m_items.begin(), m_items.end(), item);
        if (it == m_items.end())
            return false;
        m_items.erase(it);
        return true;
    }
    const std::vector<T>& items() const { return m_items; }
    // Items already distinct, in their order: the set that inserting them one by one gives, made without the
    // lookups.
    static OrderedSet fromDistinct(std::vector<T> items)
    {
        OrderedSet set;
        set.m_items = std::move(items);
        return set;
    }

    bool operator==(const OrderedSet& other) const { return m_items == other.m_items; }

private:
    std::vector<T> m_items;
};

} // namespace orvelle
