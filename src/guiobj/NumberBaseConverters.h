#pragma once

// Binary and unsigned decimal forms of a 32-bit value for the number edit with a unit choice.
// Scanning never fails: characters that are not digits are skipped (binary) or count as 0
// (decimal); the filters keep them out while typing. Stateless; any thread may use them.

#include "guiobj/Convert.h"

namespace guiobj {

class ConvertBin : public Convert {
public:
    QVariant Format(const QVariant& value) const override;
    QVariant Scan(const QVariant& text) const override;
    int Filter(int chr) const override;
};

class ConvertDez : public Convert {
public:
    QVariant Format(const QVariant& value) const override;
    QVariant Scan(const QVariant& text) const override;
    int Filter(int chr) const override;
};

} // namespace guiobj
