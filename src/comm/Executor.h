#pragma once

#include <functional>

namespace comm {

// Runs functions later on the thread that owns the objects they touch (the GUI thread in the
// program). Implementations must be thread-safe: any thread may post.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void Post(int delayMs, std::function<void()> function) = 0;
};

} // namespace comm
