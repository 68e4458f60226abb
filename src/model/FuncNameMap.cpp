/*
 * Answers lookups between names and codes from one constant table. The constructor builds a hash
 * index for names and a direct array for codes, both holding row numbers.
 */
#include "model/FuncNameMap.h"

namespace model {

// Order matters where a code occurs twice: firelm and firmode both have 49, so NameOfCode(49)
// gives firelm, while Find knows either name. Codes must stay within 0 to 255, as they index
// firstRowByCode. With fewer rows than kRowCount the rest would be filled with empty names.
const std::array<FuncNameMap::Row, FuncNameMap::kRowCount> FuncNameMap::rows = {{
    {"none", 0},        {"gain", 1},         {"mute", 2},         {"delay", 3},         {"phase", 4},
    {"sum", 5},         {"mux", 6},          {"level", 7},        {"gainv", 8},         {"iir", 16},
    {"iirmode", 17},    {"iirfreq", 18},     {"iirgain", 19},     {"iirquali", 20},     {"iirbyp", 21},
    {"xov", 24},        {"xovmode", 25},     {"xovfreq", 26},     {"xovgain", 27},      {"xovquali", 28},
    {"lim", 32},        {"limthres", 33},    {"limatt", 34},      {"limrel", 35},       {"limhol", 36},
    {"limclip", 37},    {"agc", 40},         {"agcthres", 41},    {"agcatt", 42},       {"agcrel", 43},
    {"agchol", 44},     {"agcclip", 45},     {"siggen", 96},      {"siggenmode", 97},   {"siggengain", 98},
    {"siggenfreq", 99}, {"siggenmux", 100},  {"fir", 48},         {"firelm", 49},       {"firmode", 49},
    {"firfreq", 50},    {"firgain", 51},     {"firquali", 52},    {"firbyp", 53},       {"grpname", 128},
    {"grpgain", 129},   {"grpmute", 130},    {"grpdelay", 131},   {"grpbyp", 132},      {"grpnameiir", 138},
}};

FuncNameMap::FuncNameMap()
{
    firstRowByCode.fill(-1);
    // Running backwards lets the earliest row write last and so win over later duplicates.
    for (int i = kRowCount - 1; i >= 0; --i) {
        indexByName[rows[i].name] = i;
        firstRowByCode[rows[i].code] = i;
    }
}

int FuncNameMap::Find(std::string_view name) const
{
    const auto it = indexByName.find(name);
    return it == indexByName.end() ? -1 : it->second;
}

std::optional<std::string_view> FuncNameMap::NameOfCode(int code) const
{
    if (code < 0 || code >= static_cast<int>(firstRowByCode.size()) || firstRowByCode[code] < 0)
        return std::nullopt;
    return rows[firstRowByCode[code]].name;
}

const FuncNameMap& GetFuncNameMap()
{
    static const FuncNameMap map;
    return map;
}

} // namespace model
