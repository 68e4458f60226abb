#pragma once

// One device or group about to be created from a menu, a list dialog or a system file.
// A plain value.

#include <cstdint>
#include <string>
#include <vector>

namespace device {

class NewBar_Group {
public:
    NewBar_Group() = default;
    NewBar_Group(const NewBar_Group& other) { Copy(other); }
    NewBar_Group& operator=(const NewBar_Group& other)
    {
        Copy(other);
        return *this;
    }
    virtual ~NewBar_Group() = default;

    virtual void Copy(const NewBar_Group& other);

    std::string Text;
    int32_t Type = 0;
    uint32_t Duid[4] = {0xFFFFFFFFu, 0, 0, 0};
    int32_t Value = 0;
    std::vector<int32_t> Ints;
    int32_t devid = -1;
    std::string DevName;
    std::string UserName;
};

} // namespace device
