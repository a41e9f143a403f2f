/*
 * Encodes and decodes the adapter's settings image: page 0, then the 8-byte parameter entries that
 * follow it. The page's field offsets and the flag word's bit values each stand in one constexpr
 * table (PageFields, FlagFields). Encoders and decoders both walk these tables with std::apply, so
 * a layout change is made in one place. EncodeSettingsImage builds the entries first, stores their
 * count in ParamCount, then puts page 0 in front of them. DecodeSettingsImage reverses this and
 * passes each entry through ReadParamEntry, whose ParamEntryReadState remembers the last base
 * entry so that a following continuation can turn it into a run key. Smaller codecs for control
 * words, server address, model fields and frame offsets produce the values that callers place in
 * SettingsPage before encoding.
 */
#include "config/settings_image.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <type_traits>

#include "bytes/little_endian.h"
#include "model/param_code.h"
#include "text/ansi_text.h"

namespace {
using Page = std::array<uint8_t, SettingsImage::PageSize>;

// Copies at most N bytes of `text`, zero-padding the rest.
template <size_t N> std::array<uint8_t, N> CutText(const std::string& text) {
    std::array<uint8_t, N> a{};
    // a{} zero-fills first, so a shorter text leaves zeros behind it; a longer one is cut with no
    // terminator, e.g. N = 32 and 40 bytes of text keep the first 32.
    std::copy_n(text.begin(), std::min(N, text.size()), a.begin());
    return a;
}

// The field up to its first zero byte, at most N bytes.
template <size_t N> std::string TextUpToZero(const std::array<uint8_t, N>& field) {
    // With no zero byte, find returns end() and the whole field is the text.
    const auto end = std::find(field.begin(), field.end(), 0);
    return std::string(field.begin(), end);
}

/// One field of the flags word: the member it stands for, the bits it takes and the value each
/// of the member's choices writes, in the order of its enum (false, true for a bool).
template <typename Choice, size_t N> struct FlagField {
    Choice SettingsFlags::*Member;
    uint16_t Bits;
    std::array<uint16_t, N> Values;

    uint16_t Write(const SettingsFlags& flags) const {
        // The member's enum value indexes Values; e.g. SyncMode::Slave (2) writes 0x20.
        return Values[static_cast<size_t>(flags.*Member)];
    }
    void Read(uint16_t word, SettingsFlags& flags) const {
        // Only this field's bits are compared, and the index of the matching value is the choice;
        // an unmatched pattern, e.g. 0x0800 for Gnss, gives the value-initialised enum (its zero
        // value).
        const auto it = std::find(Values.begin(), Values.end(), word & Bits);
        flags.*Member = it == Values.end() ? Choice{} : static_cast<Choice>(it - Values.begin());
    }
};

/// The field of `member` whose choices write `values`; its bits are those the values set.
template <typename Choice, typename... Value>
constexpr FlagField<Choice, sizeof...(Value)> Field(Choice SettingsFlags::*member,
                                                    Value... values) {
    // The bit mask is the OR of all choice values; e.g. Sync gives 0 | 0x10 | 0x20 | 0x30 = 0x30.
    return {member, static_cast<uint16_t>((values | ...)), {static_cast<uint16_t>(values)...}};
}

// The layout of the flags word, which encoding and decoding both read.
constexpr std::tuple FlagFields{
    Field(&SettingsFlags::Pps, 0, 0x0004),
    Field(&SettingsFlags::DateTime, 0, 0x0008),
    Field(&SettingsFlags::Sync, 0, 0x0010, 0x0020, 0x0030),
    Field(&SettingsFlags::Send, 0, 0x0040, 0x0080, 0x00C0),
    Field(&SettingsFlags::Gnss, 0, 0x0400, 0x0C00),
};

// The three kinds of a page field: a little-endian u16 or u32, or bytes as they stand.
void PutValue(uint8_t* out, uint16_t value) {
    PutU16(out, value);
}
void PutValue(uint8_t* out, uint32_t value) {
    PutU32(out, value);
}
template <size_t N> void PutValue(uint8_t* out, const std::array<uint8_t, N>& value) {
    std::copy(value.begin(), value.end(), out);
}
void ReadValue(LeReader& in, uint16_t& value) {
    value = in.U16();
}
void ReadValue(LeReader& in, uint32_t& value) {
    value = in.U32();
}
template <size_t N> void ReadValue(LeReader& in, std::array<uint8_t, N>& value) {
    value = in.Array<N>();
}

// Integers take their byte size, while byte arrays take their element count; the static_assert
// below uses this size to check the page layout.
template <typename T> constexpr size_t ValueSize() {
    if constexpr (std::is_integral_v<T>)
        return sizeof(T);
    else
        return std::tuple_size_v<T>;
}

/// One field of page 0: its offset and the member of `SettingsPage` it holds, whose type gives
/// the field's kind and size.
template <typename T> struct PageField {
    size_t Offset;
    T SettingsPage::*Member;
    static constexpr size_t Size = ValueSize<T>();

    // The overload of PutValue is chosen by the member's type: 2 bytes for uint16_t, 4 for
    // uint32_t, or a plain copy for a byte array.
    void Write(const SettingsPage& page, Page& out) const { PutValue(&out[Offset], page.*Member); }
    void Read(std::span<const uint8_t> bytes, SettingsPage& page) const {
        // Each field opens its own reader on the whole page and skips to its offset, so fields are
        // read independently of one another.
        LeReader in(bytes);
        in.Skip(Offset);
        ReadValue(in, page.*Member);
    }
};

template <typename T> constexpr PageField<T> At(size_t offset, T SettingsPage::*member) {
    return {offset, member};
}

// The layout of page 0 behind the signature, in offset order, which encoding and decoding both
// walk; the bytes no field covers are reserved and written zero.
constexpr std::tuple PageFields{
    At(SettingsImage::WritePassword, &SettingsPage::WritePassword),
    At(0x0E, &SettingsPage::MacAddress),
    At(0x16, &SettingsPage::PolarizationControl),
    At(0x18, &SettingsPage::RangeControl),
    At(0x1A, &SettingsPage::IpAddress),
    At(0x1E, &SettingsPage::NetMask),
    At(0x22, &SettingsPage::Gateway),
    At(0x26, &SettingsPage::DnsServer),
    At(0x2A, &SettingsPage::TelemetryType),
    At(0x2C, &SettingsPage::DeviceTypeOffset),
    At(0x2E, &SettingsPage::Code202EOffset),
    At(0x30, &SettingsPage::StartStopOffset),
    At(0x32, &SettingsPage::PolarizationOffset),
    At(0x34, &SettingsPage::RangeOffset),
    At(0x36, &SettingsPage::ServerAddress),
    At(0xB6, &SettingsPage::ParamCount),
    At(0xB8, &SettingsPage::NtpServer),
    At(0xBC, &SettingsPage::ModelWord1),
    At(0xC0, &SettingsPage::ModelWord2),
    At(0xC4, &SettingsPage::Flags),
    At(0xC6, &SettingsPage::Code502COffset),
    At(0xC8, &SettingsPage::DescriptorLength),
    At(0xCA, &SettingsPage::DescriptorRecordCount),
    At(0xCC, &SettingsPage::DeviceName),
};

// Every field starts at or behind the end of the one before it (the signature's, for the first)
// and the last ends inside the page.
constexpr bool PageFieldsInOrderWithinPage() {
    // The first field must start at or after byte 4, the end of the u32 signature at offset 0.
    size_t end = SettingsImage::Signature + sizeof SettingsImage::SignatureValue;
    bool inOrder = true;
    std::apply(
        [&](const auto&... field) {
            ((inOrder = inOrder && field.Offset >= end, end = field.Offset + field.Size), ...);
        },
        PageFields);
    return inOrder && end <= SettingsImage::PageSize;
}
// An overlapping or out-of-page offset in PageFields fails the build instead of corrupting images.
static_assert(PageFieldsInOrderWithinPage(), "page 0 fields overlap or pass the page");
} // namespace

std::array<uint8_t, SettingsImage::PageSize> EncodeSettingsPage(const SettingsPage& s) {
    // Zero-initialised, so the reserved bytes no field covers are written as zero.
    Page p{};
    PutU32(&p[SettingsImage::Signature], SettingsImage::SignatureValue);
    std::apply([&](const auto&... field) { (field.Write(s, p), ...); }, PageFields);
    return p;
}

bool HasSettingsSignature(std::span<const uint8_t> page) {
    // Because the signature sits at offset 0, only the first 4 bytes have to be present.
    return page.size() >= 4 &&
           GetU32(page, SettingsImage::Signature) == SettingsImage::SignatureValue;
}

std::optional<SettingsPage> DecodeSettingsPage(std::span<const uint8_t> page) {
    // Rejecting short pages here is what lets every field read stay inside the bytes given.
    if (page.size() < SettingsImage::PageSize || !HasSettingsSignature(page))
        return std::nullopt;
    SettingsPage s;
    std::apply([&](const auto&... field) { (field.Read(page, s), ...); }, PageFields);
    return s;
}

WritePasswordBytes EncodeWritePassword(std::u16string_view password) {
    WritePasswordBytes out{};
    for (size_t i = 0; i < out.size() && i < password.size(); ++i)
        out[i] = static_cast<uint8_t>(password[i] & 0xFF);
    return out;
}

void ReplaceWritePassword(std::vector<uint8_t>& image, const WritePasswordBytes& password) {
    if (image.size() < SettingsImage::PageSize)
        return;
    // The bytes go to the same offset where EncodeSettingsPage writes the password field.
    std::copy(password.begin(), password.end(), image.begin() + SettingsImage::WritePassword);
}

uint16_t EncodePolarizationControl(PolarizationChoice choice) {
    // On is 0x8001 and Off is 0x8000; any other choice writes 0, whose clear bit 15 decodes as out
    // of control.
    switch (choice) {
    case PolarizationChoice::On:
        return ControlledBit | 1;
    case PolarizationChoice::Off:
        return ControlledBit;
    default:
        return 0;
    }
}

PolarizationChoice DecodePolarizationControl(uint16_t value) {
    if ((value & ControlledBit) == 0)
        return PolarizationChoice::OutOfControl;
    // For example, 0x8001 gives On, while 0x0001 gives OutOfControl because bit 15 is clear.
    return (value & 1) ? PolarizationChoice::On : PolarizationChoice::Off;
}

uint16_t EncodeRangeControl(RangeChoice choice) {
    switch (choice) {
    case RangeChoice::R1:
        return ControlledBit;
    case RangeChoice::R2:
        return ControlledBit | 1;
    case RangeChoice::R3:
        return ControlledBit | 2;
    default:
        return 0;
    }
}

RangeChoice DecodeRangeControl(uint16_t value) {
    if ((value & ControlledBit) == 0)
        return RangeChoice::OutOfControl;
    // Only the low two bits count; e.g. 0x8002 gives R3 and 0x8003 gives OutOfControl.
    switch (value & 3) {
    case 0:
        return RangeChoice::R1;
    case 1:
        return RangeChoice::R2;
    case 2:
        return RangeChoice::R3;
    default:
        return RangeChoice::OutOfControl;
    }
}

uint16_t FrameOffset16(int32_t teleType, uint32_t code) {
    // A negative result, which SelectCode502COffset treats as absent, wraps on the cast; e.g. -1
    // becomes 0xFFFF.
    return static_cast<uint16_t>(ParamCodeFrameOffset(teleType, code));
}

uint16_t SelectCode502COffset(int32_t teleType, bool dinModeFlag) {
    const int32_t offset = ParamCodeFrameOffset(teleType, param_code::Code502C);
    // The flag alone switches to 0x5004 here; unlike IsDinMode, there is no firmware test.
    if (offset < 0 || dinModeFlag)
        return FrameOffset16(teleType, param_code::Code5004);
    return static_cast<uint16_t>(offset);
}

void EncodeFrameOffsets(SettingsPage& page, bool dinModeFlag) {
    const int32_t type = page.TelemetryType;
    page.DeviceTypeOffset = FrameOffset16(type, param_code::DeviceTypeCode);
    page.Code202EOffset = FrameOffset16(type, param_code::Code202E);
    page.StartStopOffset = FrameOffset16(type, param_code::StartStopCode);
    page.PolarizationOffset = FrameOffset16(type, param_code::PolarizationCode);
    page.RangeOffset = FrameOffset16(type, param_code::RangeCode);
    page.Code502COffset = SelectCode502COffset(type, dinModeFlag);
}

ServerAddressBytes EncodeServerIpv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    ServerAddressBytes f{};
    PutU32(&f[0], ServerIpv4Mark);
    PutU32(&f[4], (d << 24) | (c << 16) | (b << 8) | a);
    // Four 10-digit numbers, three dots and the zero fit in the 120 bytes behind.
    char text[48];
    // n excludes the terminator; the zero after the copied text comes from f{}.
    const int n = std::snprintf(text, sizeof text, "%u.%u.%u.%u", a, b, c, d);
    std::copy_n(text, n, &f[8]);
    return f;
}

ServerAddressBytes EncodeServerHostName(std::u16string_view name) {
    return CutText<SettingsImage::ServerAddressSize>(WideToAnsi(name));
}

LabelEncodeStatus EncodeServerLabels(std::u16string_view name, ServerAddressBytes& out) {
    // This character test runs before any length test, so an overlong name with a non-ASCII unit
    // reports WrongCharacter.
    if (std::any_of(name.begin(), name.end(), [](char16_t u) { return u >= 0x80; }))
        return LabelEncodeStatus::WrongCharacter;
    std::vector<uint8_t> seq;
    std::u16string_view rest = name;
    for (;;) {
        // With no dot, substr(0, npos) takes the whole rest as the last label.
        const size_t dot = rest.find(u'.');
        const std::u16string_view label = rest.substr(0, dot);
        // A label too long for its length byte cannot fit the field either.
        if (label.size() >= SettingsImage::ServerAddressSize)
            return LabelEncodeStatus::TooLong;
        // For example, "a..b" gives 01 61 00 01 62 00 and "a." gives 01 61 00, because an empty
        // last label writes nothing.
        if (dot != std::u16string_view::npos || !label.empty()) {
            seq.push_back(static_cast<uint8_t>(label.size()));
            for (char16_t u : label)
                seq.push_back(static_cast<uint8_t>(u));
        }
        if (dot == std::u16string_view::npos)
            break;
        rest = rest.substr(dot + 1);
        // Stops once the sequence already fills the field, so a long name is not walked to its
        // end.
        if (seq.size() >= SettingsImage::ServerAddressSize)
            return LabelEncodeStatus::TooLong;
    }
    seq.push_back(0);
    // The terminator is counted, so exactly 128 bytes including the zero still fits.
    if (seq.size() > SettingsImage::ServerAddressSize)
        return LabelEncodeStatus::TooLong;
    // Reached only on success, so the earlier returns leave out untouched.
    out.fill(0);
    std::copy(seq.begin(), seq.end(), out.begin());
    return LabelEncodeStatus::Ok;
}

std::u16string DecodeServerAddress(const ServerAddressBytes& f, uint16_t firmwareVersion) {
    if (GetU32(f) == ServerIpv4Mark) {
        char text[24];
        // uint8_t promotes to int, so each of bytes 4 to 7 prints as 0 to 255.
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", f[4], f[5], f[6], f[7]);
        return AnsiToWide(text);
    }
    if (firmwareVersion >= FirmwareNewForms)
        return AnsiToWide(TextUpToZero(f));
    std::u16string text;
    size_t p = 0;
    // Each length byte is followed by that many characters, with dots placed between labels; e.g.
    // 01 61 02 62 63 00 gives "a.bc". The bound i < f.size() keeps a length that runs past the
    // field inside it.
    while (p < f.size() && f[p] != 0) {
        const size_t length = f[p];
        if (!text.empty())
            text.push_back(u'.');
        for (size_t i = p + 1; i <= p + length && i < f.size(); ++i)
            text.push_back(f[i]);
        p += 1 + length;
    }
    return text;
}

uint16_t EncodeFlags(const SettingsFlags& flags) {
    uint16_t word = 0;
    // The field masks 0x4, 0x8, 0x30, 0xC0 and 0xC00 are disjoint, so the OR order does not
    // matter.
    std::apply([&](const auto&... field) { ((word |= field.Write(flags)), ...); }, FlagFields);
    return word;
}

SettingsFlags DecodeFlags(uint16_t word) {
    SettingsFlags flags;
    // Every field of the default-constructed flags is overwritten, including fields whose bits
    // match no choice.
    std::apply([&](const auto&... field) { (field.Read(word, flags), ...); }, FlagFields);
    return flags;
}

bool IsDinMode(uint16_t firmwareVersion, bool dinModeFlag) {
    return firmwareVersion >= FirmwareNewForms && dinModeFlag;
}

DeviceNameBytes EncodeDeviceName(std::u16string_view name) {
    return CutText<SettingsImage::DeviceNameSize>(WideToAnsi(name));
}

std::u16string DecodeDeviceName(const DeviceNameBytes& field) {
    return AnsiToWide(TextUpToZero(field));
}

void EncodeModelFields(SettingsPage& page, bool dinMode, const std::vector<DeviceModel>& models,
                       std::u16string_view catalogKey) {
    if (dinMode) {
        // In digital-instrument mode the model words are fixed and the name carries catalogKey.
        page.ModelWord1 = DinModelWord1;
        page.ModelWord2 = DinModelWord2;
        page.DeviceName = EncodeDeviceName(catalogKey);
        return;
    }
    // Cleared first, so values already in the page do not survive when no model matches.
    page.ModelWord1 = 0;
    page.ModelWord2 = 0;
    page.DeviceName = {};
    const auto it = std::find_if(models.begin(), models.end(), [&](const DeviceModel& m) {
        return m.TeleType == page.TelemetryType;
    });
    if (it != models.end()) {
        // Only the first matching model is used; e.g. ModelWord1 0x00000123 becomes 0xAA000123.
        page.ModelWord1 = it->ModelWord1 | ModelWord1Mark;
        page.ModelWord2 = it->ModelWord2;
    }
}

bool IsTwoByteKind(uint32_t code) {
    // The kind alone decides: kind 15 sizes by group are never two-byte kinds here.
    return ParamCodeFrameSize(code & param_code::KindMask) == 2;
}

uint16_t MaxRunCount(uint32_t baseCode) {
    // The other kinds store the count doubled in the 12-bit field, so 2047 is their limit (2 x
    // 2047 = 4094 fits).
    return IsTwoByteKind(baseCode) ? ContinuationCountMask : ContinuationCountMask / 2;
}

uint16_t EncodeRateWord(const ParamSetting& setting) {
    // The rate is cut to 15 bits, e.g. 0x8005 becomes 5, and any nonzero plot sets bit 15.
    return static_cast<uint16_t>((setting.rate & RateMask) | (setting.plot ? RatePlotBit : 0));
}

ParamSetting DecodeRateWord(uint16_t rateWord) {
    return {static_cast<uint16_t>(rateWord & RateMask),
            static_cast<uint16_t>((rateWord & RatePlotBit) ? 1 : 0)};
}

ParamEntry MakeParamEntry(uint32_t code, const ParamSetting& setting, int32_t teleType) {
    return {code, FrameOffset16(teleType, code), EncodeRateWord(setting)};
}

ContinuationEntry MakeContinuationEntry(uint32_t baseCode, uint16_t count, uint16_t step,
                                        const ParamSetting& setting, int32_t teleType) {
    // Every continuation carries the mark and bit 15.
    uint32_t word = ContinuationMark | ContinuationAlwaysSet;
    if (setting.plot)
        word |= ContinuationPlot;
    // Step 0x100 sets selector 1; any other step leaves selector 0, which DecodeContinuation reads
    // as step 1.
    if (step == 0x100)
        word |= 1u << ContinuationStepShift;
    // For example, a run of 10 writes 10 for a two-byte kind and 20 for any other kind.
    word |= (IsTwoByteKind(baseCode) ? count : 2u * count) & ContinuationCountMask;
    const int32_t base = ParamCodeFrameOffset(teleType, baseCode);
    const int32_t next = ParamCodeFrameOffset(teleType, baseCode + step);
    // The stride is the difference of the two frame offsets kept to 16 bits; e.g. offsets 0x40 and
    // 0x44 give 4.
    return {word, static_cast<uint16_t>(next - base), EncodeRateWord(setting)};
}

void EncodeEntry(const ParamEntry& entry, uint8_t* out) {
    // Entry layout: u32 code at 0, u16 at 4, u16 at 6.
    PutU32(out, entry.Code);
    PutU16(out + 4, entry.FrameOffset);
    PutU16(out + 6, entry.RateWord);
}

void EncodeEntry(const ContinuationEntry& entry, uint8_t* out) {
    PutU32(out, entry.Code);
    PutU16(out + 4, entry.FrameStride);
    PutU16(out + 6, entry.RateWord);
}

ParamEntry DecodeParamEntry(std::span<const uint8_t> in) {
    LeReader r(in);
    return {r.U32(), r.U16(), r.U16()}; // a braced list is evaluated in order
}

ContinuationKey DecodeContinuation(uint32_t baseCode, uint32_t code) {
    const uint32_t field = code & ContinuationCountMask;
    const uint32_t selector = (code & ContinuationStepMask) >> ContinuationStepShift;
    ContinuationKey k;
    // For example, a field of 20 gives a count of 20 for a two-byte base and 10 otherwise.
    k.count = static_cast<uint16_t>(IsTwoByteKind(baseCode) ? field : field >> 1);
    k.step = static_cast<uint16_t>(1u << (8 * selector));
    k.plot = (code & ContinuationPlot) ? 1 : 0;
    return k;
}

std::vector<uint8_t> EncodeParamEntries(const SelectedParamMap& map, int32_t teleType) {
    std::vector<uint8_t> out;
    // Each call grows out by one 8-byte entry and encodes it in place; the EncodeEntry overload is
    // chosen by the entry's type.
    auto append = [&out](const auto& entry) {
        out.resize(out.size() + SettingsImage::EntrySize);
        EncodeEntry(entry, &out[out.size() - SettingsImage::EntrySize]);
    };
    for (const auto& [key, setting] : map) {
        if (key.count == 0 || key.step == 0) {
            append(MakeParamEntry(key.code, setting, teleType));
            continue;
        }
        if (key.step != 1 && key.step != 0x100) {
            // No step selector carries this step: the adapter gets the codes one by one.
            for (uint32_t k = 0; k <= key.count; ++k)
                append(MakeParamEntry(ParamKeyElement(key, k), setting, teleType));
            continue;
        }
        // The count field has 12 bits: a longer run goes as consecutive runs that fit.
        uint32_t code = key.code;
        uint32_t remaining = key.count; // extra codes after `code`
        for (;;) {
            append(MakeParamEntry(code, setting, teleType));
            // The limit is taken from the current run's base code. For example, a two-byte kind
            // with step 1 and count 5000 writes a base with continuation 4095 (4096 codes), then a
            // base at code + 4096 with continuation 904.
            const uint32_t n = std::min<uint32_t>(remaining, MaxRunCount(code));
            if (n == 0)
                break;
            append(
                MakeContinuationEntry(code, static_cast<uint16_t>(n), key.step, setting, teleType));
            if (n == remaining)
                break;
            code += (n + 1) * key.step;
            remaining -= n + 1;
        }
    }
    return out;
}

std::vector<uint8_t> EncodeSettingsImage(SettingsPage page, const SelectedParamMap& map,
                                         int32_t teleType) {
    const std::vector<uint8_t> entries = EncodeParamEntries(map, teleType);
    // The count includes continuation entries because each one occupies its own 8-byte slot.
    page.ParamCount = static_cast<uint16_t>(entries.size() / SettingsImage::EntrySize);
    const auto head = EncodeSettingsPage(page);
    // Sized once and filled in place (see BuildRequestDatagram).
    std::vector<uint8_t> image(head.size() + entries.size());
    std::copy(head.begin(), head.end(), image.begin());
    std::copy(entries.begin(), entries.end(), image.begin() + head.size());
    return image;
}

void ReadParamEntry(ParamEntryReadState& state, const ParamEntry& entry, SelectedParamMap& map) {
    // A continuation seen before any base (LastBaseCode still 0) falls through and is stored as a
    // base entry under its own code.
    if (IsContinuationCode(entry.Code) && state.LastBaseCode != 0) {
        const ContinuationKey run = DecodeContinuation(state.LastBaseCode, entry.Code);
        ParamSetting setting = state.LastBaseSetting;
        setting.plot = run.plot;
        // A single key that was present before the base was read is kept; otherwise the one the
        // base inserted gives way to the run key.
        if (!state.LastBaseExisted)
            map.erase(ParamKey{state.LastBaseCode, 0, 0});
        // The rate comes from the base entry and the plot flag from the continuation; an equal run
        // key already in the map is overwritten.
        map[ParamKey{state.LastBaseCode, run.count, run.step}] = setting;
        return;
    }
    const ParamSetting setting = DecodeRateWord(entry.RateWord);
    state.LastBaseSetting = setting;
    state.LastBaseCode = entry.Code;
    // emplace never overwrites an existing key, so an existing key keeps its old setting while the
    // state holds the decoded one.
    state.LastBaseExisted = !map.emplace(ParamKey{entry.Code, 0, 0}, setting).second;
}

std::optional<DecodedSettingsImage> DecodeSettingsImage(std::span<const uint8_t> image) {
    auto page = DecodeSettingsPage(image);
    if (!page)
        return std::nullopt;
    DecodedSettingsImage out{*page, {}};
    ParamEntryReadState state;
    // DecodeSettingsPage guarantees at least 256 bytes, so this cannot underflow; only whole
    // entries count, e.g. 0x100 + 20 bytes gives 2.
    const size_t available = (image.size() - SettingsImage::Entries) / SettingsImage::EntrySize;
    // A ParamCount larger than the bytes hold is clipped to the entries present.
    const size_t count = std::min<size_t>(page->ParamCount, available);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = SettingsImage::Entries + i * SettingsImage::EntrySize;
        // One state carries across all entries, so a continuation attaches to the base just before
        // it; frame offsets are not checked here.
        ReadParamEntry(state, DecodeParamEntry(image.subspan(at)), out.Params);
    }
    return out;
}
