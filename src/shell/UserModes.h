#pragma once

// The user-mode queries of the whole program. They read the flags of the one login object,
// which the program's main body publishes before the main window exists; without it every
// query answers false. Any thread may ask.

#include <set>
#include <string>

namespace shell {

class LoginState;

void SetLoginObject(const LoginState* login);
const LoginState* GetLoginObject();

bool IsDebugMode();
bool IsManufacturerMode();
bool IsManufacturerDebugMode();
// True in SuperUser mode for a name in superUserTypes (the main window's set, which no
// operation fills in this system).
bool IsSuperUserType(const std::string& typeName, const std::set<std::string>& superUserTypes);

} // namespace shell
