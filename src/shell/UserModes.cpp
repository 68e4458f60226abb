/*
 * Answers user-mode questions from the login object behind one atomic pointer. Only the pointer is
 * stored, so the object must outlive the queries.
 */
#include "shell/UserModes.h"

#include "shell/LoginState.h"

#include <atomic>

namespace shell {

namespace {
std::atomic<const LoginState*> loginObject{nullptr};
}

void SetLoginObject(const LoginState* login) { loginObject.store(login); }

const LoginState* GetLoginObject() { return loginObject.load(); }

bool IsDebugMode()
{
    // Loaded once, so the null check and the call use the same pointer.
    const LoginState* login = GetLoginObject();
    return login != nullptr && login->IsDebug();
}

bool IsManufacturerMode()
{
    const LoginState* login = GetLoginObject();
    return login != nullptr && login->IsManufacturer();
}

bool IsManufacturerDebugMode() { return IsDebugMode() && IsManufacturerMode(); }

bool IsSuperUserType(const std::string& typeName, const std::set<std::string>& superUserTypes)
{
    // An empty set gives false even for a super user.
    const LoginState* login = GetLoginObject();
    return login != nullptr && login->IsSuperUser() && superUserTypes.count(typeName) != 0;
}

} // namespace shell
