#pragma once

// Golden files: texts the program writes, kept byte for byte under tests/golden/. A text that
// differs fails the test, names the first difference and is written to
// <build>/test-output/golden/ for a look.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace golden {

inline std::string ReadGolden(const std::string& name)
{
    std::ifstream in(std::string(SONVARD_SOURCE_DIR) + "/tests/golden/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Empty when a and b are equal, else the offset and both texts around their first difference.
inline std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return {};
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t from = at < 160 ? 0 : at - 160;
    return "at byte " + std::to_string(at) + ":\n" + a.substr(from, 320) + "\n---\n" + b.substr(from, 320);
}

inline void ExpectGolden(const std::string& name, const std::string& written)
{
    const std::string expected = ReadGolden(name);
    const std::string difference = FirstDifference(written, expected);
    EXPECT_EQ(difference, "") << name;
    if (difference.empty())
        return;
    const std::filesystem::path folder = std::filesystem::path(SONVARD_BINARY_DIR) / "test-output" / "golden";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << written;
}

} // namespace golden
