#pragma once

// Whether a text a window shows after the user chose another language is still in the language
// the run had before: a text of the translation table in the old language that the new one says
// otherwise ("Schließen" once English is chosen), a message that begins with such a text, or, for
// the languages of other scripts or letters, any Cyrillic, Chinese or German letter.

#include "shell/Translation.h"
#include "shell/TranslationTable.h"

#include <QRegularExpression>
#include <QString>

#include <set>
#include <vector>

class LeftInLanguage {
public:
    LeftInLanguage(shell::Language from, shell::Language to) : from_(from)
    {
        std::set<QString> now;
        for (const shell::TranslationEntry& row : shell::TranslationTable())
            now.insert(Words(row.key, to));
        for (const shell::TranslationEntry& row : shell::TranslationTable()) {
            const QString old = Words(row.key, from_);
            if (old.trimmed().isEmpty() || now.count(old))
                continue;
            old_.insert(old);
            // A row that a message's values follow.
            const QChar last = QString::fromUtf8(row.key).back();
            if (old.size() >= 4 && (last == ' ' || last == ':' || last == '\''))
                beginnings_.push_back(old);
        }
    }

    bool operator()(QString text) const
    {
        text.remove('&');
        if (text.contains(Letters()))
            return true;
        if (old_.count(text) || old_.count(text.trimmed()))
            return true;
        for (const QString& beginning : beginnings_)
            if (text.startsWith(beginning))
                return true;
        return false;
    }

private:
    static QString Words(const char* key, shell::Language language)
    {
        return QString::fromStdString(shell::Translate(key, language));
    }

    // The letters only the old language writes; none for English.
    const QRegularExpression& Letters() const
    {
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
        static const QRegularExpression german(QStringLiteral("[äöüÄÖÜß]"));
        static const QRegularExpression none(QStringLiteral("(?!)"));
        switch (from_) {
        case shell::Language::Russian:
            return cyrillic;
        case shell::Language::Chinese:
            return chinese;
        case shell::Language::German:
            return german;
        case shell::Language::English:
            break;
        }
        return none;
    }

    shell::Language from_;
    std::set<QString> old_;
    std::vector<QString> beginnings_;
};
