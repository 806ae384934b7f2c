// Damaged boundary assets, read by the lookup's own reader: it is file-local, so its source is
// compiled in here, and the lookup of the installed asset is not touched.
#include "core/time/time_zone_lookup.cpp"

#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <vector>

using namespace orvelle;

namespace {

constexpr int kRow = 256, kCol = 256;
const double kLatitude = -89.9999 + (kRow + 0.5) * (2 * 89.9999 / 512);
const double kLongitude = -179.9999 + (kCol + 0.5) * (2 * 179.9999 / 512);

QByteArray varint(quint64 v)
{
    QByteArray out;
    for (; v >= 0x80; v >>= 7)
        out.append(char((v & 0x7F) | 0x80));
    out.append(char(v));
    return out;
}

QByteArray zigzag(qint64 v) { return varint(v < 0 ? ~(quint64(v) << 1) : quint64(v) << 1); }

// An asset of one zone whose one polygon cell fills the grid square of (kLatitude, kLongitude).
QByteArray assetWithCell(const QByteArray& cell)
{
    QByteArray out("OTZ1");
    const auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(1);
    out.append(char(3)).append("UTC");
    u32(0); // no zone lists
    std::vector<quint32> grid(std::size_t(kSide) * kSide, kOpenSea);
    grid[std::size_t(kRow) * kSide + kCol] = 0;
    const QByteArray packed = qCompress(QByteArray(reinterpret_cast<const char*>(grid.data()),
                                                   qsizetype(grid.size() * sizeof(quint32))));
    u32(quint32(packed.size()));
    out += packed;
    u32(1);
    u32(0);
    u32(quint32(cell.size()));
    return out + cell;
}

// One zone, one border of two points: the second a step of dx from the first.
QByteArray cellWithStep(qint64 dx)
{
    return varint(1) + varint(0) + varint(1) + varint(2 * 64 + 1) + zigzag(1000) + zigzag(1000) + zigzag(dx)
        + zigzag(0);
}

} // namespace

// Steps beyond the globe, up to the largest a varint holds, make the asset damaged; adding them
// to the running point overflowed.
TEST(ZoneAssetDamage, PointStepBeyondTheGlobeIsDamage)
{
    const qint64 cases[] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                            40000001, -40000001};
    for (const qint64 dx : cases) {
        SCOPED_TRACE(dx);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(assetWithCell(cellWithStep(dx)));
        file.close();
        const Reader reader(file.fileName());
        try {
            reader.zoneAt(kLatitude, kLongitude);
            FAIL() << "a damaged cell was read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("damaged"))) << e.what();
        }
    }
}

TEST(ZoneAssetDamage, SoundStepIsRead)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(assetWithCell(cellWithStep(5000)));
    file.close();
    // A border without an enclosed area: the point is outside the zone, in its nautical band.
    EXPECT_EQ(Reader(file.fileName()).zoneAt(kLatitude, kLongitude), TimeZoneLookup::nauticalZone(kLongitude));
}
