/*
 * Test subscriber that records what OnDispatch hands it in a log owned by its creator, so that
 * several receivers sharing one log reveal the order of calls.
 */
#pragma once

#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"

#include <string>
#include <vector>

namespace fakes {

struct Call {
    std::string receiver;
    int device;
    uint32_t key;
    int flags;
    std::string type;
    double firstValue; // NaN without values
    int count;
    model::ObjectO* object;
};

double firstValueOf(const model::ObjectO& object, int* count);

// A subscriber receiving the element types Ts, writing every call into a shared log.
template <typename... Ts>
class Receiver : public model::CDispatchObject0, public model::CDispatchObject<Ts>... {
public:
    Receiver(std::string name, std::vector<Call>& log)
        : model::CDispatchObject<Ts>(this)..., name_(std::move(name)), log_(log)
    {
    }
    // The body runs while name_ and log_ still exist and before the bases are torn down.
    ~Receiver() override { StopDispatch(); }

    void OnDispatch(int device, model::ObjectO* object, int flags) override
    {
        // Starts at 0 because firstValueOf leaves it alone for other element types.
        int count = 0;
        const double first = firstValueOf(*object, &count);
        log_.push_back({name_, device, object->Key(), flags, object->GetTypeName(), first, count, object});
    }

private:
    std::string name_;
    // Held by reference, so the log must outlive the receiver.
    std::vector<Call>& log_;
};

using AllTypes = Receiver<char, int, float>;

std::vector<std::string> receiversOf(const std::vector<Call>& log);

} // namespace fakes
