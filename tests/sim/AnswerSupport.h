#pragma once

// Frames to and from a simulated device, as the tests of the simulator read them.

#include "IOCP/AspFrame.h"
#include "sim/SimDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

struct Answer {
    int type;
    int id;
    int sid;
    Bytes payload;
    bool operator==(const Answer&) const = default;
};

// The packets of the whole frames in bytes; consumed tells how many bytes they took.
inline std::vector<Answer> PacketsOf(const Bytes& bytes, std::size_t* consumed = nullptr)
{
    std::vector<Answer> answers;
    iocp::AspFrameScanner scanner;
    const std::size_t used = scanner.Scan(bytes.data(), bytes.size(), [&](const std::uint8_t* frame, std::size_t) {
        iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& p) {
            answers.push_back({p.Type(), p.Id(), p.Sid(), Bytes(p.Payload(), p.Payload() + p.PayloadLength())});
        });
    });
    if (consumed)
        *consumed = used;
    return answers;
}

// The answers of the device to the frame of request (which it empties).
inline std::vector<Answer> AnswersTo(sim::SimDevice& device, iocp::AspFrameWriter& request)
{
    const Bytes frame = request.Finish();
    const Bytes answer = device.Answer(frame.data());
    std::size_t consumed = 0;
    auto answers = PacketsOf(answer, &consumed);
    EXPECT_EQ(consumed, answer.size());
    return answers;
}

template <typename T>
Bytes BytesOf(const std::vector<T>& values)
{
    Bytes bytes(values.size() * sizeof(T));
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

inline Bytes Int(std::int32_t value) { return BytesOf(std::vector<std::int32_t>{value}); }
inline Bytes Ints(const std::vector<std::int32_t>& values) { return BytesOf(values); }

// A text as a device holds a name: its first 16 bytes, NUL-padded, as four int32 words.
inline Bytes PackedText(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(16, 0);
    return bytes;
}

constexpr int kData = 0x02;
constexpr int kAck = 0x03;
constexpr int kError = 0x04;
constexpr int kInts = 0x18;
constexpr int kFloats = 0x20;

} // namespace simtest
