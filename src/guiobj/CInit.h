#pragma once

// What a GUI description file says about one control: the bound parameter (id, sid), the kind
// (type id), name, placement on both axes, the key of its `param` element and the named
// attribute texts of that element in file order (a name may repeat).

#include "guiobj/LogPos.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guiobj {

class CInit {
public:
    using Param = std::pair<std::string, std::string>;

    CInit() = default;
    CInit(int type, uint32_t hpos, uint32_t vpos, std::string name, uint16_t id, uint16_t sid);

    // The object key of the bound parameter: id | (sid << 16).
    uint32_t ObjectKey() const { return id | (uint32_t(sid) << 16); }

    // The text of the first entry of name, or null.
    const std::string* FindParam(std::string_view name) const;
    void AddParam(std::string name, std::string value);

    friend bool operator==(const CInit&, const CInit&) = default;

    uint16_t id = 0;
    uint16_t sid = 0;
    int32_t type = 0;
    std::string name;
    uint32_t hpos = kDefaultLogPos;
    uint32_t vpos = kDefaultLogPos;
    int32_t key = 0;
    bool hasChildren = false;
    int32_t reserved = 0;
    std::vector<Param> params;
};

} // namespace guiobj
