#pragma once

#include <cstdint>

// Sizes, marks and timings of the device link.
namespace iocp {

// Frames (all multi-byte fields little-endian).
constexpr std::uint16_t kAspStartMark = 0xFEDA;
constexpr std::uint16_t kAspEndMark = 0xDAFE;
constexpr int kAspFrameHeaderSize = 8;
constexpr int kAspFrameTrailerSize = 4;
constexpr int kAspPacketHeaderSize = 12;
constexpr int kAspMinFrameSize = kAspFrameHeaderSize + kAspFrameTrailerSize;
constexpr int kAspMaxPayloadSize = 4096;
constexpr int kAspMaxFrameSize =
    kAspFrameHeaderSize + kAspPacketHeaderSize + kAspMaxPayloadSize + kAspFrameTrailerSize;

// Packet type bytes the program sends.
constexpr std::uint8_t kAspTypeRead = 0x18;
constexpr std::uint8_t kAspTypeWriteBytes = 0x09;
constexpr std::uint8_t kAspTypeWriteInts = 0x19;
constexpr std::uint8_t kAspTypeWriteFloats = 0x21;

// Coalescing and keep-alive of the packet builder.
constexpr int kFrameSizeLimit = 1400;
constexpr int kSendNowHint = 305419896;
constexpr int kMaxExpectedHint = 10000;
constexpr int kFlushDelayMs = 20;
constexpr int kKeepAliveIntervalMs = 1000;
constexpr int kMaxUnansweredKeepAlives = 8;

// Sockets.
constexpr int kDefaultPort = 2101;
constexpr int kReadBufferSize = 1500;
constexpr int kSocketSendBufferSize = 4000;
constexpr int kSocketTimeoutMs = 1000;
constexpr int kConnectTimeoutMs = 1500;

// Log masks of the socket layer.
constexpr std::uint32_t kIOStateDefaultMask = 0xF6;
constexpr std::uint32_t kIOStateErrorBit = 0x20;

} // namespace iocp
