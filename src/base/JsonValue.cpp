/*
 * Builds a value tree from JSON text by recursive descent. ParseJson runs a JsonReader over the
 * text; readValue looks at the next character and picks the method for that kind, and arrays and
 * objects call readValue again for their contents. The methods share one position, at_, and one
 * error text, and a false result travels straight up to ParseJson. The finished tree reaches the
 * caller only when the whole text was read.
 */
#include "base/JsonValue.h"

#include <charconv>
#include <cmath>

namespace base {

const JsonValue& JsonValue::operator[](std::string_view name) const
{
    // Being static, the shared null outlives the call, so a chain such as v["a"]["b"] works even
    // when "a" is missing.
    static const JsonValue none;
    for (const auto& [key, value] : members_)
        if (key == name)
            return value;
    return none;
}

// Like the other factories, this fills the field of its own kind and leaves the rest at their
// defaults, so AsNumber on a Bool gives 0.
JsonValue JsonValue::Bool(bool value)
{
    JsonValue v;
    v.kind_ = Kind::Bool;
    v.boolean_ = value;
    return v;
}

JsonValue JsonValue::Number(double value)
{
    JsonValue v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

JsonValue JsonValue::String(std::string value)
{
    JsonValue v;
    v.kind_ = Kind::String;
    v.text_ = std::move(value);
    return v;
}

JsonValue JsonValue::Array(std::vector<JsonValue> items)
{
    JsonValue v;
    v.kind_ = Kind::Array;
    v.items_ = std::move(items);
    return v;
}

JsonValue JsonValue::Object(std::vector<std::pair<std::string, JsonValue>> members)
{
    JsonValue v;
    v.kind_ = Kind::Object;
    v.members_ = std::move(members);
    return v;
}

namespace {

// Each read method starts with at_ on the first character of its item, or on blanks that readValue
// skips, and on success leaves it just past the last one. On failure error_ is set and at_ stays
// where reading stopped.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    bool ReadDocument(JsonValue& value)
    {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            at_ = 3;
        if (!readValue(value, 0))
            return false;
        skipBlanks();
        return at_ == text_.size() || fail("text after the value");
    }

    // The position is where reading stopped, which can be past the offending character:
    // readEscape, for one, has already consumed the letter it rejects.
    std::string Error() const { return error_ + " at byte " + std::to_string(at_); }

private:
    // Keeps the first reason and returns false, so that callers can report and leave in one
    // statement.
    bool fail(const char* what)
    {
        if (error_.empty())
            error_ = what;
        return false;
    }

    void skipBlanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool literal(std::string_view word)
    {
        // What follows the word is not looked at here: "truex" passes, and the 'x' is then refused
        // by the caller as text after the value.
        if (text_.substr(at_, word.size()) != word)
            return fail("unknown word");
        at_ += word.size();
        return true;
    }

    bool readValue(JsonValue& value, int depth)
    {
        // The outermost value has depth 0 and each array or object adds 1, so a value at depth 64
        // is read and one at 65 is refused. This bounds the recursion and with it the stack use.
        if (depth > kJsonMaxDepth)
            return fail("nesting too deep");
        skipBlanks();
        if (at_ >= text_.size())
            return fail("missing value");
        switch (text_[at_]) {
        case '{':
            return readObject(value, depth);
        case '[':
            return readArray(value, depth);
        case '"': {
            std::string text;
            if (!readString(text))
                return false;
            value = JsonValue::String(std::move(text));
            return true;
        }
        case 't':
            // The value is set before the word is checked; when the check fails, ParseJson
            // discards the tree anyway.
            value = JsonValue::Bool(true);
            return literal("true");
        case 'f':
            value = JsonValue::Bool(false);
            return literal("false");
        case 'n':
            value = JsonValue();
            return literal("null");
        default:
            // Any other character lands here, so a stray letter is reported as "number expected".
            return readNumber(value);
        }
    }

    bool readObject(JsonValue& value, int depth)
    {
        ++at_;
        std::vector<std::pair<std::string, JsonValue>> members;
        skipBlanks();
        // The empty object is handled before the loop, because the loop insists on a member name.
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            value = JsonValue::Object(std::move(members));
            return true;
        }
        for (;;) {
            skipBlanks();
            std::string name;
            // This also refuses a trailing comma: after "," in {"a":1,} the loop comes back here
            // and finds '}'.
            if (at_ >= text_.size() || text_[at_] != '"')
                return fail("member name expected");
            if (!readString(name))
                return false;
            skipBlanks();
            if (at_ >= text_.size() || text_[at_] != ':')
                return fail("':' expected");
            ++at_;
            JsonValue member;
            if (!readValue(member, depth + 1))
                return false;
            // Duplicate names are all kept in file order; operator[] then finds the first.
            members.emplace_back(std::move(name), std::move(member));
            skipBlanks();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == '}') {
                ++at_;
                value = JsonValue::Object(std::move(members));
                return true;
            }
            return fail("',' or '}' expected");
        }
    }

    bool readArray(JsonValue& value, int depth)
    {
        ++at_;
        std::vector<JsonValue> items;
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            value = JsonValue::Array(std::move(items));
            return true;
        }
        for (;;) {
            JsonValue item;
            // After a comma a value must follow, so in [1,] the ']' goes to readNumber and fails
            // there.
            if (!readValue(item, depth + 1))
                return false;
            items.push_back(std::move(item));
            skipBlanks();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == ']') {
                ++at_;
                value = JsonValue::Array(std::move(items));
                return true;
            }
            return fail("',' or ']' expected");
        }
    }

    bool readNumber(JsonValue& value)
    {
        // The extent of the number is scanned first and converted afterwards, so from_chars gets
        // exactly the characters accepted here.
        const size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        const size_t digits = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        // Refuses a lone "-" as well as ".5", which has no digit before the point.
        if (at_ == digits)
            return fail("number expected");
        if (at_ < text_.size() && text_[at_] == '.') {
            const size_t fraction = ++at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
            if (at_ == fraction)
                return fail("digits expected after '.'");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            const size_t exponent = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
            if (at_ == exponent)
                return fail("digits expected in the exponent");
        }
        double number = 0;
        const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + at_, number);
        // Numbers too large for a double, such as 1e999, are refused instead of becoming infinity.
        if (ec != std::errc() || end != text_.data() + at_ || !std::isfinite(number))
            return fail("number out of range");
        value = JsonValue::Number(number);
        return true;
    }

    bool readHex4(uint32_t& code)
    {
        // Checked once for all four digits, so the loop can read without testing the end again.
        if (at_ + 4 > text_.size())
            return fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return fail("bad \\u escape");
            // Each digit moves the earlier ones up by four bits: "20AC" goes 0x2, 0x20, 0x20A,
            // 0x20AC.
            code = code * 16 + uint32_t(digit);
        }
        return true;
    }

    static void appendUtf8(std::string& out, uint32_t code)
    {
        // The ranges give one to four bytes with six bits in each continuation byte: 0x20AC
        // becomes E2 82 AC.
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    bool readEscape(std::string& out)
    {
        // The backslash is already consumed, so the text may end here.
        if (at_ >= text_.size())
            return fail("unterminated text");
        const char c = text_[at_++];
        switch (c) {
        case '"': case '\\': case '/':
            out += c;
            return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': {
            uint32_t code = 0;
            if (!readHex4(code))
                return false;
            // Characters above 0xFFFF are written as two escapes, a high and a low surrogate,
            // which must be joined before encoding.
            if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
                at_ += 2;
                uint32_t low = 0;
                if (!readHex4(low))
                    return false;
                if (low < 0xDC00 || low >= 0xE000)
                    return fail("bad surrogate pair");
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, code);
            return true;
        }
        default:
            return fail("unknown escape");
        }
    }

    bool readString(std::string& out)
    {
        // Steps over the opening quote, which the callers have checked.
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"')
                return true;
            if (c == '\\') {
                if (!readEscape(out))
                    return false;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                // The cast in the test keeps bytes from 0x80 up out of this branch where char is
                // signed, so UTF-8 text is copied unchanged.
                return fail("control character in text");
            } else {
                out += c;
            }
        }
        return fail("unterminated text");
    }

    // A view of the caller's text, which must outlive the reader.
    std::string_view text_;
    size_t at_ = 0;
    std::string error_;
};

} // namespace

JsonParseResult ParseJson(std::string_view text, JsonValue& value)
{
    JsonReader reader(text);
    // Parsing into a local means the caller never sees a half-built tree.
    JsonValue parsed;
    if (!reader.ReadDocument(parsed)) {
        value = JsonValue();
        return {false, reader.Error()};
    }
    value = std::move(parsed);
    return {true, {}};
}

} // namespace base
