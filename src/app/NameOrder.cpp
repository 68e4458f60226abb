#include "app/NameOrder.h"

namespace app {

namespace {

// The run of digits or of other characters that starts at position at.
QStringView RunAt(const QString& text, qsizetype at)
{
    const bool digits = text[at].isDigit();
    qsizetype end = at;
    while (end < text.size() && text[end].isDigit() == digits)
        ++end;
    return QStringView(text).mid(at, end - at);
}

// Numbers by value (leading zeros count for nothing), letters without regard to case.
int CompareRuns(QStringView a, QStringView b)
{
    if (!a.front().isDigit() || !b.front().isDigit())
        return a.compare(b, Qt::CaseInsensitive);
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

bool ComesBefore(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = RunAt(a, i);
        const QStringView y = RunAt(b, j);
        if (const int order = CompareRuns(x, y); order != 0)
            return order < 0;
        i += x.size();
        j += y.size();
    }
    return a.size() - i < b.size() - j;
}

} // namespace app
