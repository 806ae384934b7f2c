#include "core/ending.h"

#include "core/errors.h"

#include <atomic>

namespace orvelle::Ending {

namespace {
std::atomic<bool> g_begun{false};
} // namespace

void begin() { g_begun = true; }

bool begun() { return g_begun.load(); }

void check()
{
    if (begun())
        throw Error(QStringLiteral("Stopped: the program is ending"));
}

} // namespace orvelle::Ending
