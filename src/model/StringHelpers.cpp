/*
 * Turns byte and word payloads into text and back, and formats or checks short texts. The word
 * functions contain little logic of their own: bytesOfWords lays words out as bytes, then the byte
 * versions do the work, so both forms share one rule for zero bytes. The parsers report bad input
 * through their results: an empty text, false, or a number of 0. No state is kept between calls.
 */
#include "model/StringHelpers.h"

#include "base/NumberText.h"

#include <algorithm>

namespace model {

namespace {

constexpr int kMaxFilterLength = 100;
constexpr size_t kWords4Bytes = 16;
// With a two-digit number, NameWithNumber returns at most 14 + 2 = 16 characters; longer numbers
// make the result longer.
constexpr size_t kNameNumberCut = 14;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Word 0x44434241 becomes the bytes 41 42 43 44, which read "ABCD". StringToWords4 packs in the
// same order, so the two must change together.
std::vector<uint8_t> bytesOfWords(const std::vector<int>& words)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 4);
    for (int word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> shift));
    return bytes;
}

bool isNameCharacter(char c)
{
    // The signed comparison admits more than punctuation: space, '!', '"', '#', control characters
    // and, being negative as signed char, every byte from 0x80 up. Multi-byte characters therefore
    // pass.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' || c == '-'
           || static_cast<signed char>(c) <= '#';
}

} // namespace

std::string BufferToString(std::span<const uint8_t> bytes, bool stopAtZero)
{
    auto end = stopAtZero ? std::find(bytes.begin(), bytes.end(), 0) : bytes.end();
    return std::string(bytes.begin(), end);
}

std::string BytesToStringN(std::span<const uint8_t> bytes, int n)
{
    if (n <= 0)
        return BufferToString(bytes, true);
    const auto window = bytes.first(std::min<size_t>(n, bytes.size()));
    auto zero = std::find(window.begin(), window.end(), 0);
    // Bytes behind the first zero are dropped, not copied: "AB", 0, "CD" with n = 4 gives "AB" and
    // two zero bytes.
    std::string text(window.begin(), zero == window.end() ? zero : zero + 1);
    text.resize(n, '\0');
    return text;
}

std::string WordsToString(const std::vector<int>& words, int n)
{
    return BytesToStringN(bytesOfWords(words), n);
}

std::string SplitTrailingNumber(std::span<const uint8_t> bytes, int& number)
{
    std::string text = BufferToString(bytes, true);
    const size_t size = text.size();
    if (size < 2)
        return text;
    const char secondLast = text[size - 2];
    const char last = text[size - 1];
    // "CH12" gives "CH" and 12, "CH07" gives "CH" and 7. At most two digits are taken, so "CH123"
    // gives "CH1" and 23.
    if (isDigit(secondLast)) {
        number = isDigit(last) ? (secondLast - '0') * 10 + (last - '0') : secondLast - '0';
        text.resize(size - 2);
    } else if (isDigit(last)) {
        number = last - '0';
        text.resize(size - 1);
    } else {
        number = 0;
    }
    return text;
}

std::string SplitTrailingNumber(const std::vector<int>& words, int& number)
{
    const std::string text = WordsToString(words, 0);
    return SplitTrailingNumber(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                               number);
}

void StringToWords4(std::span<const uint8_t> bytes, std::vector<int>& words)
{
    words.assign(4, 0);
    const size_t count = std::min(bytes.size(), kWords4Bytes);
    for (size_t k = 0; k < count; ++k) {
        // Byte 5 lands in word 1, shifted by 8. The work is done unsigned because the fourth byte
        // of a word reaches the sign bit.
        const uint32_t shifted = uint32_t(bytes[k]) << (8 * (k % 4));
        words[k / 4] = static_cast<int>(static_cast<uint32_t>(words[k / 4]) | shifted);
    }
}

void StringToWords4(const std::string& text, std::vector<int>& words)
{
    StringToWords4(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), words);
}

std::vector<uint8_t> Int32ToBytes(int value)
{
    // The braces make a vector holding one element, value, and not a vector of that length.
    return bytesOfWords({value});
}

std::string BytesToDecimalList(const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (uint8_t byte : bytes)
        text += base::FormatInt(static_cast<int8_t>(byte)) + ",";
    return text;
}

std::string IntsToText(const std::vector<int>& values)
{
    std::string text;
    for (int value : values)
        text += base::FormatInt(value) + ",";
    return text;
}

std::string FloatsToText(const std::vector<float>& values)
{
    std::string text;
    for (float value : values)
        text += base::FormatDouble(value) + ",";
    return text;
}

std::string NameWithNumber(const std::string& name, int number)
{
    const std::string digits = base::FormatInt(number);
    // Negative numbers get no padding: 5 gives "05", -5 stays "-5".
    const bool pad = number >= 0 && number < 10;
    return name.substr(0, kNameNumberCut) + (pad ? "0" : "") + digits;
}

std::string FilterName(const std::string& name, int length)
{
    if (length < 0 || length > kMaxFilterLength)
        return {};
    std::string text = name.substr(0, std::min<size_t>(length, name.size()));
    if (!std::all_of(text.begin(), text.end(), isNameCharacter))
        return {};
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool ParseIPv4(const std::string& text, std::vector<int>& out)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= text.size()) {
        // Without a further dot the part runs to the end of the text; begin then passes the size
        // and the loop ends.
        const size_t dot = std::min(text.find('.', begin), text.size());
        if (dot > begin)
            parts.push_back(text.substr(begin, dot - begin));
        begin = dot + 1;
    }
    if (parts.size() != 4)
        return false;
    out.resize(4, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        const int value = base::ScanInt(parts[i]);
        if (base::IsNull(value) || value < 0 || value > 255)
            return false;
        out[i] = value;
    }
    return true;
}

uint64_t HexToInt64(const char* text)
{
    // "1F" gives 1 * 16 + 15 = 31. Beyond 16 digits the earliest ones are shifted out, leaving the
    // last 16.
    uint64_t value = 0;
    for (; text && base::HexDigitValue(*text) >= 0; ++text)
        value = (value << 4) | uint64_t(base::HexDigitValue(*text));
    return value;
}

} // namespace model
