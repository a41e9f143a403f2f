/*
 * Loads the telemetry description file and fills shared tables: `TelemetryDescriptorMap`,
 * `DeviceTypeChannelNameMap`, `BandNameTable` and `DeviceModelList`. `LoadTeleDescFile` reads the
 * whole file, checks its magic and version, then `DescLoader::Load` walks the sections in file
 * order. The version decides which sections and fields exist. Where a section holds per-language
 * blocks, only the block whose language equals the interface language is kept. Every count is
 * first checked against the bytes left, and a short file ends the load through `ShortRead`.
 * Entries stored before that point stay in the tables.
 */
#include "model/tele_desc_file.h"

#include <bit>
#include <cstddef>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "bytes/little_endian.h"
#include "model/file_input.h"
#include "model/tele_desc_format.h"

using namespace tele_desc_format;
namespace fs = std::filesystem;

namespace {
/// A count of elements that occupy at least `minElementBytes` each; a count the rest of the
/// file cannot hold ends the load before anything is reserved for it.
uint32_t ReadCount(LeReader& r, uint64_t minElementBytes) {
    // The product is computed in 64 bits, because `minElementBytes` is uint64_t. A count of
    // 0xFFFFFFFF strings needs 17179869180 bytes and is rejected without wrapping.
    uint32_t n = r.U32();
    if (n * minElementBytes > r.Remaining())
        throw ShortRead{};
    return n;
}

// The low word comes first, and its 64-bit pattern is reinterpreted as an IEEE double: low 0 with
// high 0x3FF00000 gives 1.0.
double ReadF64(LeReader& r) {
    uint64_t low = r.U32();
    uint64_t high = r.U32();
    return std::bit_cast<double>(low | (high << 32));
}

/// One `str`: a u32 count of UTF-16 units, then the units. Zero units are kept.
std::u16string ReadFileString(LeReader& r) {
    // Each unit takes 2 bytes, so a count of 10 units needs at least 20 bytes left.
    uint32_t n = ReadCount(r, 2);
    std::u16string s;
    s.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        s.push_back(static_cast<char16_t>(r.U16()));
    return s;
}

void SkipFileString(LeReader& r) {
    // Widened before doubling so the byte count cannot wrap in 32 bits.
    r.Skip(uint64_t{ReadCount(r, 2)} * 2);
}

std::vector<uint32_t> ReadU32List(LeReader& r) {
    uint32_t n = ReadCount(r, 4);
    std::vector<uint32_t> list;
    list.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        list.push_back(r.U32());
    return list;
}

/// Skips `rows` x `columns` numbers of `bytes` each without a loop over empty rows.
void SkipTable(LeReader& r, uint32_t rows, uint32_t columns, uint64_t bytes) {
    // `cells` is compared with `Remaining() / bytes` rather than multiplied by `bytes`, so a huge
    // rows x columns product cannot overflow: 65536 x 65536 cells of 4 bytes is rejected unless 16
    // GiB remain.
    uint64_t cells = uint64_t{rows} * columns;
    if (cells > r.Remaining() / bytes)
        throw ShortRead{};
    r.Skip(cells * bytes);
}

// The smallest `str` is its 4-byte count followed by no units; the count checks use this as each
// string's minimum size.
constexpr uint64_t StrMinBytes = 4;
constexpr uint64_t U32Bytes = 4;

class DescLoader {
public:
    // The language is cut at its first zero, so a zero-padded buffer compares equal to the file's
    // names, which are cut the same way.
    DescLoader(LeReader& reader, uint32_t version, const std::u16string& language)
        : R(reader), V(version), Language(UpToZero(language)) {}

    /// Reads sections 2 to 9 as the version carries them; true when a section-3 block matched.
    bool Load() {
        ReadDescriptors();
        ReadChannelNames();
        ReadBandNames();
        SkipSection5();
        ReadDeviceModels();
        if (V >= Section7Version)
            R.Skip(uint64_t{ReadCount(R, 2 * U32Bytes)} * 2 * U32Bytes);
        if (V >= Section8Version)
            ReadBandNameReplacements();
        if (V >= Section9Version)
            SkipSection9();
        return Matched;
    }

    bool Matched = false;

private:
    static std::u16string_view UpToZero(std::u16string_view s) {
        // With no zero, `find` gives npos and the whole view is kept.
        return s.substr(0, s.find(u'\0'));
    }

    /// Reads a block's language name and tells whether it is the interface language.
    bool ReadLanguage() { return UpToZero(ReadFileString(R)) == Language; }

    void ReadDescriptors() {
        uint32_t count = ReadCount(R, U32Bytes);
        for (uint32_t i = 0; i < count; ++i) {
            int32_t type = static_cast<int32_t>(R.U32());
            TelemetryDescriptor d = ReadDescriptor();
            // A type that appears twice keeps its later descriptor, and a type already in the map
            // is replaced.
            TelemetryDescriptorMap.insert_or_assign(type, std::move(d));
        }
    }

    TelemetryDescriptor ReadDescriptor() {
        TelemetryDescriptor d;
        d.Codes = ReadU32List(R);
        if (V < CodeExtrasVersion) {
            // Below `CodeExtrasVersion`, there is one `NoCodeExtra` per code. From that version
            // on, the file gives its own count, which need not equal the number of codes.
            d.CodeExtras.assign(d.Codes.size(), NoCodeExtra);
        } else {
            bool wide = V >= Wide32Version;
            uint32_t m = ReadCount(R, wide ? 4 : 2);
            d.CodeExtras.reserve(m);
            for (uint32_t i = 0; i < m; ++i)
                d.CodeExtras.push_back(wide ? R.U32() : R.U16());
        }
        uint32_t word1 = R.U32();
        // Below the version that stores it, band word 2 follows from band word 1.
        uint32_t word2 = V >= BandWord2Version ? R.U32() : (word1 & BaseMask) - 1u;
        d.BandBase1 = static_cast<uint16_t>(word1 & BaseMask);
        // A zero stride field selects the default for that band word.
        d.BandStride1 = StrideOr(word1, StrideField1Default);
        d.BandBase2 = static_cast<uint16_t>(word2 & BaseMask);
        d.BandStride2 = StrideOr(word2, StrideField2Default);
        d.BandBase3 = R.U32();
        d.Extra1 = R.U32();
        d.Extra2 = R.U32();
        d.Extra3 = R.U32();
        d.LItemCount = R.U32();
        d.ExtraReal1 = ReadF64(R);
        d.LItemCodes = ReadU32List(R);
        d.ExtraReal2 = ReadF64(R);

        // Each block holds the language and six texts, so at least 7 strings. Texts 0 to 2 become
        // `ExtraNames`, 3 to 5 become `TypeNames`, and a later matching block overrides an earlier
        // one.
        uint32_t nameBlocks = ReadCount(R, 7 * StrMinBytes);
        for (uint32_t i = 0; i < nameBlocks; ++i) {
            bool match = ReadLanguage();
            std::array<std::u16string, 6> texts;
            for (auto& t : texts)
                t = ReadFileString(R);
            if (match) {
                for (size_t k = 0; k < 3; ++k) {
                    d.ExtraNames[k] = std::move(texts[k]);
                    d.TypeNames[k] = std::move(texts[3 + k]);
                }
            }
        }
        d.Extra4 = R.U32();
        // Fields that an older version lacks keep the value a default-built `TelemetryDescriptor`
        // gives them.
        if (V >= IndexPackedVersion)
            d.IndexPacked = R.U32();
        if (V >= Extra5Version)
            d.Extra5 = R.U32();

        // A block is at least its language string and its u32 count. Each entry inside is a u32
        // index and a string.
        uint32_t averBlocks = ReadCount(R, StrMinBytes + U32Bytes);
        for (uint32_t i = 0; i < averBlocks; ++i) {
            bool match = ReadLanguage();
            uint32_t c = ReadCount(R, U32Bytes + StrMinBytes);
            std::map<uint32_t, std::u16string> names;
            for (uint32_t k = 0; k < c; ++k) {
                uint32_t index = R.U32();
                names.insert_or_assign(index, ReadFileString(R));
            }
            if (match)
                d.AverNames = std::move(names);
        }
        return d;
    }

    static uint16_t StrideOr(uint32_t word, uint16_t zeroMeans) {
        auto stride = static_cast<uint16_t>(word >> StrideShift);
        return stride != 0 ? stride : zeroMeans;
    }

    void ReadChannelNames() {
        uint32_t count = ReadCount(R, 2 * U32Bytes);
        // This is the number of strings per block, used only for the minimum-size check on the
        // block count.
        const uint64_t texts = V >= ChannelNamesVersion ? 10 : 6;
        for (uint32_t i = 0; i < count; ++i) {
            int32_t type = static_cast<int32_t>(R.U32());
            uint32_t blocks = ReadCount(R, texts * StrMinBytes);
            for (uint32_t b = 0; b < blocks; ++b) {
                bool match = ReadLanguage();
                DeviceTypeChannelNames names;
                names.TypeName = ReadFileString(R);
                for (auto& s : names.AuxNames)
                    s = ReadFileString(R);
                if (V >= ChannelNamesVersion)
                    for (auto& s : names.ChannelNames)
                        s = ReadFileString(R);
                if (match) {
                    DeviceTypeChannelNameMap.insert_or_assign(type, std::move(names));
                    // Any matching block in this section makes `Load` return true; the other
                    // sections do not affect the result.
                    Matched = true;
                }
            }
        }
    }

    void ReadBandNames() {
        uint32_t n = ReadCount(R, StrMinBytes);
        // Only this table is cleared here. It is reserved only after `ReadCount` has bounded `n`.
        BandNameTable.clear();
        BandNameTable.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            BandNameTable.push_back(ReadFileString(R));
    }

    void SkipSection5() {
        // Each entry is a fixed part followed by a u32 list, so at least `Section5FixedBytes` + 4
        // bytes.
        uint32_t count = ReadCount(R, Section5FixedBytes + U32Bytes);
        for (uint32_t i = 0; i < count; ++i) {
            R.Skip(Section5FixedBytes);
            R.Skip(uint64_t{ReadCount(R, U32Bytes)} * U32Bytes);
        }
    }

    DeviceModel ReadModel() {
        DeviceModel m;
        m.Name = ReadFileString(R);
        if (V >= ModelPrefixVersion)
            m.Prefix = ReadFileString(R);
        if (V >= ModelNoteVersion)
            m.Note = ReadFileString(R);
        m.TeleType = R.U32();
        m.ModelWord1 = R.U32();
        m.ModelWord2 = R.U32();
        return m;
    }

    void ReadDeviceModels() {
        // One to three strings depending on the version, plus three u32 values. A version with a
        // prefix but no note gives 2 x 4 + 12 = 20 bytes.
        const uint64_t modelMin = StrMinBytes * (1 + (V >= ModelPrefixVersion ? 1 : 0) +
                                                 (V >= ModelNoteVersion ? 1 : 0)) +
                                  3 * U32Bytes;
        // Before model groups exist, every model is kept, whatever the language.
        if (V < ModelGroupsVersion) {
            uint32_t n = ReadCount(R, modelMin);
            for (uint32_t i = 0; i < n; ++i)
                DeviceModelList.push_back(ReadModel());
            return;
        }
        uint32_t groups = ReadCount(R, StrMinBytes + U32Bytes);
        for (uint32_t g = 0; g < groups; ++g) {
            bool match = ReadLanguage();
            uint32_t n = ReadCount(R, modelMin);
            for (uint32_t i = 0; i < n; ++i) {
                DeviceModel m = ReadModel();
                if (match)
                    DeviceModelList.push_back(std::move(m));
            }
        }
    }

    void ReadBandNameReplacements() {
        uint32_t blocks = ReadCount(R, StrMinBytes + U32Bytes);
        for (uint32_t b = 0; b < blocks; ++b) {
            bool match = ReadLanguage();
            uint32_t n = ReadCount(R, U32Bytes + StrMinBytes);
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t index = R.U32();
                std::u16string name = ReadFileString(R);
                // Only matching blocks rename, and an index past the table is read but ignored.
                if (match && index < BandNameTable.size())
                    BandNameTable[index] = std::move(name);
            }
        }
    }

    void SkipSection9() {
        // An entry is at least its id, two strings, a column count and a row count.
        uint32_t count = ReadCount(R, 3 * U32Bytes + 2 * StrMinBytes);
        const uint64_t valueBytes = V >= Wide32Version ? 4 : 2;
        for (uint32_t i = 0; i < count; ++i) {
            R.U32(); // id
            SkipFileString(R);
            SkipFileString(R);
            uint32_t columns = R.U32();
            uint32_t rows = R.U32();
            // The sum is 64-bit, and the remaining-text check runs before each skip. A forged
            // columns + rows of billions therefore fails at once instead of looping.
            for (uint64_t texts = uint64_t{columns} + rows; texts > 0; --texts) {
                if (texts * StrMinBytes > R.Remaining())
                    throw ShortRead{};
                SkipFileString(R);
            }
            // The first table holds u32 cells, the second holds values of 4 or 2 bytes depending
            // on the version.
            SkipTable(R, rows, columns, U32Bytes);
            SkipTable(R, rows, columns, valueBytes);
        }
    }

    LeReader& R;
    const uint32_t V;
    const std::u16string_view Language;
};

/// The whole file in one read; nothing for a missing or unreadable file or a non-file.
std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& path) {
    RegularFileStream in = OpenRegularFile(path);
    if (!in)
        return std::nullopt;
    try {
        std::vector<uint8_t> data(static_cast<size_t>(in.Size()));
        in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Shrinks to the bytes actually read, should the stream deliver fewer than `Size()`
        // reported.
        data.resize(static_cast<size_t>(in.gcount()));
        return data;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}
} // namespace

bool LoadTeleDescFile(const fs::path& path, const std::u16string& language) {
    std::optional<std::vector<uint8_t>> data = ReadWholeFile(path);
    // The header must be present before the magic and version are read.
    if (!data || data->size() < HeaderBytes)
        return false;
    LeReader reader(*data);
    if (reader.U32() != Magic)
        return false;
    uint32_t version = reader.U32();
    // A version newer than this reader knows is refused rather than read with the wrong layout.
    if (version > MaxVersion)
        return false;
    DescLoader loader(reader, version, language);
    try {
        // The result is `Matched`: the file parsed and had channel names for the interface
        // language.
        return loader.Load();
    } catch (const ShortRead&) {
        // The file ends early, or holds a count the rest of it cannot satisfy.
        return false;
    }
}

bool LoadTeleDescFile(const std::u16string& language) {
    std::error_code ec;
    // On Linux, /proc/self/exe names the running executable, and the file is looked for in the
    // same directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return false;
    return LoadTeleDescFile(exe.parent_path() / TeleDescFileName, language);
}
