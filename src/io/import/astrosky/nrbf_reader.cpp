/*
 * Decodes a .NET binary serialisation stream into an NrbfGraph. NrbfReader::readRoot hands its
 * bytes to a Parser, whose readValue dispatches on a record type byte and recurses through classes
 * and arrays. Objects and lists go into two arenas and are named by index, while m_objects maps
 * stream ids to the values read so far. A reference to an id not read yet stays an IdRef until
 * run() has consumed the stream and walks the graph from the root. Only then do the intermediate
 * values become public NrbfValue ones; a malformed stream or an exceeded limit ends the parse with
 * a format error.
 */
#include "io/import/astrosky/nrbf_reader.h"

#include "io/import/import_error.h"
#include "io/import/little_endian_reader.h"

#include <QHash>
#include <optional>

namespace orvelle {

namespace {

// Bounds the recursion of readValue, and with it the call stack; depth 128 still passes, 129
// fails.
constexpr int kMaxDepth = 128;
constexpr qint64 kMaxMembers = 10000;
// Applies to each dimension and to the product of all dimensions of one array;
// NrbfReader::kElementBudget limits the arrays of a file together.
constexpr qint64 kMaxArray = 1000000;
constexpr qint64 kMaxObjects = 500000;
constexpr qint64 kMaxString = 67108864;

// A reference met before its target was registered; resolved() swaps it for the target once the
// stream has been read.
struct IdRef {
    qint32 id;
};
// Consecutive null elements of an array held as a single entry. The count is validated in
// readArrayValues, not where it is read.
struct NullRun {
    qint64 count;
};
struct MessageEnd {};

using Raw = std::variant<NrbfNull, bool, qint64, double, QString, QByteArray, NrbfObjectRef, NrbfListRef, IdRef,
                         NullRun, MessageEnd>;

// names and values run in parallel: the value at an index belongs to the name at the same index.
struct RawObject {
    QString className;
    QStringList names;
    std::vector<Raw> values;
};

struct MemberType {
    int binaryType = 0;
    int primitiveType = 0;
};

// typed is false for class records that carry no member types; types is then empty and must not be
// indexed.
struct ClassInfo {
    QString name;
    QStringList members;
    std::vector<MemberType> types;
    bool typed = false;
};

class Parser {
public:
    explicit Parser(const QByteArray& bytes) : m_in(bytes, QStringLiteral("A AstroSky bináris fájl csonka vagy sérült."))
    {
    }

    NrbfGraph run();

private:
    int readByte() { return m_in.readUint8(); }
    qint32 readInt32() { return m_in.readInt32(); }
    qint64 read7BitInt();
    QString readString();
    Raw readPrimitive(int type);
    Raw readValue(int depth);
    Raw readClass(int depth, bool hasLibrary, bool hasTypes, bool system);
    Raw readClassWithId(int depth);
    void readMembers(qsizetype object, const ClassInfo& info, int depth);
    MemberType readMemberType(int binaryType);
    Raw readSingleArray(int depth, int recordType);
    Raw readBinaryArray(int depth);
    void readArrayValues(qsizetype list, qint64 count, std::optional<int> primitive, int depth);
    void registerValue(qint32 id, const Raw& value, const QString& typeName = {});
    void addElements(qint64 n);
    Raw resolved(const Raw& v) const;
    NrbfValue finalValue(const Raw& v) const;

    LittleEndianReader m_in;
    QHash<qint32, Raw> m_objects;
    // Layouts keyed by the id of the object that first carried them; readClassWithId uses that id
    // to read further instances.
    QHash<qint32, ClassInfo> m_classes;
    qint64 m_registered = 0;
    qint64 m_elements = 0;
    std::vector<RawObject> m_arenaObjects;
    std::vector<std::vector<Raw>> m_arenaLists;
};

// Seven bits per byte, lowest group first, with the high bit set while more follow: AC 02 gives 44
// + (2 << 7) = 300. Five bytes can carry 35 bits, hence the 64-bit result; a fifth byte that still
// announces another is an error.
qint64 Parser::read7BitInt()
{
    qint64 value = 0;
    for (int i = 0; i < 5; ++i) {
        const int b = readByte();
        value |= qint64(b & 0x7F) << (7 * i);
        if (!(b & 0x80))
            return value;
    }
    failFormat(QStringLiteral("Hibás AstroSky szövegméret."));
}

QString Parser::readString()
{
    const qint64 length = read7BitInt();
    // Checked before any text byte is read, since the prefix can announce far more than the limit.
    if (length < 0 || length > kMaxString)
        failFormat(QStringLiteral("Hibás AstroSky szövegmező."));
    return QString::fromUtf8(m_in.readView(length));
}

Raw Parser::readPrimitive(int type)
{
    switch (type) {
    case 1: return readByte() != 0;
    case 2: return qint64(readByte());
    case 3: {
        // The lead byte of a UTF-8 character tells its length, so it is only peeked at and then
        // read again with the rest: C3 means two bytes, E2 three.
        const int first = m_in.peekUint8();
        const int n = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        return QString::fromUtf8(m_in.readView(n));
    }
    case 5: return readString();
    case 6: return m_in.readDouble();
    case 7: return qint64(m_in.readInt16());
    case 8: return qint64(readInt32());
    // These types all occupy eight bytes and come out as the plain 64-bit number, so dates and
    // time spans stay undecoded.
    case 9:
    case 12:
    case 13:
    case 16: return m_in.readInt64();
    case 10: return qint64(m_in.readInt8());
    case 11: return double(m_in.readFloat());
    case 14: return qint64(m_in.readUint16());
    case 15: return qint64(m_in.readUint32());
    case 17: return NrbfNull{};
    case 18: return readString();
    default: failFormat(QStringLiteral("Nem támogatott AstroSky alaptípus: %1.").arg(type));
    }
}

// Makes a value reachable by its stream id. Ids must be unique and not zero, because a second
// value under one id would make references depend on the reading order.
void Parser::registerValue(qint32 id, const Raw& value, const QString& typeName)
{
    const bool repeated = m_objects.contains(id);
    if (id == 0 || repeated)
        failFormat(QStringLiteral("Hibás AstroSky objektumazonosító: %1 (%2) a %3. bájtnál (ismételt: %4).")
                 .arg(id)
                 .arg(typeName)
                 .arg(m_in.position())
                 .arg(repeated ? QStringLiteral("true") : QStringLiteral("false")));
    m_objects.insert(id, value);
    if (++m_registered > kMaxObjects)
        failFormat(QStringLiteral("Túl sok AstroSky objektum."));
}

// Called with the declared length before the elements are read, so an oversized claim fails early.
// Sixteen arrays of 1000000 elements fit the budget of 16777216, a seventeenth does not.
void Parser::addElements(qint64 n)
{
    m_elements += n;
    if (m_elements > NrbfReader::kElementBudget)
        failFormat(QStringLiteral("Az AstroSky tömb túl nagy."));
}

// Reads whatever follows the type code for this member. The type names and library id are dropped,
// but they must be consumed to keep the stream aligned.
MemberType Parser::readMemberType(int binaryType)
{
    MemberType t{binaryType, 0};
    switch (binaryType) {
    case 0:
    case 7: t.primitiveType = readByte(); break;
    case 3: readString(); break;
    case 4:
        readString();
        readInt32();
        break;
    case 1:
    case 2:
    case 5:
    case 6: break;
    default: failFormat(QStringLiteral("Nem támogatott AstroSky mezőtípus: %1.").arg(binaryType));
    }
    return t;
}

void Parser::readMembers(qsizetype object, const ClassInfo& info, int depth)
{
    for (qsizetype i = 0; i < info.members.size(); ++i) {
        // Only members declared primitive are stored bare, without a record type byte; the others,
        // and all members of an untyped class, are full records.
        const bool primitive = info.typed && info.types[size_t(i)].binaryType == 0;
        Raw v = primitive ? readPrimitive(info.types[size_t(i)].primitiveType) : readValue(depth + 1);
        // Fetched only after the value has been read: a nested class may grow m_arenaObjects and
        // move its elements, which would leave an earlier reference dangling.
        RawObject& o = m_arenaObjects[size_t(object)];
        const qsizetype at = o.names.indexOf(info.members[i]);
        // For a repeated name the later value wins but keeps the place of the first.
        if (at >= 0) {
            o.values[size_t(at)] = std::move(v);
        } else {
            o.names.append(info.members[i]);
            o.values.push_back(std::move(v));
        }
    }
}

Raw Parser::readClass(int depth, bool hasLibrary, bool hasTypes, bool)
{
    const qint32 id = readInt32();
    ClassInfo info;
    info.name = readString();
    const qint32 count = readInt32();
    if (count < 0 || count > kMaxMembers)
        failFormat(QStringLiteral("Érvénytelen AstroSky tömbméret."));
    for (qint32 i = 0; i < count; ++i)
        info.members.append(readString());
    if (hasTypes) {
        info.typed = true;
        // The stream lists the type codes of all members first and their extra data afterwards, so
        // two passes are needed.
        std::vector<int> binary;
        for (qint32 i = 0; i < count; ++i)
            binary.push_back(readByte());
        for (qint32 i = 0; i < count; ++i)
            info.types.push_back(readMemberType(binary[size_t(i)]));
    }
    if (hasLibrary)
        readInt32();
    // The layout and the object's id are both stored before the members are read, so that a nested
    // instance of the same class finds its layout and a member pointing back to this object finds
    // its index.
    m_classes.insert(id, info);
    const qsizetype index = qsizetype(m_arenaObjects.size());
    m_arenaObjects.push_back({info.name, {}, {}});
    const Raw value = NrbfObjectRef{index};
    registerValue(id, value, info.name);
    readMembers(index, info, depth);
    return value;
}

Raw Parser::readClassWithId(int depth)
{
    const qint32 id = readInt32();
    const qint32 metadata = readInt32();
    const auto it = m_classes.constFind(metadata);
    if (it == m_classes.constEnd())
        failFormat(QStringLiteral("Hiányzó AstroSky osztálymetaadat."));
    // A copy, not a reference: reading the members may insert further classes into m_classes and
    // invalidate what the iterator points to.
    const ClassInfo info = *it;
    const qsizetype index = qsizetype(m_arenaObjects.size());
    m_arenaObjects.push_back({info.name, {}, {}});
    const Raw value = NrbfObjectRef{index};
    registerValue(id, value);
    readMembers(index, info, depth);
    return value;
}

// Appends elements until count is reached. The list is passed by index and looked up anew for each
// element, because nested arrays may reallocate m_arenaLists.
void Parser::readArrayValues(qsizetype list, qint64 count, std::optional<int> primitive, int depth)
{
    qint64 have = 0;
    while (have < count) {
        if (primitive) {
            m_arenaLists[size_t(list)].push_back(readPrimitive(*primitive));
            ++have;
            continue;
        }
        Raw v = readValue(depth + 1);
        if (const NullRun* run = std::get_if<NullRun>(&v)) {
            // A run must make progress and stay within the array: with length 5 and two elements
            // read, a run of 3 is accepted and one of 4 fails.
            if (run->count < 1 || run->count > count - have)
                failFormat(QStringLiteral("Hibás AstroSky null tömbrekord."));
            // Kept as one entry until the graph is handed out, so that a flood of runs in a
            // damaged file costs nothing before the element budget ends it (the array's length
            // was counted when it was declared).
            m_arenaLists[size_t(list)].push_back(v);
            have += run->count;
            continue;
        }
        m_arenaLists[size_t(list)].push_back(std::move(v));
        ++have;
    }
}

Raw Parser::readSingleArray(int depth, int recordType)
{
    const qint32 id = readInt32();
    const qint32 length = readInt32();
    if (length < 0 || length > kMaxArray)
        failFormat(QStringLiteral("Érvénytelen AstroSky tömbméret."));
    // Record type 15 holds bare primitives of one type; 16 and 17 hold full records as elements.
    if (recordType == 15) {
        const int type = readByte();
        if (type == 2) {
            // Bytes stay one compact value.
            const QByteArray bytes = m_in.readBytes(length);
            registerValue(id, bytes);
            return bytes;
        }
        // Primitive elements cannot refer back to the array, so registering it after the reading
        // is enough here.
        addElements(length);
        const qsizetype index = qsizetype(m_arenaLists.size());
        m_arenaLists.emplace_back();
        readArrayValues(index, length, type, depth);
        registerValue(id, NrbfListRef{index});
        return NrbfListRef{index};
    }
    addElements(length);
    const qsizetype index = qsizetype(m_arenaLists.size());
    m_arenaLists.emplace_back();
    // Registered before its elements, which may contain a reference to this very array.
    registerValue(id, NrbfListRef{index});
    readArrayValues(index, length, std::nullopt, depth);
    return NrbfListRef{index};
}

// Reads an array of any rank into one flat list, in stream order; the lengths of the dimensions
// are not kept.
Raw Parser::readBinaryArray(int depth)
{
    const qint32 id = readInt32();
    const int kind = readByte();
    const qint32 rank = readInt32();
    if (rank == 0)
        failFormat(QStringLiteral("Hibás AstroSky tömbdimenzió."));
    if (rank < 0 || rank > 32)
        failFormat(QStringLiteral("Érvénytelen AstroSky tömbméret."));
    std::vector<qint64> lengths;
    for (qint32 i = 0; i < rank; ++i) {
        const qint32 l = readInt32();
        if (l < 0 || l > kMaxArray)
            failFormat(QStringLiteral("Érvénytelen AstroSky tömbméret."));
        lengths.push_back(l);
    }
    // These kinds carry a lower bound per dimension, which is read past to reach the element type.
    if (kind >= 3)
        for (qint32 i = 0; i < rank; ++i)
            readInt32();
    const MemberType element = readMemberType(readByte());
    qint64 count = 1;
    for (qint64 l : lengths) {
        if (l == 0) {
            count = 0;
            break;
        }
        // Dividing first keeps the product within the limit: 1000 x 1000 passes, while for 1000 x
        // 1001 the test is 1000 > 999 and fails.
        if (count > kMaxArray / l)
            failFormat(QStringLiteral("Az AstroSky tömb túl nagy."));
        count *= l;
    }
    addElements(count);
    const qsizetype index = qsizetype(m_arenaLists.size());
    m_arenaLists.emplace_back();
    registerValue(id, NrbfListRef{index});
    readArrayValues(index, count, element.binaryType == 0 ? std::optional<int>(element.primitiveType) : std::nullopt,
                    depth);
    return NrbfListRef{index};
}

// Reads one record and returns its value. Classes and arrays call back with depth + 1 for their
// contents; run() starts each top-level record at 0.
Raw Parser::readValue(int depth)
{
    if (depth > kMaxDepth)
        failFormat(QStringLiteral("Túl mély AstroSky bináris objektumgráf."));
    int type = readByte();
    // Library records may stand before the actual value. They are skipped in a loop, so they add
    // no depth.
    while (type == 12) {
        readInt32();
        readString();
        type = readByte();
    }
    switch (type) {
    case 1: return readClassWithId(depth);
    case 2: return readClass(depth, false, false, true);
    case 3: return readClass(depth, true, false, false);
    case 4: return readClass(depth, false, true, true);
    case 5: return readClass(depth, true, true, false);
    case 6: {
        const qint32 id = readInt32();
        const QString text = readString();
        registerValue(id, text);
        return text;
    }
    case 7: return readBinaryArray(depth);
    case 8: return readPrimitive(readByte());
    case 9: {
        const qint32 id = readInt32();
        const auto it = m_objects.constFind(id);
        // A target already registered is returned at once, even if its members are still being
        // read; otherwise the id is kept for run() to resolve.
        return it != m_objects.constEnd() ? *it : Raw(IdRef{id});
    }
    case 10: return NrbfNull{};
    case 11: return MessageEnd{};
    case 13: return NullRun{readByte()};
    case 14: return NullRun{readInt32()};
    case 15:
    case 16:
    case 17: return readSingleArray(depth, type);
    default: failFormat(QStringLiteral("Nem támogatott AstroSky rekordtípus: %1.").arg(type));
    }
}

// One lookup suffices because an IdRef is never registered as a value itself. An id still unknown
// at this point is a format error.
Raw Parser::resolved(const Raw& v) const
{
    if (const IdRef* ref = std::get_if<IdRef>(&v)) {
        const auto it = m_objects.constFind(ref->id);
        if (it == m_objects.constEnd())
            failFormat(QStringLiteral("Hibás AstroSky objektumhivatkozás."));
        return *it;
    }
    return v;
}

NrbfValue Parser::finalValue(const Raw& v) const
{
    return std::visit(
        [](const auto& x) -> NrbfValue {
            using T = std::decay_t<decltype(x)>;
            // These kinds have no public counterpart. An IdRef can remain only in an object or
            // list that the root does not reach, and becomes null there.
            if constexpr (std::is_same_v<T, IdRef> || std::is_same_v<T, NullRun> || std::is_same_v<T, MessageEnd>)
                return NrbfNull{};
            else
                return x;
        },
        v);
}

NrbfGraph Parser::run()
{
    // The length is tested first so that an empty file gets this message and not the one for a
    // truncated file.
    if (m_in.length() == 0 || readByte() != 0)
        failFormat(QStringLiteral("Nem támogatott AstroSky bináris fájl."));
    const qint32 rootId = readInt32();
    readInt32();
    const qint32 major = readInt32();
    const qint32 minor = readInt32();
    if (major != 1 || minor != 0 || rootId < 1)
        failFormat(QStringLiteral("Hibás AstroSky bináris fejléc."));
    Raw root = readValue(0);
    // If nothing was registered under the header's root id, the first object takes that id, so
    // that references to it resolve.
    const auto rootEntry = m_objects.constFind(rootId);
    if ((rootEntry == m_objects.constEnd() || std::holds_alternative<NrbfNull>(*rootEntry))
        && std::holds_alternative<NrbfObjectRef>(root))
        m_objects.insert(rootId, root);
    // Later records can hold the targets of earlier references, so the stream is read up to its
    // end record, or to the last byte if there is none.
    while (m_in.remaining() > 0) {
        if (std::holds_alternative<MessageEnd>(readValue(0)))
            break;
    }

    // References are replaced along the walk from the root, each object and list once; an
    // explicit stack, since a chain may be as long as the object limit.
    root = resolved(root);
    // The seen flags make shared objects cost one visit and let cycles end.
    std::vector<bool> seenObjects(m_arenaObjects.size()), seenLists(m_arenaLists.size());
    std::vector<Raw> stack{root};
    auto& objects = m_arenaObjects;
    auto& lists = m_arenaLists;
    while (!stack.empty()) {
        const Raw v = stack.back();
        stack.pop_back();
        std::vector<Raw>* values = nullptr;
        if (const NrbfObjectRef* o = std::get_if<NrbfObjectRef>(&v)) {
            if (seenObjects[size_t(o->index)])
                continue;
            seenObjects[size_t(o->index)] = true;
            values = &objects[size_t(o->index)].values;
        } else if (const NrbfListRef* l = std::get_if<NrbfListRef>(&v)) {
            if (seenLists[size_t(l->index)])
                continue;
            seenLists[size_t(l->index)] = true;
            values = &lists[size_t(l->index)];
        } else {
            continue;
        }
        for (Raw& member : *values) {
            member = resolved(member);
            if (std::holds_alternative<NrbfObjectRef>(member) || std::holds_alternative<NrbfListRef>(member))
                stack.push_back(member);
        }
    }

    // Every arena entry is copied in its original order, reached or not, since the indexes inside
    // the references must stay valid.
    NrbfGraph graph;
    graph.root = finalValue(root);
    graph.objects.reserve(m_arenaObjects.size());
    for (const RawObject& o : m_arenaObjects) {
        NrbfObject out{o.className, o.names, {}};
        out.memberValues.reserve(o.values.size());
        for (const Raw& v : o.values)
            out.memberValues.push_back(finalValue(v));
        graph.objects.push_back(std::move(out));
    }
    graph.lists.reserve(m_arenaLists.size());
    for (const std::vector<Raw>& l : m_arenaLists) {
        NrbfList out;
        out.items.reserve(l.size());
        for (const Raw& v : l) {
            if (const NullRun* run = std::get_if<NullRun>(&v))
                out.items.resize(out.items.size() + size_t(run->count));
            else
                out.items.push_back(finalValue(v));
        }
        graph.lists.push_back(std::move(out));
    }
    return graph;
}

} // namespace

// Gives null for an absent member, which differs from a present member holding NrbfNull. The
// pointer is valid only while memberValues is unchanged.
const NrbfValue* NrbfObject::member(const QString& name) const
{
    const qsizetype at = memberNames.indexOf(name);
    return at >= 0 ? &memberValues[size_t(at)] : nullptr;
}

// Gives null when the value is not an object reference, so callers can test the kind and fetch in
// one step. The reference must come from this same graph, as its index means nothing in another.
const NrbfObject* NrbfGraph::object(const NrbfValue& v) const
{
    const NrbfObjectRef* r = std::get_if<NrbfObjectRef>(&v);
    return r ? &objects[size_t(r->index)] : nullptr;
}

const NrbfList* NrbfGraph::list(const NrbfValue& v) const
{
    const NrbfListRef* r = std::get_if<NrbfListRef>(&v);
    return r ? &lists[size_t(r->index)] : nullptr;
}

NrbfGraph NrbfReader::readRoot()
{
    // Each call parses the bytes afresh and returns an independent graph.
    Parser parser(m_bytes);
    return parser.run();
}

} // namespace orvelle
