#pragma once

// Unit converters of the number fields on device pages: hexadecimal, dotted IPv4 address,
// decibels of a linear factor, and a per-sample level step shown in dB per second.
// Stateless; any thread may use them.

#include "guiobj/Convert.h"

namespace guiobj {

class ConvertHex : public Convert {
public:
    QVariant Format(const QVariant& value) const override;
    QVariant Scan(const QVariant& text) const override;
    int Filter(int chr) const override;
};

// Scan refuses (invalid QVariant) an address with a part above 255 instead of wrapping it, and
// one without four parts instead of reading it as 0.0.0.0: a commit writes neither.
class ConvertIP : public Convert {
public:
    QVariant Format(const QVariant& value) const override;
    QVariant Scan(const QVariant& text) const override;
    int Filter(int chr) const override;
};

class ConvertdBf : public Convert {
public:
    QVariant Format(const QVariant& value) const override;
    QVariant Scan(const QVariant& text) const override;
};

// Shared by the 48 kHz and 96 kHz forms: the step per sample shown as the level change in one
// second at the given rate.
class ConvertdBs : public Convert {
public:
    explicit ConvertdBs(int sampleRate) : rate(sampleRate) {}
    QVariant Format(const QVariant& value) const override;
    QVariant Scan(const QVariant& text) const override;

private:
    int rate;
};

class ConvertdBs_48k : public ConvertdBs {
public:
    ConvertdBs_48k();
};

class ConvertdBs_96k : public ConvertdBs {
public:
    ConvertdBs_96k();
};

} // namespace guiobj
