#pragma once
// The run has one wheel controller, and it outlives every test: a test that reads what the wheel
// shows starts from a plain wheel rather than from the pair or return an earlier test left.
#include "wheel/astrogram_controller.h"

namespace orvelle::test {

inline void resetWheel()
{
    AstrogramController& wheel = AstrogramController::instance();
    wheel.reset(AstrogramType::radix, SynastryPaintMode::innerOuter, std::nullopt);
    wheel.setResult(std::nullopt);
    wheel.setOuterResult(std::nullopt);
}

} // namespace orvelle::test
