/*
 * Checks a stream cipher class whose one call both enciphers and deciphers, and a set of keys read
 * from settings. A password of at least eight characters starts a fresh stream, while an empty one
 * carries on the stream of the previous call on the same object, so the order of calls matters
 * there. The Crypted helper takes a new object each time and so gives a reference result free of
 * earlier state.
 */
#include "model/CipherKeys.h"
#include "model/CryptClass2.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Crypted(std::string_view in, std::string_view password)
{
    model::CryptClass2 crypt;
    std::string out;
    EXPECT_EQ(crypt.Crypt(out, in, password), 0);
    return out;
}

TEST(CryptClass2Test, PasswordIsTheKeyCutOrBlankFilled)
{
    // "ABCDEFGH" fills to the 16-byte key of the known SNOW 2.0 vector with the fixed IV.
    EXPECT_EQ(Crypted(std::string(4, '\0'), "ABCDEFGH"), std::string("\xe7\x15\x86\xdb", 4));

    struct Row {
        std::string a;
        std::string b;
        bool same;
    };
    const std::string p8 = "pass1234";
    const std::string p40 = "0123456789012345678901234567890123456789";
    // Up to 16 characters fill to a 16-byte key and longer ones to 32, with the rest cut. So eight
    // characters plus nine blanks, 17 in all, give the longer key and another result than the
    // eight alone.
    const Row rows[] = {
        {p8, p8 + std::string(8, ' '), true},
        {p8, p8 + std::string(9, ' '), false},
        {p40, p40.substr(0, 32), true},
        {p40.substr(0, 17), p40.substr(0, 17) + std::string(15, ' '), true},
        {"NVA-NORDKLANG4729", "NVA-NORDKLANG472", false},
    };
    const std::string plain(64, 'x');
    for (const auto& row : rows)
        EXPECT_EQ(Crypted(plain, row.a) == Crypted(plain, row.b), row.same) << row.a << " | " << row.b;
}

TEST(CryptClass2Test, RoundTripKeepsLengthAndEveryCallStartsAfresh)
{
    model::CryptClass2 crypt;
    const std::string plain = "<root>\r\n\t<head/>\r\n</root>";
    std::string cipher;
    ASSERT_EQ(crypt.Crypt(cipher, plain, "system-key-17char"), 0);
    EXPECT_EQ(cipher.size(), plain.size());
    EXPECT_NE(cipher, plain);
    std::string again;
    ASSERT_EQ(crypt.Crypt(again, plain, "system-key-17char"), 0);
    EXPECT_EQ(again, cipher);
    std::string back = cipher;
    // Input and output are the same string here, so Crypt has to cope with a view into the string
    // it writes.
    ASSERT_EQ(crypt.Crypt(back, back, "system-key-17char"), 0);
    EXPECT_EQ(back, plain);
    std::string empty = "old";
    ASSERT_EQ(crypt.Crypt(empty, "", "system-key-17char"), 0);
    EXPECT_TRUE(empty.empty());
}

TEST(CryptClass2Test, EmptyPasswordContinuesTheStreamShortOneIsRefused)
{
    model::CryptClass2 crypt;
    std::string out = "unchanged";
    // No stream exists yet, so an empty password has nothing to continue and fails, leaving out as
    // it was.
    EXPECT_EQ(crypt.Crypt(out, "data", ""), -1);
    EXPECT_EQ(crypt.Crypt(out, "data", "short"), -1);
    EXPECT_EQ(out, "unchanged");

    const std::string whole = Crypted(std::string(20, 'z'), "longenough");
    std::string first;
    std::string second;
    ASSERT_EQ(crypt.Crypt(first, std::string(8, 'z'), "longenough"), 0);
    // The second piece takes up the stream after byte 8, so 8 + 12 bytes match the 20 enciphered
    // at once.
    ASSERT_EQ(crypt.Crypt(second, std::string(12, 'z'), ""), 0);
    EXPECT_EQ(first + second, whole);
    // A short password never continues the previous stream.
    EXPECT_EQ(crypt.Crypt(out, "data", "1234567"), -1);
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(crypt.SetKey("1234567", model::CryptClass2::kIv), -1);
}

TEST(CryptClass2Test, OverlappingCallsFromSeveralThreadsKeepTheirStreams)
{
    model::CryptClass2 crypt;
    const std::string plain(4096, 'p');
    const std::string expectedA = Crypted(plain, "first-password");
    const std::string expectedB = Crypted(plain, "second-password!");
    std::vector<std::jthread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // Each call restarts the one shared object with its own password, so a call that another
        // thread broke into would give wrong bytes.
        threads.emplace_back([&, t] {
            const char* password = t % 2 ? "first-password" : "second-password!";
            const std::string& expected = t % 2 ? expectedA : expectedB;
            for (int i = 0; i < 50; ++i) {
                std::string out;
                if (crypt.Crypt(out, plain, password) != 0 || out != expected)
                    ++wrong;
            }
        });
    }
    // Destroying a jthread joins it, so the counter is read after the last call has ended.
    threads.clear();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(CipherKeysTest, SettingsOverrideTheBuiltInKeys)
{
    const auto defaults = model::CipherKeys::FromSettings(base::IniSettings{});
    EXPECT_EQ(defaults.systemKey, model::kDefaultSystemKey);
    EXPECT_EQ(defaults.AesKey(), "NVA-NORDKLANG472");
    EXPECT_EQ(defaults.GuiFilesKey("Maker").size(), 7u + 5u);

    const auto custom = model::CipherKeys::FromSettings(
        base::IniSettings::FromText("[keys]\r\nSystemKey = another-system-key\r\nGuiFilesSalt=salt123\r\n"));
    EXPECT_EQ(custom.systemKey, "another-system-key");
    EXPECT_EQ(custom.GuiFilesKey("X"), "salt123X");
}

} // namespace
