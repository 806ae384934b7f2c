// The time-zone boundary asset, damaged: loaded from the input's bytes and looked up in the
// grid squares that corpus/zone_asset/small.bin fills (see make_zone_seed.py) and a few others.
//
// The reader is file-local to the lookup, so its source is compiled into this program; the
// public lookup keeps its one asset for the whole process.
#include "core/time/time_zone_lookup.cpp"

#include "fuzz_support.h"

#include <QTemporaryFile>
#include <QtEndian>

#include <array>
#include <utility>

using namespace orvelle;

namespace {

constexpr double kLatStep = 2 * 89.9999 / 512, kLonStep = 2 * 179.9999 / 512;

std::pair<double, double> at(int row, int col, double rowPart, double colPart)
{
    return {-89.9999 + (row + rowPart) * kLatStep, -179.9999 + (col + colPart) * kLonStep};
}

QTemporaryFile* s_file = nullptr;

// qUncompress first reserves the plain length that the grid block claims (up to 4 GiB, never
// touched), then finds the block damaged and the reader reports the asset damaged. Such a claim
// only trips the fuzzer's allocation limit, so these inputs stop here.
bool claimsOversizedGrid(const uint8_t* data, size_t size)
{
    ByteReader in(reinterpret_cast<const char*>(data), qsizetype(size));
    in.take(4);
    for (quint32 i = 0, n = in.u32(); i < n && in.ok(); ++i)
        in.take(in.u8());
    for (quint32 i = 0, n = in.u32(); i < n && in.ok(); ++i)
        in.take(2 * qsizetype(in.u8()));
    const quint32 gridSize = in.u32();
    const char* grid = in.take(gridSize);
    return grid && gridSize >= 4 && qFromBigEndian<quint32>(grid) > sizeof(quint32) * kSide * kSide;
}

} // namespace

void fuzz::prepare()
{
    s_file = new QTemporaryFile;
    if (!s_file->open())
        std::abort();
}

int fuzz::testOne(const uint8_t* data, size_t size)
{
    if (claimsOversizedGrid(data, size))
        return 0;
    s_file->resize(0);
    s_file->seek(0);
    s_file->write(reinterpret_cast<const char*>(data), qint64(size));
    s_file->flush();

    static const std::array<std::pair<int, int>, 4> squares{{{391, 283}, {389, 278}, {100, 100}, {0, 0}}};
    try {
        const Reader reader(s_file->fileName());
        for (const auto& [row, col] : squares)
            for (const auto& [rowPart, colPart] : {std::pair{0.5, 0.25}, {0.5, 0.75}, {0.5, 0.5}, {0.02, 0.98}}) {
                const auto [lat, lon] = at(row, col, rowPart, colPart);
                (void)reader.zoneAt(lat, lon);
            }
    } catch (const Error&) {
    }
    return 0;
}
