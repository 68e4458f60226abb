#pragma once

// A row of seven vertical level meters side by side: the first without a mark strip, the six
// others with the default one. GUI thread only.

#include "widgets/CMeter.h"

#include <QSplitter>

#include <vector>

class MeterBridge : public QSplitter {
public:
    explicit MeterBridge(QWidget* parent = nullptr);

    static const CMeter::Style& StyleMain();
    static const CMeter::Style& StyleOthers();

    // Meter i, 0 being the first; null outside 0..6.
    CMeter* Meter(int i);
    int MeterCount() const { return static_cast<int>(others.size()) + 1; }

private:
    const CMeter::Style* style;
    std::vector<CMeter*> others; // owned through the splitter
    CMeter first;
};
