/*
 * Turns request words and payloads into request datagrams and checks and decodes the adapter's
 * replies. A request is the 20-byte header, with the request word between the magic pairs,
 * followed by its payload. CheckReply reads only the 12-byte reply header and judges the whole
 * datagram's length by the echoed code. The VIN decoders then read the payload span it returns.
 */
#include "protocol/protocol.h"

#include <algorithm>

#include "bytes/little_endian.h"

std::array<uint8_t, RequestHeaderSize> EncodeRequestHeader(uint32_t requestWord) {
    const RequestHeader h{.RequestWord = requestWord};
    std::array<uint8_t, RequestHeaderSize> out{};
    PutU32(&out[0], h.Magic1);
    PutU32(&out[4], h.Magic2);
    PutU32(&out[8], h.RequestWord);
    PutU32(&out[12], h.Magic3);
    PutU32(&out[16], h.Magic4);
    return out;
}

std::vector<uint8_t> BuildRequestDatagram(uint32_t requestWord, const uint8_t* payload,
                                          size_t length) {
    const auto header = EncodeRequestHeader(requestWord);
    // A null payload sends the header alone, whatever `length` says.
    const size_t payloadLength = payload != nullptr ? length : 0;
    // Sized once and filled in place: growing a vector built from the header array trips a
    // false array-bounds warning of GCC 12 at -O2.
    std::vector<uint8_t> out(header.size() + payloadLength);
    std::copy(header.begin(), header.end(), out.begin());
    if (payloadLength > 0)
        std::copy_n(payload, payloadLength, out.begin() + header.size());
    return out;
}

std::array<uint8_t, WritePagePayloadSize> WritePagePayload(const WritePasswordBytes& password,
                                                           std::span<const uint8_t> pageBytes) {
    std::array<uint8_t, WritePagePayloadSize> out{};
    std::copy(password.begin(), password.end(), out.begin());
    // The value-initialised array leaves the rest of a short page as zeros; bytes past 256 are
    // dropped.
    const size_t n = std::min(pageBytes.size(), PageSize);
    std::copy_n(pageBytes.begin(), n, out.begin() + WritePasswordSize);
    return out;
}

std::array<uint8_t, WriteVinPayloadSize> WriteVinPayload(uint32_t vin) {
    std::array<uint8_t, WriteVinPayloadSize> out{};
    // Only the first four bytes are written; the other twelve stay zero from the initialisation.
    PutU32(out.data(), vin);
    return out;
}

bool ReplyLengthAccepted(uint16_t code, size_t length) {
    switch (code) {
    case REQ_READ_EEPROM_DATA:
        // Each length counts the whole datagram, header included: a read-page reply is 12 + 256 =
        // 268 bytes.
        return length == ReadPageReplySize;
    case REQ_WRITE_EEPROM_DATA:
        return length == WritePageReplySize;
    case REQ_ERASE_EEPROM:
        return length == EraseReplySize;
    case REQ_READ_VIN:
        // These are 12 + 4, 12 + 6 and 12 + 8, the payload sizes DecodeVinReply accepts.
        return length == VinReplySizeShort || length == VinReplySizeVersion ||
               length == VinReplySizeFull;
    case REQ_WRITE_VIN:
        return length == WriteVinReplySize;
    default:
        // REQ_RESET_DEVICE and REQ_FREEZE_DHCP replies are never acted on.
        return false;
    }
}

CheckedReply CheckReply(std::span<const uint8_t> datagram) {
    CheckedReply r;
    if (datagram.size() < ReplyHeaderSize)
        return r;
    const ReplyHeader expected;
    LeReader header(datagram);
    // `||` evaluates left to right, so the first read is word 0 and the second word 1. When word 0
    // fails, word 1 is never read.
    if (header.U32() != expected.Magic1 || header.U32() != expected.Magic2)
        return r;
    r.RequestWord = header.U32();
    r.Payload = datagram.subspan(ReplyHeaderSize);
    r.Status = ReplyLengthAccepted(RequestCode(r.RequestWord), datagram.size())
                   ? ReplyStatus::Accepted
                   : ReplyStatus::Undispatched;
    return r;
}

std::optional<VinReply> DecodeVinReply(std::span<const uint8_t> payload) {
    const size_t n = payload.size();
    // For example, a 6-byte payload yields the VIN and the version, and DeviceFlags stays 0.
    if (n != 4 && n != 6 && n != 8)
        return std::nullopt;
    LeReader reader(payload);
    VinReply v;
    v.Vin = reader.U32();
    if (n >= 6) {
        v.HasVersion = true;
        v.FirmwareVersion = reader.U16();
    }
    if (n == 8)
        v.DeviceFlags = reader.U16();
    return v;
}

bool WriteVinReply::AllZero() const {
    return std::all_of(Results.begin(), Results.end(), [](uint32_t w) { return w == 0; });
}

std::optional<WriteVinReply> DecodeWriteVinReply(std::span<const uint8_t> payload) {
    if (payload.size() != WriteVinReplyPayloadSize)
        return std::nullopt;
    LeReader reader(payload);
    WriteVinReply r;
    // Five consecutive little-endian words, filled in payload order.
    for (uint32_t& word : r.Results)
        word = reader.U32();
    return r;
}
