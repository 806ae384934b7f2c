#pragma once

namespace orvelle {

// The return frames and the "/ephemeris" and "/quartals" pages.
void registerReturnPages();

} // namespace orvelle
