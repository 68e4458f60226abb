#pragma once

// The program's own image list: 130 named pictures (toolbar, menus, device tree). The pictures
// are drawn on first use: a drawing of what the command does where the name has one
// (Pictograms), else a coloured tile with the name's first letters. Built once under a
// lock; any thread may read afterwards, though only the GUI thread paints with them.

#include <QImage>
#include <QString>

namespace app {

class Sonvard2Img {
public:
    static constexpr int kCount = 130;

    static QImage Get(int index);
    static QString Name(int index);
    // The index of a name, or -1.
    static int Find(const QString& name);
};

} // namespace app
