#pragma once

// Snapshots of copied DSP blocks: the values of one block of one channel, read from a source
// device's parameter model and pasted onto a channel of a target device through the dispatch
// hub. EFFECTC is the base and factory; one subclass per kind of block.
// Each snapshot keeps the object table of the device it was copied from alive for its
// paste-time lookups. Threading: like the clipboard (CP2), one thread at a time.

#include "device/OBJECT2.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace model {
class CDispatchBase;
}

namespace device {

using model::CDispatchBase;

class EFFECTC {
public:
    EFFECTC(std::shared_ptr<const OBJECT2> owner, int effect, int section, int channel, int band);
    EFFECTC(const EFFECTC&) = default;
    EFFECTC& operator=(const EFFECTC&) = default;
    virtual ~EFFECTC() = default;

    // Copies effect, section and channel (and band, in the classes that keep bands).
    virtual void CopyIdentity(const EFFECTC& other);
    // Writes the values to channel of the device. Always 0.
    virtual int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
                      int channel);
    virtual std::string ToString() const;
    // The status of the value getter used: 0 read, -1 unknown device, -2 wrong element type,
    // -3 no such object. The base reads nothing and returns -1.
    virtual int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry);

    // The snapshot class for the code, owned by this one's owner, appended to the clipboard's
    // shared list; null (logged) for an unsupported code.
    EFFECTC* AddEffect(int effect, int section, int channel, int band);
    static std::unique_ptr<EFFECTC> MakeEffect(std::shared_ptr<const OBJECT2> owner, int effect,
                                               int section, int channel, int band);

    static int GetDBVal_INT(CDispatchBase* hub, int device, int id, int sub, int& out);
    static int GetDBVal_FLOAT(CDispatchBase* hub, int device, int id, int sub, float& out);
    static int GetDBVal_FLOAT(CDispatchBase* hub, int device, int id, int sub, std::vector<float>& out);
    static int GetDBVal_CHAR(CDispatchBase* hub, int device, int id, int sub, std::vector<char>& out);
    static int SetDBVal_INT(CDispatchBase* hub, int device, int id, int sub, int value);
    static int SetDBVal_FLOAT(CDispatchBase* hub, int device, int id, int sub, float value);

    int GetEffect() const { return effect; }
    int GetSection() const { return section; }
    int GetChannel() const { return channel; }
    int GetBand() const { return band; }

protected:
    // The one entry of the owner's table for parameter param of this block on channel, or null
    // (logged) when there is none or more than one.
    const OBJECT2::Entry* FindEntry(int channel, int param, int band) const;
    std::string BaseText() const;

    // Whether CopyIdentity takes the band too.
    bool keepsBand = true;

    std::shared_ptr<const OBJECT2> owner;
    int effect = 0;
    int channel = 0;
    int section = 0;
    int band = 0;
};

// A block of N int parameters pasted parameter by parameter (equaliser band, crossover side,
// limiter, dynamic equaliser).
template <size_t N>
class EFFECT_INTS : public EFFECTC {
public:
    using Labels = std::array<const char*, N>;

    EFFECT_INTS(std::shared_ptr<const OBJECT2> owner, int effect, int section, int channel, int band,
                const char* className, const Labels& labels, const std::array<int, N>& defaults);

    int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
              int channel) override;
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;

    int Value(int param) const { return values[size_t(param)]; }

protected:
    std::string LabelledValues(size_t count) const;

    const char* className;
    Labels labels;
    std::array<int, N> values;
};

class EFFECT_IIR final : public EFFECT_INTS<4> {
public:
    EFFECT_IIR(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
};

class EFFECT_XOVER final : public EFFECT_INTS<2> {
public:
    EFFECT_XOVER(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
};

// EFFECT_RMSLIM and EFFECT_PEAKLIM.
class EFFECT_LIMITER : public EFFECT_INTS<4> {
public:
    EFFECT_LIMITER(std::shared_ptr<const OBJECT2> owner, int effect, int section, int channel,
                   int band, const char* className);
};
class EFFECT_RMSLIM final : public EFFECT_LIMITER {
public:
    EFFECT_RMSLIM(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
};
class EFFECT_PEAKLIM final : public EFFECT_LIMITER {
public:
    EFFECT_PEAKLIM(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
};

class EFFECT_DYNEQ final : public EFFECT_INTS<16> {
public:
    EFFECT_DYNEQ(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
    std::string ToString() const override;
};

// One int value stored whatever the parameter index, pasted as parameter 0 (mute, delay,
// phase, mode).
class EFFECT_SINGLE : public EFFECTC {
public:
    EFFECT_SINGLE(std::shared_ptr<const OBJECT2> owner, int effect, int section, int channel,
                  int band, const char* className, const char* label);

    int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
              int channel) override;
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;

    int value = 0;

private:
    const char* className;
    const char* label;
};
class EFFECT_MUTE final : public EFFECT_SINGLE {
public:
    EFFECT_MUTE(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
};
class EFFECT_DELAY final : public EFFECT_SINGLE {
public:
    EFFECT_DELAY(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
};
class EFFECT_PHASE final : public EFFECT_SINGLE {
public:
    EFFECT_PHASE(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
};
class EFFECT_MODE final : public EFFECT_SINGLE {
public:
    EFFECT_MODE(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
};

// One int value of a channel-wide block, found at paste time as parameter 0 of band 0 (gain,
// microphone gain, bus gain, speaker).
class EFFECT_CHANNELVALUE : public EFFECTC {
public:
    EFFECT_CHANNELVALUE(std::shared_ptr<const OBJECT2> owner, int effect, int section, int channel,
                        int band, const char* className, const char* label);

    int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
              int channel) override;

protected:
    const char* className;
    const char* label;

public:
    int value = 0;
};
class EFFECT_GAIN final : public EFFECT_CHANNELVALUE {
public:
    EFFECT_GAIN(std::shared_ptr<const OBJECT2> owner, int effect, int section, int channel, int band);
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;
    int& Gain() { return value; }
};
class EFFECT_SPEAKER final : public EFFECT_CHANNELVALUE {
public:
    EFFECT_SPEAKER(std::shared_ptr<const OBJECT2> owner, int section, int channel);
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;
    int& Speaker() { return value; }
};

class EFFECT_COMP final : public EFFECTC {
public:
    EFFECT_COMP(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
    int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
              int channel) override;
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;

    int ThresholdDB10[2] = {0, 0};
    float Slope[2] = {1.0f, 1.0f};
    int Attack = 10;
    int Release = 100;
    float Tav = 0.001f;
    bool Enable = true;

private:
    std::string ValueText(int param) const;
};

class EFFECT_FIR final : public EFFECTC {
public:
    EFFECT_FIR(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
    int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
              int channel) override;
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;

    std::vector<float> coefficients;
    std::vector<char> name;
};

class EFFECT_OUTSUM final : public EFFECTC {
public:
    EFFECT_OUTSUM(std::shared_ptr<const OBJECT2> owner, int section, int channel, int band);
    int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
              int channel) override;
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;

    std::vector<char> Sum;
};

class EFFECT_NAME final : public EFFECTC {
public:
    EFFECT_NAME(std::shared_ptr<const OBJECT2> owner, int section, int channel);
    int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
              int channel) override;
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;

    std::vector<char> Name;
};

// One bit per channel of a mask object shared by the channels of a section.
class EFFECT_BITMASK final : public EFFECTC {
public:
    EFFECT_BITMASK(std::shared_ptr<const OBJECT2> owner, int effect, int section, int channel, int band);
    int Paste(CDispatchBase* hub, int device, int flags, const std::vector<int>& effects,
              int channel) override;
    int ReadFromDataBase(CDispatchBase* hub, int device, const OBJECT2::Entry& entry) override;
    std::string ToString() const override;

    bool On = false;
};

} // namespace device
