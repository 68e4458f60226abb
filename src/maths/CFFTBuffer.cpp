/*
 * Wraps a vector of floats with a sample rate and a mode that says how its entries relate to
 * frequency. Changing the samples leaves rate and mode alone, so whoever fills a buffer with a
 * spectrum must set both for GetResolution to be right.
 */
#include "maths/CFFTBuffer.h"

#include <cmath>

namespace maths {

CFFTBuffer::CFFTBuffer(int rate_) : rate(rate_ > 0 ? rate_ : kDefaultRate) {}

// Swapping with an empty vector also gives up the storage, which clear() would keep.
void CFFTBuffer::Clear() { std::vector<float>().swap(samples); }

float* CFFTBuffer::Get(int i)
{
    // An index out of range shares one cell, which keeps whatever was last written to it.
    if (i < 0 || i >= GetCount())
        return &scratch;
    return &samples[i];
}

const float* CFFTBuffer::Get(int i) const { return const_cast<CFFTBuffer*>(this)->Get(i); }

float* CFFTBuffer::GetData() { return samples.empty() ? nullptr : samples.data(); }
const float* CFFTBuffer::GetData() const { return samples.empty() ? nullptr : samples.data(); }

void CFFTBuffer::Append(const std::vector<float>& values)
{
    samples.insert(samples.end(), values.begin(), values.end());
}

void CFFTBuffer::Append(float value) { samples.push_back(value); }

void CFFTBuffer::Append(float value, int copies)
{
    if (copies > 0)
        samples.insert(samples.end(), static_cast<std::size_t>(copies), value);
}

void CFFTBuffer::SetCount(int n) { samples.resize(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0f); }

void CFFTBuffer::Scale(float x)
{
    for (float& s : samples)
        s *= x;
}

int CFFTBuffer::CopyRange(CFFTBuffer& out, int start, int len) const
{
    const int count = GetCount();
    if (start < 0 || start >= count)
        return 0;
    if (len < 0)
        len = count - start;
    // Comparing with count - start avoids the overflow that start + len could cause.
    if (count - start < len)
        return 0;
    out.samples.assign(samples.begin() + start, samples.begin() + start + len);
    out.rate = rate;
    return len;
}

void CFFTBuffer::CopyTo(std::vector<float>& out) const { out = samples; }

int CFFTBuffer::SetSampleRate(int r)
{
    if (r <= 0)
        return -1;
    rate = r;
    return 0;
}

float CFFTBuffer::GetResolution() const
{
    if (samples.empty())
        return 0;
    // A half spectrum stands for twice its entries: 4 bins at 48000 Hz are 48000 / 8 = 6000 Hz
    // apart.
    const bool half = mode == 2 || mode == 4;
    return static_cast<float>(rate) / (half ? 2.0f * GetCount() : static_cast<float>(GetCount()));
}

void CFFTBuffer::ToDB(float k)
{
    // Zero and negative values have no logarithm and get a finite floor instead: with k = 20 that
    // is -4000.
    for (float& s : samples)
        s = s > 0 ? k * static_cast<float>(std::log10(s)) : k * -200.0f;
}

} // namespace maths
