#pragma once
// The signed-in account is handed on as each test found it: a test that signs in and ends
// without signing out left every later one looking at a signed-in window.
#include "online/user.h"
#include "support/process_state.h"

namespace orvelle::test {

inline const bool accountStateKept = addProcessState([] {
    return [id = User::id, token = User::token, name = User::name, email = User::email] {
        User::id = id;
        User::token = token;
        User::name = name;
        User::email = email;
    };
});

} // namespace orvelle::test
