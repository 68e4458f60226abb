// The program's command line: every option with its value, and what is refused with a reason.

#include "app/AppOptions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Runs ParseAppOptions on made-up command lines and checks both outcomes: the values stored from
// an accepted line and the exact reason given for a refused one. Parse puts a program name in
// front, hands a new options object and error text to the parser and returns both with its
// verdict, so no call sees what an earlier one left.
struct Parsed {
    bool ok;
    app::AppOptions options;
    std::string error;
};

Parsed Parse(const QStringList& arguments)
{
    Parsed parsed;
    parsed.ok = app::ParseAppOptions(QStringList{"sonvard"} + arguments, parsed.options, parsed.error);
    return parsed;
}

TEST(AppOptionsTest, EveryOptionIsTaken)
{
    const Parsed parsed = Parse({"--loopback-only", "--mode-dialog", "--language", "zh", "--program-folder", "/opt/data",
                                 "--auto-close", "250", "--answer", "Yes", "--answer", "No"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.options.loopbackOnly);
    EXPECT_TRUE(parsed.options.modeDialog);
    EXPECT_EQ(parsed.options.language, "zh");
    EXPECT_EQ(parsed.options.programFolder, "/opt/data");
    EXPECT_EQ(parsed.options.autoCloseMs, 250);
    // A repeated --answer adds to the list instead of replacing it, and the order given is kept.
    EXPECT_EQ(parsed.options.answers, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_TRUE(parsed.options.IsAutomatic());
    for (const char* language : {"en", "de", "ru", "zh"})
        EXPECT_TRUE(Parse({"--language", language}).ok) << language;
}

TEST(AppOptionsTest, WhatTheProgramCannotTakeIsRefusedWithItsReason)
{
    // Case counts in a language, so DE is refused though de is taken. An option without its value
    // gets the same words as an unknown one.
    const struct {
        QStringList arguments;
        const char* error;
    } rows[] = {
        {{"--language", "fr"}, "unknown language: fr (the languages are en, de, ru and zh)"},
        {{"--language", "DE"}, "unknown language: DE (the languages are en, de, ru and zh)"},
        {{"--language", ""}, "unknown language:  (the languages are en, de, ru and zh)"},
        {{"--language"}, "unknown or incomplete option: --language"},
        {{"--auto-close", "soon"}, "--auto-close needs a number of milliseconds"},
        {{"--auto-close", "-5"}, "--auto-close needs a number of milliseconds"},
        {{"--verbose"}, "unknown or incomplete option: --verbose"},
    };
    for (const auto& row : rows) {
        const Parsed parsed = Parse(row.arguments);
        EXPECT_FALSE(parsed.ok) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.error, row.error) << row.arguments.join(' ').toStdString();
    }
}

} // namespace
