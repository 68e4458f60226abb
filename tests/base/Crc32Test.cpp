/*
 * Compares the checksum with fixed values for empty, text and binary input; zero bytes inside a
 * string count towards it.
 */
#include "base/Crc32.h"

#include <gtest/gtest.h>

#include <string>

TEST(Crc32Test, MatchesTheKnownCheckValues)
{
    EXPECT_EQ(base::Crc32(""), 0u);
    EXPECT_EQ(base::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(base::Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    EXPECT_EQ(base::Crc32(std::string(32, '\0')), 0x190A55ADu);
    EXPECT_EQ(base::Crc32(std::string(32, '\xFF')), 0xFF6CAB0Bu);
}
