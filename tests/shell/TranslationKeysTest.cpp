// Every literal key the program's sources pass to a translation call has its German, Russian and
// Chinese texts: a text routed through the table but given no row would reach the user in English.

#include "shell/Translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Key {
    std::string text;
    std::string where;
};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The C string literal starting at the quote at `at`, unescaped for the escapes texts use; `at`
// moves past its closing quote.
std::string ReadLiteral(std::string_view source, std::size_t& at)
{
    std::string text;
    for (++at; at < source.size() && source[at] != '"'; ++at) {
        if (source[at] != '\\' || at + 1 >= source.size()) {
            text += source[at];
            continue;
        }
        const char escaped = source[++at];
        text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
    ++at;
    return text;
}

// The character before `at` that is no blank, or 0.
char PreviousMark(std::string_view source, std::size_t at)
{
    while (at > 0 && std::isspace(static_cast<unsigned char>(source[at - 1])))
        --at;
    return at > 0 ? source[at - 1] : 0;
}

// The first character from `at` that is no blank, or 0.
char NextMark(std::string_view source, std::size_t at)
{
    while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at])))
        ++at;
    return at < source.size() ? source[at] : 0;
}

// The keys of the call whose arguments start at `at`: every literal in its parentheses, adjacent
// literals joined ("a" "b" is one key). With ownOnly, only the call's own arguments count, not
// those of calls inside it (an icon's name), and no literal joined to a value by "+" (a key
// made while the program runs).
std::vector<std::string> CallKeys(std::string_view source, std::size_t at, bool ownOnly = false)
{
    std::vector<std::string> keys;
    int depth = 1;
    bool joining = false;
    while (at < source.size() && depth > 0) {
        const char c = source[at];
        if (c == '"') {
            const char before = PreviousMark(source, at);
            std::string literal = ReadLiteral(source, at);
            const bool composed = before == '+' || NextMark(source, at) == '+';
            if (ownOnly && (depth > 1 || composed)) {
                joining = false;
                continue;
            }
            if (joining)
                keys.back() += literal;
            else
                keys.push_back(std::move(literal));
            joining = true;
            continue;
        }
        if (c == '\'') {
            at += source.substr(at + 1, 1) == "\\" ? 4 : 3;
            joining = false;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c)))
            joining = false;
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        ++at;
    }
    return keys;
}

// The literal keys of every translation call (T, Tr, tr, Translate), of every text kept to follow
// the language (Kept, Keeping, KeepTranslated...) and of every text for the user (UserText and
// the dialogs' headings and captions) in one source file.
void CollectKeys(const std::filesystem::path& file, std::vector<Key>& keys)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string source = buffer.str();
    const std::string_view translating[] = {"T(", "Tr(", "tr(", "Translate("};
    const std::string_view keeping[] = {"Kept(",  "Keeping(", "KeepTranslated(", "KeepTranslatedTip(", "KeepTranslatedTab(",
                                        "KeepTranslatedHeader(", "KeepTranslatedHeaders(", "KeepTranslatedItem(",
                                        "KeepTranslatedPlaceholder(", "UserText(", "DialogHeading(", "SectionLabel(",
                                        "CaptionLabel(", "BoldLabel("};
    std::vector<std::pair<std::string_view, bool>> calls;
    for (const std::string_view call : translating)
        calls.emplace_back(call, false);
    for (const std::string_view call : keeping)
        calls.emplace_back(call, true);
    for (const auto& [call, ownOnly] : calls) {
        for (std::size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
            if (at > 0 && (IsNameChar(source[at - 1]) || source[at - 1] == '"'))
                continue;
            const auto line = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
            for (std::string& key : CallKeys(source, at + call.size(), ownOnly))
                keys.push_back({std::move(key), file.filename().string() + ":" + std::to_string(line)});
        }
    }
}

bool HasLetters(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

TEST(TranslationKeysTest, EveryKeyTheSourcesTranslateHasItsThreeTexts)
{
    std::vector<Key> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SONVARD_SOURCE_DIR "/src")) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")
            && entry.path().filename() != "TranslationTable.cpp")
            CollectKeys(entry.path(), keys);
    }
    ASSERT_GT(keys.size(), 300u) << "the sources' translation calls were not found";
    std::map<std::string, std::string> missing;
    for (const Key& key : keys) {
        if (!HasLetters(key.text))
            continue;
        for (const auto language : {shell::Language::German, shell::Language::Russian, shell::Language::Chinese})
            if (!shell::HasTranslation(key.text, language))
                missing.emplace(key.text, key.where);
    }
    for (const auto& [text, where] : missing)
        ADD_FAILURE() << where << ": \"" << text << "\" has no row with its three translations";
}

TEST(TranslationKeysTest, KeysAreReadAsTheCompilerJoinsThem)
{
    std::vector<std::string> expected{"a b", "x\"y\n", "c"};
    EXPECT_EQ(CallKeys(R"src("a" " b", f('"'), "x\"y\n", g("c")), "after")src", 0), expected);
    // A call's own keys: no icon name of a call inside it, no key made of pieces.
    const std::vector<std::string> own{"Add"};
    EXPECT_EQ(CallKeys(R"src(bar->addAction(Icon("ADD")), "Add", "LoadSystem" + number, name + "' not found"), after)src", 0,
                       true),
              own);
}

} // namespace
