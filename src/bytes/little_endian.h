#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

// Little-endian layout, shared by every wire, image and file format of the program.

/// Thrown by a read that wants more bytes than are left.
class ShortRead : public std::out_of_range {
public:
    ShortRead() : std::out_of_range("read past the end of the bytes") {}
};

/// Reads little-endian values front to back from bytes it views (and does not own). Every read
/// checks the bytes left first: one that wants more throws ShortRead and takes nothing.
class LeReader {
public:
    explicit LeReader(std::span<const uint8_t> bytes) : Bytes(bytes) {}

    size_t Remaining() const { return Bytes.size() - Pos; }

    void Skip(uint64_t count);
    uint8_t U8() { return Take(1)[0]; }
    uint16_t U16();
    uint32_t U32();

    /// The next `count` bytes, as a view of the bytes read.
    std::span<const uint8_t> Take(size_t count);

    template <size_t N> std::array<uint8_t, N> Array() {
        const std::span<const uint8_t> taken = Take(N);
        std::array<uint8_t, N> out;
        std::copy(taken.begin(), taken.end(), out.begin());
        return out;
    }

private:
    std::span<const uint8_t> Bytes;
    size_t Pos = 0;
};

/// The value at `offset` of `bytes`, read by an LeReader (ShortRead when it passes the end).
uint16_t GetU16(std::span<const uint8_t> bytes, size_t offset = 0);
uint32_t GetU32(std::span<const uint8_t> bytes, size_t offset = 0);

/// Writes `v` low byte first into the 2 (4) bytes from `p`, which the caller has sized.
void PutU16(uint8_t* p, uint16_t v);
void PutU32(uint8_t* p, uint32_t v);
