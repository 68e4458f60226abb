#pragma once

// The translation table: English keys with their German, Russian and Chinese texts. A lookup
// gives the text of the current language when the table has a non-empty one, else the key.
// Thread-safe: the table is constant; the current language is an atomic.

#include "base/UserText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

enum class Language { English, German, Russian, Chinese };

// The language codes: four letters (1..26 each) in bits 15-19, 10-14, 5-9, 0-4, character set
// 255 (UTF-8) in bits 20-27.
inline constexpr std::int32_t kLanguageEnglishUS = 0xff2bab3;
inline constexpr std::int32_t kLanguageGerman = 0xff21485;
inline constexpr std::int32_t kLanguageRussian = 0xff95655;
inline constexpr std::int32_t kLanguageChinese = 0xffd206e;

void SetLanguage(Language language);
Language GetLanguage();
// "de", "ru", "zh" or "en"; false for another text.
bool LanguageFromText(std::string_view text, Language& language);
// One of the four language codes above; false for another code.
bool LanguageFromCode(std::int32_t code, Language& language);

// The text of the language; a key without its own row whose beginning is a row's key (up to a
// blank, colon or quote) gets that row's text followed by the rest of the key.
std::string Translate(std::string_view key, Language language);
std::string Translate(std::string_view key);
// The key's text in the current language with its values filled in.
std::string Translate(const base::UserText& text);
// Whether the table holds a text of the language for exactly this key.
bool HasTranslation(std::string_view key, Language language);

} // namespace shell
