#pragma once

// A handler map over the first count handlers of a vector, in vector order.

#include "shell/HandlerMap.h"

#include <memory>
#include <vector>

namespace modeltests {

template <typename Handler>
shell::HandlerMap HandlerMapOf(const std::vector<std::unique_ptr<Handler>>& handlers, size_t count = SIZE_MAX)
{
    return {[&handlers, count] {
                std::vector<int> keys;
                for (size_t i = 0; i < handlers.size() && i < count; ++i)
                    keys.push_back(handlers[i]->GetDeviceKey());
                return keys;
            },
            [&handlers](int devid) -> device::CDeviceHandler* {
                for (const auto& handler : handlers)
                    if (handler->GetDeviceKey() == devid)
                        return handler.get();
                return nullptr;
            }};
}

} // namespace modeltests
