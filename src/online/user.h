#pragma once
// The run's own identity towards online services.
#include <QString>

namespace orvelle {

class User {
public:
    // A random version-4 UUID made at its first use and kept for the rest of the run; the place
    // search sends it as its session token. Without braces.
    static QString uuid();
};

} // namespace orvelle
