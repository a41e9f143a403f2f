/*
 * Reads and writes little-endian integers. LeReader checks the bytes left before it moves its
 * position, so a short read throws ShortRead and leaves Pos unchanged. GetU16 and GetU32 read once
 * at an offset, and PutU16 and PutU32 store the low byte first.
 */
#include "bytes/little_endian.h"

void LeReader::Skip(uint64_t count) {
    // The 64-bit count is compared before it is narrowed, so an oversized count throws instead of
    // wrapping Pos.
    if (count > Remaining())
        throw ShortRead{};
    Pos += static_cast<size_t>(count);
}

std::span<const uint8_t> LeReader::Take(size_t count) {
    if (count > Remaining())
        throw ShortRead{};
    const std::span<const uint8_t> taken = Bytes.subspan(Pos, count);
    Pos += count;
    return taken;
}

uint16_t LeReader::U16() {
    const std::span<const uint8_t> p = Take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t LeReader::U32() {
    const std::span<const uint8_t> p = Take(4);
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint16_t GetU16(std::span<const uint8_t> bytes, size_t offset) {
    LeReader r(bytes);
    r.Skip(offset);
    return r.U16();
}

uint32_t GetU32(std::span<const uint8_t> bytes, size_t offset) {
    LeReader r(bytes);
    r.Skip(offset);
    return r.U32();
}

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
