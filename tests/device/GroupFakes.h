#pragma once

// A device seen by the group engine: object values in a map, every publication recorded.

#include "device/GroupEngine.h"
#include "support/LogCapture.h"

#include <map>
#include <string>
#include <vector>

namespace device::test {

struct GroupPublication {
    int devid;
    uint32_t key;
    std::vector<int> values;
    int flags;
};

class FakeGroupDevice : public GroupDeviceAccess {
public:
    int GetGroupDeviceKey() const override { return devid; }
    // A publication for another device key is recorded but not stored, so it cannot change this
    // device's values.
    int PublishGroupInts(int device, model::Obj key, const std::vector<int>& values, int flags) override
    {
        published.push_back({device, key.Key(), values, flags});
        if (device == devid)
            objects[key.Key()] = values;
        return 0;
    }
    bool ReadGroupInts(model::Obj key, std::vector<int>& out) const override
    {
        auto found = objects.find(key.Key());
        if (found == objects.end())
            return false;
        out = found->second;
        return true;
    }
    // An object without an entry reports 0 as its maximum; tests that depend on a limit must set
    // one.
    int GetGroupIntMax(model::Obj key) const override
    {
        auto found = maxima.find(key.Key());
        return found == maxima.end() ? 0 : found->second;
    }

    void Set(model::Obj key, std::vector<int> values) { objects[key.Key()] = std::move(values); }
    // An empty result means the object was never written.
    std::vector<int> Get(model::Obj key) const
    {
        auto found = objects.find(key.Key());
        return found == objects.end() ? std::vector<int>{} : found->second;
    }
    std::vector<GroupPublication> PublishedTo(model::Obj key) const
    {
        std::vector<GroupPublication> out;
        for (const auto& p : published)
            if (p.key == key.Key())
                out.push_back(p);
        return out;
    }

    int devid = 77;
    std::map<uint32_t, std::vector<int>> objects;
    std::map<uint32_t, int> maxima;
    std::vector<GroupPublication> published;
};

// Collects log lines at the debug level for the duration of a test.
class LogCapture : public testsupport::LogCapture {
public:
    LogCapture() : testsupport::LogCapture(base::LogDebug) {}
};

} // namespace device::test
