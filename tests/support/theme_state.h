#pragma once
// The wheel's current theme is handed on as each test found it, like the application's look.
#include "support/process_state.h"
#include "wheel/themes.h"

namespace orvelle::test {

inline const bool themeStateKept = addProcessState([] {
    return [theme = ThemeData::current()] { ThemeData::setCurrent(theme); };
});

} // namespace orvelle::test
