#pragma once

// The fixed table between the function names of the description files (the `fn` element of an
// object) and the function codes of a parameter's flag word. Values are the codes shifted into
// bits 16-23, ready to be OR-ed into a flag word. Built once on first use; read-only and safe
// to share between threads afterwards.

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace model {

class FuncNameMap {
public:
    struct Row {
        std::string_view name;
        int code;
    };
    static constexpr int kRowCount = 50;
    static constexpr int kCodeShift = 16;

    FuncNameMap();

    int GetCount() const { return kRowCount; }
    const Row& GetRow(int index) const { return rows[index]; }
    // Index of the first row with exactly this name (case-sensitive), or -1.
    int Find(std::string_view name) const;
    // The row's value: its code in bits 16-23.
    int GetValue(int index) const { return rows[index].code << kCodeShift; }
    // The name of the first row with this function code (0-255), if any.
    std::optional<std::string_view> NameOfCode(int code) const;

private:
    static const std::array<Row, kRowCount> rows;
    std::unordered_map<std::string_view, int> indexByName;
    std::array<int, 256> firstRowByCode{};
};

const FuncNameMap& GetFuncNameMap();

} // namespace model
