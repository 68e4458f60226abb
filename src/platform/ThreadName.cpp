/*
 * Cuts the name to 15 characters because pthread_setname_np rejects longer ones outright.
 */
#include "platform/ThreadName.h"

#include <pthread.h>
#include <string>

namespace platform {

void SetCurrentThreadName(const char* name)
{
    const std::string shortName = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

} // namespace platform
