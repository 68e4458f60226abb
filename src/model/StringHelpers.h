#pragma once

// Conversions between text and the byte and word payloads of device objects (a device text
// travels as bytes, or as 32-bit words of four characters, low byte first), and small text
// formatters and parsers used for names, logs and addresses. Texts are byte strings that may
// hold NULs. Pure functions; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace model {

// The bytes in order; with stopAtZero, only those before the first zero byte.
std::string BufferToString(std::span<const uint8_t> bytes, bool stopAtZero);
// n <= 0: the bytes up to the first zero byte. n > 0: exactly n bytes: the bytes up to and
// including the first zero byte within the first n, then zero bytes up to n.
std::string BytesToStringN(std::span<const uint8_t> bytes, int n);
// The same over the bytes of words, each word low byte first.
std::string WordsToString(const std::vector<int>& words, int n);
// The text up to the first zero byte without its trailing number (one or two digits), which
// goes to number (0 when there is none). A text shorter than two leaves number alone.
std::string SplitTrailingNumber(std::span<const uint8_t> bytes, int& number);
std::string SplitTrailingNumber(const std::vector<int>& words, int& number);

// Four words holding the first 16 bytes of text, the rest zero.
void StringToWords4(std::span<const uint8_t> bytes, std::vector<int>& words);
void StringToWords4(const std::string& text, std::vector<int>& words);
// The four bytes of value, low byte first.
std::vector<uint8_t> Int32ToBytes(int value);

// "b0,b1,..." with each byte as a signed number.
std::string BytesToDecimalList(const std::vector<uint8_t>& bytes);
// "v0,v1,..." in number text (a null gives an empty number).
std::string IntsToText(const std::vector<int>& values);
std::string FloatsToText(const std::vector<float>& values);
// The name cut to 14 characters followed by the number in at least two digits.
std::string NameWithNumber(const std::string& name, int number);
// The first length characters of name when every one is allowed in a device name, without
// trailing blanks; empty when one is not allowed or length is outside 0..100.
std::string FilterName(const std::string& name, int length);

// Four dotted decimal numbers 0..255 ("192.168..1.10" too: empty parts are dropped). A part
// count other than four leaves out alone; a bad part ends with false after the earlier parts
// were stored.
bool ParseIPv4(const std::string& text, std::vector<int>& out);
// The leading hexadecimal digits of text; 0 for null or no digit.
uint64_t HexToInt64(const char* text);

} // namespace model
