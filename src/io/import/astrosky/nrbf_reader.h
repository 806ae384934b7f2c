#pragma once
// MS-NRBF object graphs (.NET binary serialisation) read into a plain tree: class instances
// become objects with their class name and named members, arrays lists, strings and primitives
// plain values; references are resolved. Objects and lists live in the graph's arenas and are
// referred to by index, so shared and cyclic structures need no shared ownership.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <variant>
#include <vector>

namespace orvelle {

struct NrbfNull {
    bool operator==(const NrbfNull&) const = default;
};
struct NrbfObjectRef {
    qsizetype index = -1;
    bool operator==(const NrbfObjectRef&) const = default;
};
struct NrbfListRef {
    qsizetype index = -1;
    bool operator==(const NrbfListRef&) const = default;
};

using NrbfValue = std::variant<NrbfNull, bool, qint64, double, QString, QByteArray, NrbfObjectRef, NrbfListRef>;

struct NrbfObject {
    QString className;
    QStringList memberNames; // insertion order; a repeated name keeps its first place
    std::vector<NrbfValue> memberValues;

    const NrbfValue* member(const QString& name) const;
};

struct NrbfList {
    std::vector<NrbfValue> items;
};

struct NrbfGraph {
    NrbfValue root;
    std::vector<NrbfObject> objects;
    std::vector<NrbfList> lists;

    const NrbfObject* object(const NrbfValue& v) const;
    const NrbfList* list(const NrbfValue& v) const;
};

class NrbfReader {
public:
    // Elements all arrays of one file may hold together; null runs count too.
    static constexpr qint64 kElementBudget = 16 * 1024 * 1024;

    explicit NrbfReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    // The whole stream; every failure is a FormatError with a Hungarian message.
    NrbfGraph readRoot();

private:
    QByteArray m_bytes;
};

} // namespace orvelle
