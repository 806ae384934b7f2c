#pragma once
// The one shape of every entry point: fuzz_entry.cpp holds libFuzzer's two functions; a
// program defines testOne, and prepare when it needs more than the shared set-up (a private
// HOME, the program's log kept quiet).
#include "core/log.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace orvelle::fuzz {

// Once per process, after the shared set-up; none by default.
void prepare();
// One input; what libFuzzer is to be given back (0).
int testOne(const uint8_t* data, size_t size);

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace orvelle::fuzz
