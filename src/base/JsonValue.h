#pragma once

// A small JSON reader: the whole text becomes a tree of values (null, boolean, number, text,
// array, object with its members in file order). Malformed text, nesting deeper than a bound
// and trailing garbage are refused with a reason; nothing is thrown.
// Plain values; no shared state.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    JsonValue() = default;

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    bool AsBool() const { return boolean_; }
    double AsNumber() const { return number_; }
    const std::string& AsString() const { return text_; }
    const std::vector<JsonValue>& Items() const { return items_; }
    const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }

    // The first member of that name; a null value when there is none or this is no object.
    const JsonValue& operator[](std::string_view name) const;
    // Objects and arrays: whether they hold anything; other kinds: false.
    bool IsEmpty() const { return items_.empty() && members_.empty(); }

    static JsonValue Bool(bool value);
    static JsonValue Number(double value);
    static JsonValue String(std::string value);
    static JsonValue Array(std::vector<JsonValue> items);
    static JsonValue Object(std::vector<std::pair<std::string, JsonValue>> members);

private:
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

struct JsonParseResult {
    bool ok = false;
    std::string error; // what was wrong and at which byte
    explicit operator bool() const { return ok; }
};

inline constexpr int kJsonMaxDepth = 64;

// Parses text (UTF-8, an optional BOM) into value; on failure value is null.
JsonParseResult ParseJson(std::string_view text, JsonValue& value);

} // namespace base
