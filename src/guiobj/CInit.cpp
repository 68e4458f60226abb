/*
 * Keeps a control's attributes in file order and searches them from the front, so the first of
 * several equal names wins.
 */
#include "guiobj/CInit.h"

namespace guiobj {

CInit::CInit(int type_, uint32_t hpos_, uint32_t vpos_, std::string name_, uint16_t id_, uint16_t sid_)
    : id(id_), sid(sid_), type(type_), name(std::move(name_)), hpos(hpos_), vpos(vpos_)
{
}

const std::string* CInit::FindParam(std::string_view paramName) const
{
    for (const auto& [entryName, value] : params)
        if (entryName == paramName)
            return &value;
    return nullptr;
}

void CInit::AddParam(std::string paramName, std::string value)
{
    // May reallocate params, which invalidates pointers FindParam returned earlier.
    params.emplace_back(std::move(paramName), std::move(value));
}

} // namespace guiobj
