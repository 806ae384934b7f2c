#pragma once
// The preferences store of a test program, opened once by whichever test needs it first.
#include "core/app.h"

#include <exception>

namespace orvelle::test {

inline void ensureKeyStorage()
{
    try {
        App::keyStorage();
    } catch (const std::exception&) {
        App::openKeyStorage();
    }
}

} // namespace orvelle::test
