/*
 * Reduces a dispatched object to its value count and first value, and a call log to the receiver
 * names in call order.
 */
#include "DispatchFakes.h"

#include <limits>

namespace fakes {

double firstValueOf(const model::ObjectO& object, int* count)
{
    double first = std::numeric_limits<double>::quiet_NaN();
    auto take = [&](const auto* typed) {
        if (!typed)
            return;
        *count = typed->GetCount();
        if (!typed->data.empty())
            first = typed->data[0];
    };
    // An object has one dynamic type, so at most one cast fills the result; for any other type
    // *count keeps the caller's value.
    take(dynamic_cast<const model::ObjectT<int>*>(&object));
    take(dynamic_cast<const model::ObjectT<float>*>(&object));
    take(dynamic_cast<const model::ObjectT<char>*>(&object));
    return first;
}

std::vector<std::string> receiversOf(const std::vector<Call>& log)
{
    std::vector<std::string> names;
    for (const Call& call : log)
        names.push_back(call.receiver);
    return names;
}

} // namespace fakes
