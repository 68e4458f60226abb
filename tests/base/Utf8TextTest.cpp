#include "base/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pieces of the texts below, with their lengths in bytes.
const std::string kAcute = "\xCC\x81";           // U+0301 combining acute, 2
const std::string kDiaeresis = "\xCC\x88";       // U+0308 combining diaeresis, 2
const std::string kDotBelow = "\xCC\xA3";        // U+0323 combining dot below, 2
const std::string kIndicatorD = "\xF0\x9F\x87\xA9"; // U+1F1E9 regional indicator D, 4
const std::string kIndicatorE = "\xF0\x9F\x87\xAA"; // U+1F1EA regional indicator E, 4
const std::string kIndicatorF = "\xF0\x9F\x87\xAB"; // U+1F1EB regional indicator F, 4
const std::string kIndicatorR = "\xF0\x9F\x87\xB7"; // U+1F1F7 regional indicator R, 4
const std::string kMan = "\xF0\x9F\x91\xA8";     // U+1F468, 4
const std::string kWoman = "\xF0\x9F\x91\xA9";   // U+1F469, 4
const std::string kGirl = "\xF0\x9F\x91\xA7";    // U+1F467, 4
const std::string kJoiner = "\xE2\x80\x8D";      // U+200D zero-width joiner, 3
const std::string kThumbsUp = "\xF0\x9F\x91\x8D"; // U+1F44D, 4
const std::string kMediumSkin = "\xF0\x9F\x8F\xBD"; // U+1F3FD emoji modifier, 4
const std::string kHeart = "\xE2\x9D\xA4";       // U+2764, 3
const std::string kEmojiStyle = "\xEF\xB8\x8F";  // U+FE0F variation selector 16, 3
const std::string kBlackFlag = "\xF0\x9F\x8F\xB4"; // U+1F3F4, 4
const std::string kTagG = "\xF3\xA0\x81\xA7";    // U+E0067 tag letter g, 4
const std::string kCancelTag = "\xF3\xA0\x81\xBF"; // U+E007F cancel tag, 4
const std::string kJamoH = "\xE1\x84\x92";       // U+1112 leading jamo, 3
const std::string kJamoA = "\xE1\x85\xA1";       // U+1161 vowel jamo, 3
const std::string kJamoN = "\xE1\x86\xAB";       // U+11AB trailing jamo, 3
const std::string kJamoG = "\xE1\x84\x80";       // U+1100 leading jamo, 3
const std::string kJamoU = "\xE1\x85\xAE";       // U+116E vowel jamo, 3
const std::string kJamoK = "\xE1\x86\xA8";       // U+11A8 trailing jamo, 3
const std::string kSyllableGa = "\xEA\xB0\x80";  // U+AC00, a syllable of a leading and a vowel jamo, 3
const std::string kSyllableHan = "\xED\x95\x9C"; // U+D55C, a syllable of three jamo, 3

// Each cut at the place asked for lands where worked out by hand from the byte lengths above.
TEST(Utf8TextTest, CutsFallBetweenCharactersAsTheUserSeesThem)
{
    const struct {
        const char* what;
        std::string text;
        std::size_t at;
        std::size_t expected;
    } rows[] = {
        {"plain letters", "abc", 1, 1},
        {"at the start", "abc", 0, 0},
        {"at the end", "abc", 3, 3},
        {"past the end", "abc", 10, 3},
        {"an empty text", "", 0, 0},
        {"between a carriage return and its line feed", "ab\r\ncd", 3, 2},
        {"after a line end", "ab\r\ncd", 4, 4},
        {"between two line feeds", "ab\n\ncd", 3, 3},
        {"inside a two-byte letter", "a\xC3\xBC" "b", 2, 1},
        {"inside a four-byte letter", "\xF0\x9F\x8E\xB5", 2, 0},
        // "cafe" + acute + "s": e at 3, the accent at 4..5, s at 6.
        {"before an accent", "cafe" + kAcute + "s", 4, 3},
        {"inside an accent", "cafe" + kAcute + "s", 5, 3},
        {"after an accent", "cafe" + kAcute + "s", 6, 6},
        // "a" + "o" and three accents at 2..7 + "x" at 8.
        {"before stacked accents", "ao" + kDiaeresis + kAcute + kDotBelow + "x", 2, 1},
        {"between stacked accents", "ao" + kDiaeresis + kAcute + kDotBelow + "x", 6, 1},
        {"inside the last stacked accent", "ao" + kDiaeresis + kAcute + kDotBelow + "x", 7, 1},
        {"after stacked accents", "ao" + kDiaeresis + kAcute + kDotBelow + "x", 8, 8},
        {"accents with no letter before them", kAcute + kAcute + "a", 2, 0},
        // "a" + the flags DE at 1..8 and FR at 9..16 + "z".
        {"between the indicators of a flag", "a" + kIndicatorD + kIndicatorE + kIndicatorF + kIndicatorR + "z", 5, 1},
        {"inside a flag's second indicator", "a" + kIndicatorD + kIndicatorE + kIndicatorF + kIndicatorR + "z", 7, 1},
        {"between two flags", "a" + kIndicatorD + kIndicatorE + kIndicatorF + kIndicatorR + "z", 9, 9},
        {"inside the second flag", "a" + kIndicatorD + kIndicatorE + kIndicatorF + kIndicatorR + "z", 13, 9},
        {"inside the last indicator", "a" + kIndicatorD + kIndicatorE + kIndicatorF + kIndicatorR + "z", 16, 9},
        {"after two flags", "a" + kIndicatorD + kIndicatorE + kIndicatorF + kIndicatorR + "z", 17, 17},
        // "x" + man 1..4, joiner 5..7, woman 8..11, joiner 12..14, girl 15..18 + "y".
        {"before a joiner", "x" + kMan + kJoiner + kWoman + kJoiner + kGirl + "y", 5, 1},
        {"after a joiner", "x" + kMan + kJoiner + kWoman + kJoiner + kGirl + "y", 8, 1},
        {"after the second joiner", "x" + kMan + kJoiner + kWoman + kJoiner + kGirl + "y", 15, 1},
        {"inside the family's last emoji", "x" + kMan + kJoiner + kWoman + kJoiner + kGirl + "y", 17, 1},
        {"after a family", "x" + kMan + kJoiner + kWoman + kJoiner + kGirl + "y", 19, 19},
        // "x" + thumbs up 1..4, skin tone 5..8 + "y".
        {"before a skin tone", "x" + kThumbsUp + kMediumSkin + "y", 5, 1},
        {"inside a skin tone", "x" + kThumbsUp + kMediumSkin + "y", 7, 1},
        {"after a skin tone", "x" + kThumbsUp + kMediumSkin + "y", 9, 9},
        // "x" + heart 1..3, variation selector 4..6.
        {"before a variation selector", "x" + kHeart + kEmojiStyle, 4, 1},
        // "x" + black flag 1..4, tag 5..8, cancel tag 9..12.
        {"between tag characters", "x" + kBlackFlag + kTagG + kCancelTag, 9, 1},
        // Two syllables of three jamo each: 0..8 and 9..17.
        {"between leading and vowel jamo", kJamoH + kJamoA + kJamoN + kJamoG + kJamoU + kJamoK, 3, 0},
        {"inside a trailing jamo", kJamoH + kJamoA + kJamoN + kJamoG + kJamoU + kJamoK, 7, 0},
        {"between two syllables of jamo", kJamoH + kJamoA + kJamoN + kJamoG + kJamoU + kJamoK, 9, 9},
        {"between vowel and trailing jamo", kJamoH + kJamoA + kJamoN + kJamoG + kJamoU + kJamoK, 15, 9},
        {"a syllable and a trailing jamo", kSyllableGa + kJamoK, 3, 0},
        {"a syllable and a vowel jamo", kSyllableGa + kJamoA, 3, 0},
        {"a full syllable and a vowel jamo", kSyllableHan + kJamoA, 3, 3},
        {"a full syllable and a leading jamo", kSyllableHan + kJamoG, 3, 3},
        // Bytes that are no UTF-8 are characters of their own.
        {"between bytes no character starts with", "\xFE\xFE\xFE", 2, 2},
        {"between stray continuation bytes", "a\x80\x80" "b", 2, 2},
        {"after a sequence cut short", "\xE2\x82" "x", 1, 1},
        {"inside an overlong sequence", "\xC0\x80", 1, 1},
        {"inside an encoded surrogate", "\xED\xA0\x80", 1, 1},
        {"before a continuation byte after a whole letter", "\xC3\xBC\x80", 2, 2},
        {"an accent after a byte that is no UTF-8", "\xFE" + kAcute, 1, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(base::LastCharacterBoundary(row.text, row.at), row.expected) << row.what;
}

} // namespace
