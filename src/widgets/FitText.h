#pragma once

// The largest font at which texts fit a box: what a control drawn at a sheet's scale shows, as
// large as its box allows and whole, whatever the scale or the standard font. GUI thread only.

#include <QFont>
#include <QSize>
#include <QStringList>

namespace widgets {

// font at the largest pixel size (at least 1) at which every text's line is no wider and no
// higher than box.
QFont FittingFont(QFont font, const QStringList& texts, QSize box);

} // namespace widgets
