/*
 * Looks up texts by their English key in a constant table, in the current language or in one the
 * caller passes. Translate tries the exact key through a hash index first, then scans the table
 * for a row whose key begins the text, and falls back to the key itself. The only state that
 * changes is the atomic current language; the overloads without a language argument read it and
 * hand it on.
 */
#include "shell/Translation.h"

#include "shell/TranslationTable.h"

#include <atomic>
#include <unordered_map>

namespace shell {

namespace {

// The rows by key, built once.
const std::unordered_map<std::string_view, const TranslationEntry*>& Index()
{
    // The index holds views and pointers into the table's rows, so the table must not be changed
    // or moved after the first lookup. When two rows share a key, emplace keeps the first.
    static const auto index = [] {
        std::unordered_map<std::string_view, const TranslationEntry*> rows;
        for (const TranslationEntry& entry : TranslationTable())
            rows.emplace(entry.key, &entry);
        return rows;
    }();
    return index;
}

const char* TextOf(const TranslationEntry& entry, Language language)
{
    switch (language) {
    case Language::German:
        return entry.german;
    case Language::Russian:
        return entry.russian;
    case Language::Chinese:
        return entry.chinese;
    case Language::English:
        // English has no column, since the key is the English text; callers take the null as "use
        // the key".
        break;
    }
    return nullptr;
}

// The row of the longest key that begins the text and ends where a value follows (a blank, a
// colon or a quote): "Could not parse dspobj.xml" takes the row "Could not parse ".
const TranslationEntry* PrefixRow(std::string_view text)
{
    constexpr std::size_t kShortestPrefix = 4;
    const TranslationEntry* best = nullptr;
    for (const TranslationEntry& entry : TranslationTable()) {
        const std::string_view key(entry.key);
        // A key as long as the text is left out, so something always remains after the prefix.
        // Keys under four characters are not tried as prefixes, as they would match unrelated
        // texts too easily.
        if (key.size() < kShortestPrefix || key.size() >= text.size() || !text.starts_with(key))
            continue;
        const char last = key.back();
        if ((last == ' ' || last == ':' || last == '\'') && (!best || key.size() > std::string_view(best->key).size()))
            best = &entry;
    }
    return best;
}

std::atomic<Language> currentLanguage{Language::English};

} // namespace

void SetLanguage(Language language) { currentLanguage.store(language); }

Language GetLanguage() { return currentLanguage.load(); }

bool LanguageFromText(std::string_view text, Language& language)
{
    // The comparison is exact: "de" is found, "DE" and "de-DE" are not. The output argument is
    // left as it was when nothing matches.
    const std::pair<std::string_view, Language> names[] = {
        {"en", Language::English}, {"de", Language::German}, {"ru", Language::Russian}, {"zh", Language::Chinese}};
    for (const auto& [name, value] : names) {
        if (name == text) {
            language = value;
            return true;
        }
    }
    return false;
}

bool LanguageFromCode(std::int32_t code, Language& language)
{
    const std::pair<std::int32_t, Language> codes[] = {{kLanguageEnglishUS, Language::English},
                                                       {kLanguageGerman, Language::German},
                                                       {kLanguageRussian, Language::Russian},
                                                       {kLanguageChinese, Language::Chinese}};
    for (const auto& [known, value] : codes) {
        if (known == code) {
            language = value;
            return true;
        }
    }
    return false;
}

std::string Translate(std::string_view key, Language language)
{
    if (language == Language::English)
        return std::string(key);
    const auto found = Index().find(key);
    if (found != Index().end()) {
        const char* text = TextOf(*found->second, language);
        // An exact row decides the result even when it has no text in this language: the key comes
        // back and no prefix is tried.
        return text != nullptr && *text != '\0' ? std::string(text) : std::string(key);
    }
    // A message with a value after its text: the text is translated, the value kept.
    if (const TranslationEntry* row = PrefixRow(key)) {
        const char* text = TextOf(*row, language);
        // For "Could not parse dspobj.xml" the row's key has 16 characters, so "dspobj.xml" is
        // appended to the translated text.
        if (text != nullptr && *text != '\0')
            return std::string(text) + std::string(key.substr(std::string_view(row->key).size()));
    }
    return std::string(key);
}

// Prefix rows do not count here, so Translate can change a key for which this answers false. For
// English the answer is always false.
bool HasTranslation(std::string_view key, Language language)
{
    const auto found = Index().find(key);
    if (found == Index().end())
        return false;
    const char* text = TextOf(*found->second, language);
    return text != nullptr && *text != '\0';
}

std::string Translate(std::string_view key) { return Translate(key, GetLanguage()); }

std::string Translate(const base::UserText& text)
{
    // The language is read once, so a SetLanguage on another thread cannot mix two languages
    // within one message.
    const Language language = GetLanguage();
    return base::LocalText(text, [language](std::string_view key) { return Translate(key, language); });
}

} // namespace shell
