#pragma once
// State of the process that a layer above the core keeps (the wheel's theme) and that every
// test hands on as it found it, as test_main does for the application's look, settings,
// preferences and language.
#include <functional>

namespace orvelle::test {

// take() runs as each test and each suite starts and returns what puts the state back as that
// test or suite ends. Registered once per program, before the tests run.
bool addProcessState(std::function<std::function<void()>()> take);

} // namespace orvelle::test
