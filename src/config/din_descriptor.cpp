/*
 * Turns a telemetry description into a device JSON document and binary records, then lays both out
 * as page-padded bytes. BuildDinDescriptor names the channels, averages and bands of each present
 * group. It uses FindParameterRuns to merge channels that share a band span, and each run yields
 * one "Parameters" element and one DescriptorRecord in the same order. SerialiseDinDevices writes
 * the text, and JoinDinDescriptor puts the records after it.
 */
#include "config/din_descriptor.h"

#include <algorithm>

#include "bytes/little_endian.h"
#include "model/channel_band_names.h"
#include "model/param_code.h"
#include "model/param_code_layout.h"
#include "protocol/protocol.h"
#include "text/value_format.h"

namespace {

constexpr const char* UnknownAverName = "unknown";
constexpr const char* LGroupName = "L";

// Groups 0 to 2 read their own counter; any other group reads 0.
int32_t BandCountOf(const TelemetryDescriptor& desc, int32_t group) {
    switch (group) {
    case 0:
        return desc.BandCount1;
    case 1:
        return desc.BandCount2;
    case 2:
        return desc.BandCount3;
    default:
        return 0;
    }
}

int32_t AverCountOf(const TelemetryDescriptor& desc, int32_t group) {
    switch (group) {
    case 0:
        return desc.AverCount1;
    case 1:
        return desc.AverCount2;
    case 2:
        return desc.AverCount3;
    default:
        return 0;
    }
}

// A negative count becomes 0, so the loops that use it do not run.
std::size_t NonNegative(int32_t count) {
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// The L group counts as present only when channel 0 has an L item whose first item has bands,
// which needs Channels to have an entry 0. Other groups need a positive band count.
bool GroupPresent(const DinDescriptorSource& source, int32_t group) {
    if (group == DinGroupL) {
        const auto& items = source.Channels[0].LItems;
        return !items.empty() && !items[0].bands.empty();
    }
    return BandCountOf(source.Descriptor, group) > 0;
}

// The first model with the layout's TeleType gives the name, as "Prefix: Name" unless the two are
// equal; with no match the name is empty.
std::u16string DeviceName(const DinDescriptorSource& source) {
    const uint32_t teleType = source.Layout.TeleType;
    for (const auto& model : DeviceModelList) {
        if (model.TeleType == teleType) {
            return model.Prefix == model.Name ? model.Name : model.Prefix + u": " + model.Name;
        }
    }
    return {};
}

uint32_t CodeAt(const TelemetryDescriptor& desc, int32_t channel, int32_t group, int32_t aver,
                int32_t band) {
    return FindParamCode(desc, static_cast<uint32_t>(channel), static_cast<uint32_t>(group),
                         static_cast<uint32_t>(aver), static_cast<uint32_t>(band));
}

// Offset in the frame of the layout's type, narrowed as the record stores it (-1 -> 0xFFFF).
uint16_t FrameOffset16(const DinDescriptorSource& source, uint32_t code) {
    return static_cast<uint16_t>(ParamCodeFrameOffset(source.Layout.TeleType, code));
}

// The step to a neighbouring parameter. A hole in the description leaves no neighbour and no
// meaningful step; 0 then tells the adapter not to step.
uint16_t Stride(const DinDescriptorSource& source, uint32_t neighbour, uint16_t first) {
    if (neighbour == 0) {
        return 0;
    }
    // The difference wraps in 16 bits: a first offset of 0x0010 and a neighbour at 0x0008 give
    // 0xFFF8.
    return static_cast<uint16_t>(FrameOffset16(source, neighbour) - first);
}

// The steps are measured from the run's first parameter to its next band or next channel. Each is
// set only when the run spans more than one; otherwise it keeps DescriptorRecord's initial value.
DescriptorRecord MakeRecord(const DinDescriptorSource& source, const ParameterRunKey& key,
                            const ParameterRunChannels& run) {
    const auto& desc = source.Descriptor;
    DescriptorRecord record;
    record.Group = static_cast<uint16_t>(key.Group);
    record.FirstChannel = static_cast<uint8_t>(run.FirstChannel);
    record.ChannelCount = static_cast<uint8_t>(run.ChannelCount);
    record.Aver = static_cast<uint16_t>(key.Aver);
    record.FirstBand = static_cast<uint16_t>(key.FirstBand);
    record.BandCount = static_cast<uint16_t>(key.BandCount);
    record.Code = CodeAt(desc, run.FirstChannel, key.Group, key.Aver, key.FirstBand);
    record.FrameOffset = FrameOffset16(source, record.Code);
    if (key.BandCount > 1) {
        record.BandStride =
            Stride(source, CodeAt(desc, run.FirstChannel, key.Group, key.Aver, key.FirstBand + 1),
                   record.FrameOffset);
    }
    if (run.ChannelCount > 1) {
        record.ChannelStride =
            Stride(source, CodeAt(desc, run.FirstChannel + 1, key.Group, key.Aver, key.FirstBand),
                   record.FrameOffset);
    }
    return record;
}

// Four entries mean a single parameter. A fifth, the band count, comes when bands or channels
// exceed one, and a sixth, the channel count, only with channels: one band over three channels
// gives [g, c, a, b, 1, 3].
nlohmann::json ParametersElement(const ParameterRunKey& key, const ParameterRunChannels& run) {
    nlohmann::json element = {key.Group, run.FirstChannel, key.Aver, key.FirstBand};
    if (key.BandCount > 1 || run.ChannelCount > 1) {
        element.push_back(key.BandCount);
    }
    if (run.ChannelCount > 1) {
        element.push_back(run.ChannelCount);
    }
    return element;
}

nlohmann::json StringArray(const std::vector<std::string>& names) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& name : names) {
        array.push_back(name);
    }
    return array;
}

} // namespace

// Sixteen-bit fields sit at offsets 0 and 4 to 15, the channel bytes at 2 and 3, and the code at
// 16. Any further bytes of the zero-filled array stay 0.
std::array<uint8_t, DescriptorRecordSize> EncodeDescriptorRecord(const DescriptorRecord& record) {
    std::array<uint8_t, DescriptorRecordSize> bytes{};
    PutU16(&bytes[0], record.Group);
    bytes[2] = record.FirstChannel;
    bytes[3] = record.ChannelCount;
    PutU16(&bytes[4], record.Aver);
    PutU16(&bytes[6], record.FirstBand);
    PutU16(&bytes[8], record.BandCount);
    PutU16(&bytes[10], record.FrameOffset);
    PutU16(&bytes[12], record.BandStride);
    PutU16(&bytes[14], record.ChannelStride);
    PutU32(&bytes[16], record.Code);
    return bytes;
}

// Each aver and channel keeps the span between its first and last non-zero code, so zeros inside
// the span stay in it. Channels come in ascending order, so a matching span extends a run that
// ends just before it: channels 0, 1 and 3 give runs {0, 2} and {3, 1}.
ParameterRun FindParameterRuns(const TelemetryDescriptor& desc, int32_t group, int32_t channelCount,
                               std::size_t averCount, std::size_t bandCount) {
    // A frequency list can announce up to 0xFFD bands, more than a code can carry; the bands
    // beyond have no code.
    if (group != DinGroupL) {
        bandCount =
            std::min<std::size_t>(bandCount, param_code::BandIndexLimit(desc.IndexPacked != 0));
    }
    const auto bands = static_cast<int32_t>(bandCount);
    ParameterRun runs;
    for (int32_t a = 0; a < static_cast<int32_t>(averCount); ++a) {
        for (int32_t c = 0; c < channelCount; ++c) {
            int32_t first = 0;
            while (first < bands && CodeAt(desc, c, group, a, first) == 0) {
                ++first;
            }
            if (first == bands) {
                continue;
            }
            int32_t last = bands - 1;
            while (last > first && CodeAt(desc, c, group, a, last) == 0) {
                --last;
            }
            const ParameterRunKey key{group, a, first, last - first + 1};
            auto [begin, end] = runs.equal_range(key);
            auto grows = std::find_if(begin, end, [c](const auto& run) {
                return run.second.FirstChannel + run.second.ChannelCount == c;
            });
            if (grows != end) {
                ++grows->second.ChannelCount;
            } else {
                // An insert without a hint goes behind the runs of an equal key.
                runs.insert({key, ParameterRunChannels{c, 1}});
            }
        }
    }
    return runs;
}

// L names follow channel 0's L items, taking the code at the same index or staying empty when the
// codes run out. Other groups take AverNames by index or "unknown".
std::vector<std::string> BuildAverNameList(const DinDescriptorSource& source, int32_t group) {
    const auto& desc = source.Descriptor;
    std::vector<std::string> names;
    if (group == DinGroupL) {
        const std::size_t count = source.Channels[0].LItems.size();
        for (std::size_t k = 0; k < count; ++k) {
            names.push_back(k < desc.LItemCodes.size()
                                ? WideToUtf8(BandName(desc.LItemCodes[k], source.Layout, desc))
                                : std::string());
        }
        return names;
    }
    const std::size_t count = NonNegative(AverCountOf(desc, group));
    for (std::size_t i = 0; i < count; ++i) {
        const auto found = desc.AverNames.find(static_cast<uint32_t>(i));
        names.push_back(found != desc.AverNames.end() ? WideToUtf8(found->second)
                                                      : std::string(UnknownAverName));
    }
    return names;
}

// L bands take the first item's band names, at most DinMaxLBands. Groups 0 and 1 use their own
// base and stride, and others use the third base with stride 1. A band with a listed frequency is
// named by it, else by BandNameTable at base plus index times stride, or empty past it: base 4,
// stride 2 and band 3 read entry 10.
std::vector<std::string> BuildBandNameList(const DinDescriptorSource& source, int32_t group) {
    const auto& desc = source.Descriptor;
    std::vector<std::string> names;
    if (group == DinGroupL) {
        const auto& items = source.Channels[0].LItems;
        if (items.empty()) {
            return names;
        }
        const auto& bands = items[0].bands;
        for (std::size_t k = 0; k < std::min(DinMaxLBands, bands.size()); ++k) {
            names.push_back(WideToUtf8(bands[k].name));
        }
        return names;
    }
    uint32_t base = desc.BandBase3;
    uint32_t stride = 1;
    if (group == 0) {
        base = desc.BandBase1;
        stride = desc.BandStride1;
    } else if (group == 1) {
        base = desc.BandBase2;
        stride = desc.BandStride2;
    }
    const auto& frequencies = source.Layout.FrequencyLists[static_cast<std::size_t>(group)];
    const std::size_t count = NonNegative(BandCountOf(desc, group));
    for (std::size_t i = 0; i < count; ++i) {
        if (i < frequencies.size()) {
            names.push_back(WideToUtf8(FormatScaledValue(frequencies[i])));
            continue;
        }
        const uint32_t index = base + static_cast<uint32_t>(i) * stride;
        names.push_back(index < BandNameTable.size() ? WideToUtf8(BandNameTable[index])
                                                     : std::string());
    }
    return names;
}

// Records are appended to the caller's vector without clearing it, in step with the "Parameters"
// elements.
nlohmann::json BuildDinDescriptor(const DinDescriptorSource& source,
                                  std::vector<DescriptorRecord>& records) {
    const auto& desc = source.Descriptor;
    nlohmann::json device = nlohmann::json::object();
    device["DinI"] = 0;
    device["DevName"] = WideToUtf8(DeviceName(source));
    device["TeleType"] = source.Layout.TeleType;

    // Every member of "TeleDesc" comes into being with its first element.
    nlohmann::json teleDesc = nlohmann::json::object();
    const int32_t channels = std::min(desc.ChannelCount, DinMaxChannels);
    for (int32_t c = 0; c < channels; ++c) {
        teleDesc["ChNames"].push_back(WideToUtf8(ChannelName(c, source.Layout)));
    }
    // The name lists gain one element per present group, so their indices skip absent groups.
    for (int32_t g = 0; g < DinGroupCount; ++g) {
        if (!GroupPresent(source, g)) {
            continue;
        }
        teleDesc["TypeNames"].push_back(
            g == DinGroupL ? std::string(LGroupName)
                           : WideToUtf8(desc.TypeNames[static_cast<std::size_t>(g)]));
        const auto averNames = BuildAverNameList(source, g);
        const auto bandNames = BuildBandNameList(source, g);
        teleDesc["AverNames"].push_back(StringArray(averNames));
        teleDesc["BandNames"].push_back(StringArray(bandNames));
        // The name lists set the search bounds: L items and capped L bands for L, AverCount and
        // BandCount otherwise.
        const auto runs = FindParameterRuns(desc, g, channels, averNames.size(), bandNames.size());
        for (const auto& [key, run] : runs) {
            teleDesc["Parameters"].push_back(ParametersElement(key, run));
            records.push_back(MakeRecord(source, key, run));
        }
    }
    // With no channels and no present group, the device has no TeleDesc member.
    if (!teleDesc.empty()) {
        device["TeleDesc"] = std::move(teleDesc);
    }

    nlohmann::json document = nlohmann::json::object();
    document["DinDevices"] = nlohmann::json::array({std::move(device)});
    return document;
}

// Only the DinDevices array is written, compactly; at() throws when the member is missing.
std::string SerialiseDinDevices(const nlohmann::json& document) {
    return document.at("DinDevices").dump();
}

// The block is built whether or not it fits, so callers check FitsArea. A text and record size of
// 0 gives empty data and 0 erase blocks.
DinDescriptorBlock JoinDinDescriptor(const std::string& text,
                                     const std::vector<DescriptorRecord>& records) {
    DinDescriptorBlock block;
    block.TextLength = text.size();
    block.RecordCount = records.size();
    const std::size_t used = text.size() + DescriptorRecordSize * records.size();
    // Rounds up to whole pages: one byte more than a page pads to two pages.
    const std::size_t padded =
        (used + DinDescriptorPageSize - 1) / DinDescriptorPageSize * DinDescriptorPageSize;
    block.EraseBlocks = (padded + DinDescriptorBlockSize - 1) / DinDescriptorBlockSize;
    block.FitsArea = block.EraseBlocks <= DinDescriptorMaxBlocks;

    block.Data.reserve(padded);
    block.Data.assign(text.begin(), text.end());
    for (const auto& record : records) {
        const auto bytes = EncodeDescriptorRecord(record);
        block.Data.insert(block.Data.end(), bytes.begin(), bytes.end());
    }
    block.Data.resize(padded, 0);
    return block;
}
