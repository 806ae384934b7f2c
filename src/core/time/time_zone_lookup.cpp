/*
 * Answers which time zone holds a coordinate from a binary asset kept whole in memory. A lookup
 * checks the coordinate, gets the loaded reader and halves the globe down to one grid entry, which
 * means open sea, a ready list of zones or a polygon cell. Polygon cells are decoded on first use,
 * then shared by all threads, and a ray cast over their border edges picks the zone. Where no zone
 * is found, the nautical zone of the longitude answers. The constructor checks the tables that
 * lookups later index without checks of their own.
 */
#include "core/time/time_zone_lookup.h"

#include "core/assets.h"
#include "core/errors.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace orvelle {

namespace {

// Nine halvings of each axis give a grid of 512 by 512 entries.
constexpr int kDepth = 9;
constexpr int kSide = 1 << kDepth;
constexpr double kScale = 1e5; // the asset's quantum is 1e-5 degree
// This value has the top bit set as well, so it must be tested before kZoneListFlag, or open sea
// would be taken for a list index.
constexpr quint32 kOpenSea = 0xFFFFFFFFu;
constexpr quint32 kZoneListFlag = 0x80000000u;

// Border edge in the asset's integer units; the mask has a bit per zone of the cell it bounds.
struct Edge
{
    qint32 x1, y1, x2, y2;
    // Bit z stands for position z in the cell's own zones, not for an index into the reader's zone
    // names.
    quint32 mask;
};

// One polygon cell, decoded: the zones it holds and its border edges sorted into horizontal
// slabs, so that a ray cast only meets the edges near the point's latitude.
struct PolygonCell
{
    std::vector<quint16> zones;
    double yMin = 0, slabHeight = 1;
    // An edge that spans several slabs is stored in each of them, so edges can hold more entries
    // than the cell has borders.
    std::vector<quint32> slabStart; // slab s holds edges[slabStart[s] .. slabStart[s + 1])
    std::vector<Edge> edges;
};

// Fixed after construction except for the decoded cells, which const lookups add under the mutex.
class Reader
{
public:
    explicit Reader(const QString& path);

    QString zoneAt(double latitude, double longitude) const;

private:
    const PolygonCell& cell(quint32 index) const;
    std::unique_ptr<PolygonCell> decode(quint32 index) const;
    [[noreturn]] void corrupt() const;

    QString m_path;
    // Kept for the reader's whole life, because cells are decoded from it long after the
    // constructor is done.
    QByteArray m_bytes;
    std::vector<QString> m_zones;
    std::vector<std::vector<quint16>> m_zoneLists;
    std::vector<quint32> m_grid;
    // Relative to m_cellBlock, with one more entry than there are cells: cell i ends where cell i
    // + 1 begins.
    std::vector<quint32> m_cellOffsets;
    qsizetype m_cellBlock = 0;
    // Published pointers for lookups without a lock; m_owned holds the objects themselves.
    std::unique_ptr<std::atomic<PolygonCell*>[]> m_cells;
    // Held by pointer so that a cell keeps its address when the vector grows; references already
    // handed out stay valid.
    mutable std::vector<std::unique_ptr<PolygonCell>> m_owned;
    mutable std::mutex m_decodeMutex;
};

// Bounded reads with a lasting failure: once a read would pass the end, it and all later ones give
// 0 or null and ok() stays false. Callers can therefore make several reads and check once, but
// must not use the values before that check.
class ByteReader
{
public:
    ByteReader(const char* data, qsizetype size, qsizetype pos = 0) : m_data(data), m_size(size), m_pos(pos) {}

    bool ok() const { return m_ok; }
    qsizetype pos() const { return m_pos; }

    quint32 u32()
    {
        if (!need(4))
            return 0;
        quint32 v;
        std::memcpy(&v, m_data + m_pos, 4); // the asset is little-endian, as is every target here
        m_pos += 4;
        return v;
    }
    quint16 u16()
    {
        if (!need(2))
            return 0;
        quint16 v;
        std::memcpy(&v, m_data + m_pos, 2);
        m_pos += 2;
        return v;
    }
    quint8 u8()
    {
        if (!need(1))
            return 0;
        return static_cast<quint8>(m_data[m_pos++]);
    }
    const char* take(qsizetype n)
    {
        if (!need(n))
            return nullptr;
        const char* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    // Seven bits a byte, lowest first, with the high bit meaning that more follow: the bytes AC 02
    // give 44 + (2 << 7) = 300. A tenth byte that still asks for more is a failure.
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = u8();
            if (!m_ok)
                return 0;
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        m_ok = false;
        return 0;
    }
    // Signed values folded into unsigned ones, so that small steps either way stay short: 0, 1, 2,
    // 3 stand for 0, -1, 1, -2.
    qint64 zigzag()
    {
        const quint64 v = varint();
        return static_cast<qint64>(v >> 1) ^ -static_cast<qint64>(v & 1);
    }

private:
    bool need(qsizetype n)
    {
        // Compares with the bytes left rather than adding n to the position, which a huge n could
        // overflow.
        if (!m_ok || n < 0 || m_size - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos;
    bool m_ok = true;
};

Reader::Reader(const QString& path) : m_path(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the time-zone boundaries %1: %2").arg(path, file.errorString()));
    m_bytes = file.readAll();

    ByteReader in(m_bytes.constData(), m_bytes.size());
    const char* magic = in.take(4);
    if (!magic || std::memcmp(magic, "OTZ1", 4) != 0)
        corrupt();
    const quint32 zoneCount = in.u32();
    // Testing ok() in the loop ends it at the first failed read, so a damaged count cannot keep it
    // running.
    for (quint32 i = 0; i < zoneCount && in.ok(); ++i) {
        const quint8 length = in.u8();
        const char* name = in.take(length);
        if (name)
            m_zones.push_back(QString::fromUtf8(name, length));
    }
    const quint32 listCount = in.u32();
    for (quint32 i = 0; i < listCount && in.ok(); ++i) {
        std::vector<quint16> list(in.u8());
        for (auto& zone : list)
            zone = in.u16();
        m_zoneLists.push_back(std::move(list));
    }
    const quint32 gridSize = in.u32();
    const char* gridBytes = in.take(gridSize);
    if (!in.ok())
        corrupt();
    // The block carries Qt's own length prefix. Damaged data gives an empty array, which the size
    // check below catches.
    const QByteArray grid = qUncompress(reinterpret_cast<const uchar*>(gridBytes), gridSize);
    if (grid.size() != qsizetype(sizeof(quint32)) * kSide * kSide)
        corrupt();
    m_grid.resize(std::size_t(kSide) * kSide);
    std::memcpy(m_grid.data(), grid.constData(), grid.size());

    const quint32 cellCount = in.u32();
    // Each cell needs at least a four-byte offset, so a larger count is damage; it is refused
    // before memory is set aside for it.
    if (!in.ok() || cellCount > quint32(m_bytes.size() / 4))
        corrupt();
    m_cellOffsets.resize(std::size_t(cellCount) + 1);
    for (auto& offset : m_cellOffsets)
        offset = in.u32();
    m_cellBlock = in.pos();
    // Every offset, not only the last: a cell reaching past the end would be read past the bytes.
    if (!in.ok() || m_cellBlock + m_cellOffsets.back() > m_bytes.size())
        corrupt();
    for (quint32 i = 0; i < cellCount; ++i)
        if (m_cellOffsets[i] > m_cellOffsets[i + 1])
            corrupt();

    // zoneAt uses these entries as indexes unchecked, so each one must be proved in range here.
    for (quint32 entry : m_grid) {
        if (entry == kOpenSea)
            continue;
        if (entry & kZoneListFlag) {
            if ((entry & ~kZoneListFlag) >= m_zoneLists.size())
                corrupt();
        } else if (entry >= cellCount) {
            corrupt();
        }
    }
    for (const auto& list : m_zoneLists)
        for (quint16 zone : list)
            if (zone >= m_zones.size())
                corrupt();
    m_cells.reset(new std::atomic<PolygonCell*>[cellCount]);
    // Relaxed order is enough, as no other thread can reach a reader that is still being built.
    for (quint32 i = 0; i < cellCount; ++i)
        m_cells[i].store(nullptr, std::memory_order_relaxed);
}

void Reader::corrupt() const
{
    throw Error(QStringLiteral("The time-zone boundaries %1 are damaged").arg(m_path));
}

// Decodes a cell at most once with success. The first load needs no lock; the second, under the
// lock, catches a cell that another thread finished meanwhile. The release store pairs with the
// acquire loads, so whoever sees the pointer sees the complete cell. If decode throws, nothing is
// stored and the next lookup tries again.
const PolygonCell& Reader::cell(quint32 index) const
{
    if (const PolygonCell* ready = m_cells[index].load(std::memory_order_acquire))
        return *ready;
    std::lock_guard lock(m_decodeMutex);
    if (const PolygonCell* ready = m_cells[index].load(std::memory_order_acquire))
        return *ready;
    m_owned.push_back(decode(index));
    m_cells[index].store(m_owned.back().get(), std::memory_order_release);
    return *m_owned.back();
}

std::unique_ptr<PolygonCell> Reader::decode(quint32 index) const
{
    const quint32 begin = m_cellOffsets[index], end = m_cellOffsets[index + 1];
    if (end < begin)
        corrupt();
    // The cell's end is given as the size, so a damaged cell cannot read on into the next one.
    ByteReader in(m_bytes.constData() + m_cellBlock, end, begin);
    auto cell = std::make_unique<PolygonCell>();
    const quint64 zoneCount = in.varint();
    // The upper limit also keeps the shift by z in zoneAt below the 32 bits of the mask.
    if (zoneCount == 0 || zoneCount > 32)
        corrupt();
    for (quint64 i = 0; i < zoneCount; ++i) {
        const quint64 zone = in.varint();
        if (zone >= m_zones.size())
            corrupt();
        cell->zones.push_back(static_cast<quint16>(zone));
    }
    const quint64 borderCount = in.varint();
    std::vector<Edge> edges;
    // Declared outside the loop because the steps chain on: a border's first point is counted from
    // the last point of the border before it.
    qint64 x = 0, y = 0;
    for (quint64 b = 0; b < borderCount && in.ok(); ++b) {
        const quint64 head = in.varint();
        // The low six bits are the mask and the rest the point count: 323 = 5 * 64 + 3 means five
        // points, so four edges, bounding the cell's first two zones.
        const quint32 mask = static_cast<quint32>(head & 63);
        const quint64 points = head >> 6;
        // A point takes at least two bytes, so a count above the cell's length in bytes must be
        // damage.
        if (points > quint64(end - begin))
            corrupt();
        for (quint64 p = 0; p < points && in.ok(); ++p) {
            const qint64 px = x, py = y;
            // A step longer than the globe is damage, and adding it could overflow.
            const qint64 dx = in.zigzag(), dy = in.zigzag();
            if (dx < -40000000 || dx > 40000000 || dy < -20000000 || dy > 20000000)
                corrupt();
            x += dx;
            y += dy;
            // These limits also make the casts to qint32 below lossless.
            if (std::abs(x) > 20000000 || std::abs(y) > 10000000)
                corrupt();
            // The first point only sets where the border starts.
            if (p > 0)
                edges.push_back({qint32(px), qint32(py), qint32(x), qint32(y), mask});
        }
    }
    if (!in.ok() || in.pos() != end)
        corrupt();

    double yMin = 0, yMax = 0;
    if (!edges.empty()) {
        yMin = std::min(edges.front().y1, edges.front().y2);
        yMax = std::max(edges.front().y1, edges.front().y2);
        for (const Edge& e : edges) {
            yMin = std::min({yMin, double(e.y1), double(e.y2)});
            yMax = std::max({yMax, double(e.y1), double(e.y2)});
        }
    }
    // About eight edges a slab keeps each ray cast short even in the most detailed cells.
    const std::size_t slabs = std::clamp<std::size_t>(edges.size() / 8, 1, 4096);
    cell->yMin = yMin;
    // The added 1 keeps the northernmost edge end inside the last slab: 80 edges over y 0 to 799
    // make ten slabs of height 80, and 799 falls in slab 9.
    cell->slabHeight = std::max(1.0, (yMax - yMin + 1) / double(slabs));
    auto slabOf = [&](double yv) {
        return std::min<std::size_t>(slabs - 1, std::size_t(std::max(0.0, (yv - yMin) / cell->slabHeight)));
    };
    // A counting sort: each slab's count goes one place up, and the running sum turns counts into
    // starts, so 2, 0, 3 becomes 0, 2, 2, 5.
    std::vector<quint32> counts(slabs + 1, 0);
    for (const Edge& e : edges)
        for (std::size_t s = slabOf(std::min(e.y1, e.y2)), last = slabOf(std::max(e.y1, e.y2)); s <= last; ++s)
            ++counts[s + 1];
    for (std::size_t s = 0; s < slabs; ++s)
        counts[s + 1] += counts[s];
    // Copied before the fill below, which uses counts as write positions and moves them on.
    cell->slabStart = counts;
    cell->edges.resize(counts.back());
    for (const Edge& e : edges)
        for (std::size_t s = slabOf(std::min(e.y1, e.y2)), last = slabOf(std::max(e.y1, e.y2)); s <= last; ++s)
            cell->edges[counts[s]++] = e;
    return cell;
}

QString Reader::zoneAt(double latitude, double longitude) const
{
    // The source's own descent, clamps and midpoints, so that a point on a cell edge lands in
    // the same cell as it does there.
    const double lat = std::clamp(latitude, -89.9999, 89.9999);
    const double lon = std::clamp(longitude, -179.9999, 179.9999);
    double top = 89.9999, bottom = -89.9999, left = -179.9999, right = 179.9999;
    int col = 0, row = 0;
    for (int depth = 0; depth < kDepth; ++depth) {
        const double midLat = (top + bottom) / 2, midLon = (left + right) / 2;
        col <<= 1;
        row <<= 1;
        // A point on the midline goes north, and likewise east below. For 0, 0 the first step sets
        // the top bit and the other eight add none, giving row 256 and column 256.
        if (lat >= midLat) {
            bottom = midLat;
            row |= 1;
        } else {
            top = midLat;
        }
        if (lon >= midLon) {
            left = midLon;
            col |= 1;
        } else {
            right = midLon;
        }
    }
    const quint32 entry = m_grid[std::size_t(row) * kSide + col];
    if (entry == kOpenSea)
        return TimeZoneLookup::nauticalZone(longitude);
    if (entry & kZoneListFlag) {
        const auto& list = m_zoneLists[entry & ~kZoneListFlag];
        // Where a list names several zones, the first one answers.
        return list.empty() ? TimeZoneLookup::nauticalZone(longitude) : m_zones[list.front()];
    }

    const PolygonCell& c = cell(entry);
    const double px = lon * kScale, py = lat * kScale;
    const std::size_t slabs = c.slabStart.size() - 1;
    const double slabPos = (py - c.yMin) / c.slabHeight;
    // North or south of all the cell's edges a ray can cross none, so no zone holds the point.
    if (slabPos < 0 || slabPos >= double(slabs))
        return TimeZoneLookup::nauticalZone(longitude);
    const std::size_t s = std::size_t(slabPos);
    // Even-odd ray cast towards the east; each crossing flips the zones the edge bounds.
    quint32 inside = 0;
    // One slab is enough, since an edge that reaches the point's latitude was stored in that
    // latitude's slab.
    for (quint32 i = c.slabStart[s], end = c.slabStart[s + 1]; i < end; ++i) {
        const Edge& e = c.edges[i];
        // An edge counts only when exactly one end lies above the point. A corner shared by two
        // rising edges is thus crossed once, and a horizontal edge is skipped, which also keeps
        // the division from meeting zero.
        if ((e.y1 > py) != (e.y2 > py)
            && px < e.x1 + (py - e.y1) * double(e.x2 - e.x1) / double(e.y2 - e.y1))
            inside ^= e.mask;
    }
    // If the point lies in several zones, the one listed first in the cell wins.
    for (std::size_t z = 0; z < c.zones.size(); ++z)
        if (inside & (1u << z))
            return m_zones[c.zones[z]];
    return TimeZoneLookup::nauticalZone(longitude);
}

// An asset as loaded: the reader, or why it could not be made. A failure is kept, so a damaged
// asset is read once, not again at every lookup.
struct Loaded
{
    std::unique_ptr<Reader> reader;
    QString error;
};

Loaded load(const QString& path)
{
    Loaded loaded;
    // Only an Error is kept; any other exception passes through, and a later call loads the asset
    // again.
    try {
        loaded.reader = std::make_unique<Reader>(path);
    } catch (const Error& e) {
        loaded.error = e.message();
    }
    return loaded;
}

const Reader& use(const Loaded& loaded)
{
    if (!loaded.reader)
        throw Error(loaded.error);
    return *loaded.reader;
}

const Reader& reader()
{
    // The language runs this initialisation once, and threads arriving meanwhile wait for it.
    static const Loaded installed = load(assetPath(QStringLiteral("tz/zones.bin")));
    return use(installed);
}

// The lock is held while loading, so lookups in other files wait too. Entries are never removed,
// which keeps the returned reference valid after the lock is released.
const Reader& readerAt(const QString& path)
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<Loaded>> loaded;
    std::lock_guard lock(mutex);
    std::unique_ptr<Loaded>& slot = loaded[path];
    if (!slot)
        slot = std::make_unique<Loaded>(load(path));
    return use(*slot);
}

void checkCoordinate(double latitude, double longitude)
{
    // Written as a negated range test because NaN fails every comparison and is refused this way
    // too.
    if (!(latitude >= -90.0 && latitude <= 90.0))
        throw Error(QStringLiteral("Invalid latitude: %1").arg(latitude));
    if (!(longitude >= -180.0 && longitude <= 180.0))
        throw Error(QStringLiteral("Invalid longitude: %1").arg(longitude));
}

} // namespace

QString TimeZoneLookup::nauticalZone(double longitude)
{
    // NaN or a far value would turn into an int beyond range below.
    if (!(longitude >= -180.0 && longitude <= 180.0))
        throw Error(QStringLiteral("Longitude %1 is outside -180..180").arg(longitude));
    // The formula below would give 12 hours east here; -180, the same meridian, comes out as 12
    // hours west, so both get one name.
    if (longitude >= 180.0)
        return QStringLiteral("Etc/GMT+12");
    // The floor puts a band edge in the eastern band: 7.5 gives 1, -7.5 gives 0 and -20 gives -1,
    // named "Etc/GMT+1".
    const int hoursEast = static_cast<int>(std::floor((longitude + 7.5) / 15.0));
    if (hoursEast == 0)
        return QStringLiteral("Etc/GMT");
    // The database's Etc names carry the sign of the offset inverted.
    return hoursEast > 0 ? QStringLiteral("Etc/GMT-%1").arg(hoursEast)
                         : QStringLiteral("Etc/GMT+%1").arg(-hoursEast);
}

QString TimeZoneLookup::zoneAt(double latitude, double longitude)
{
    // Checked first, so a bad coordinate is reported without loading the asset.
    checkCoordinate(latitude, longitude);
    return reader().zoneAt(latitude, longitude);
}

QString TimeZoneLookup::zoneAt(const QString& assetFile, double latitude, double longitude)
{
    checkCoordinate(latitude, longitude);
    return readerAt(assetFile).zoneAt(latitude, longitude);
}

} // namespace orvelle
