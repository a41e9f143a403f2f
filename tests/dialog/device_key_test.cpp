#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialog/device_key.h"
#include "dialog/write_preconditions.h"
#include "platform/string_ids.h"
#include "support/temp_folder.h"
#include "support/write_start_checks.h"

namespace {

/// Made-up bytes of a field, most significant first as a dump prints them.
std::vector<uint8_t> FieldBytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + 1);
    bytes[0] |= 0x80;
    return bytes;
}

/// A key dump in the layout of the usual key tool: the name line, then lines of four blanks and
/// 15 bytes "xx:", the field's last byte without a colon.
struct KeyDump {
    std::string Header = "RSA Private-Key: (1024 bit, 2 primes)";
    std::vector<std::pair<std::string, std::vector<uint8_t>>> Fields = {
        {"modulus:",
         [] {
             auto m = FieldBytes(128, 0x10);
             m.insert(m.begin(), 0x00); // a sign byte before a value whose top bit is set
             return m;
         }()},
        {"publicExponent: 65537 (0x10001)", {}},
        {"privateExponent:", FieldBytes(128, 0x20)},
        {"prime1:", FieldBytes(64, 0x30)},
        {"prime2:", FieldBytes(63, 0x40)},
        {"exponent1:", FieldBytes(64, 0x50)},
        {"exponent2:", FieldBytes(64, 0x60)},
        {"coefficient:", FieldBytes(64, 0x70)},
    };
    std::string Tail = "-----BEGIN RSA PRIVATE KEY-----\nnot part of the dump\n";
    std::string LineEnd = "\n";

    std::string Text() const {
        std::string out = Header + LineEnd;
        for (const auto& [name, bytes] : Fields) {
            out += name + LineEnd;
            for (size_t i = 0; i < bytes.size(); ++i) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
                out += (i % 15 == 0 ? "    " : "") + std::string(hex);
                if (i + 1 < bytes.size())
                    out += ":";
                if (i % 15 == 14 || i + 1 == bytes.size())
                    out += LineEnd;
            }
        }
        return out + Tail;
    }
};

/// The key block of the default dump, built field by field.
DeviceKeyBlock ExpectedBlock() {
    DeviceKeyBlock block{};
    const std::pair<size_t, std::vector<uint8_t>> fields[] = {
        {0, FieldBytes(128, 0x10)},  {128, FieldBytes(128, 0x20)}, {256, FieldBytes(64, 0x30)},
        {320, FieldBytes(63, 0x40)}, {384, FieldBytes(64, 0x50)},  {448, FieldBytes(64, 0x60)},
        {512, FieldBytes(64, 0x70)},
    };
    for (const auto& [offset, bytes] : fields)
        std::reverse_copy(bytes.begin(), bytes.end(), block.begin() + offset);
    return block;
}

std::optional<DeviceKeyBlock> Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseDeviceKeyFile(in);
}

TEST(DeviceKeyFileTest, FieldsBecomeTheBlockLeastSignificantByteFirst) {
    const DeviceKeyBlock expected = ExpectedBlock();
    // The 129-byte modulus loses its zero byte, the 63-byte prime2 gains one at its top end.
    EXPECT_EQ(expected[320 + 63], 0);
    KeyDump dump;
    EXPECT_EQ(Parse(dump.Text()), expected);

    dump.LineEnd = "\r\n";
    EXPECT_EQ(Parse(dump.Text()), expected);

    KeyDump plain;
    plain.Header = "Private-Key: (1024 bit, 2 primes)";
    plain.Tail.clear(); // the end of the file ends the dump
    // A name given twice continues its field: the second half of prime1 under its name again.
    auto& prime1 = plain.Fields[3];
    const std::vector<uint8_t> whole = prime1.second;
    prime1.second.assign(whole.begin(), whole.begin() + 30);
    plain.Fields.insert(plain.Fields.begin() + 4,
                        {"prime1:", std::vector<uint8_t>(whole.begin() + 30, whole.end())});
    EXPECT_EQ(Parse(plain.Text()), expected);
}

TEST(DeviceKeyFileTest, WrongContentIsRefused) {
    struct Case {
        const char* Name;
        std::function<void(KeyDump&)> Change;
    };
    const Case cases[] = {
        {"2048-bit header", [](KeyDump& d) { d.Header = "RSA Private-Key: (2048 bit, 2 primes)"; }},
        {"empty first line", [](KeyDump& d) { d.Header.clear(); }},
        {"modulus of 129 bytes, the first not zero",
         [](KeyDump& d) { d.Fields[0].second[0] = 0x01; }},
        {"privateExponent of 129 bytes", [](KeyDump& d) { d.Fields[2].second.push_back(0x00); }},
        {"byte lines under publicExponent", [](KeyDump& d) { d.Fields[1].second = {0x01}; }},
        {"no coefficient", [](KeyDump& d) { d.Fields.pop_back(); }},
        {"coefficient without bytes", [](KeyDump& d) { d.Fields.back().second.clear(); }},
        {"empty line between fields", [](KeyDump& d) { d.Fields[3].first = "\nprime1:"; }},
        {"unknown name", [](KeyDump& d) { d.Fields[4].first = "prime3:"; }},
        {"name in another case", [](KeyDump& d) { d.Fields[0].first = "Modulus:"; }},
        {"byte line before any name", [](KeyDump& d) { d.Header += "\n    00:01"; }},
        {"piece that is not hexadecimal", [](KeyDump& d) { d.Fields[5].first += "\n    zz:01"; }},
        {"empty piece between colons", [](KeyDump& d) { d.Fields[5].first += "\n    01::02"; }},
        {"a byte line longer than the line buffer, whose rest is a line of its own",
         [](KeyDump& d) { d.Fields[6].first += "\n    " + std::string(200 * 3, '0'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyDump dump;
        c.Change(dump);
        EXPECT_EQ(Parse(dump.Text()), std::nullopt);
    }
}

TEST(DeviceKeyFileTest, PiecesConvertAsPercentXAndKeepTheirLow8Bits) {
    // The first four bytes of the coefficient, most significant first, as "%x" reads them.
    KeyDump dump;
    const std::vector<uint8_t> rest = FieldBytes(60, 0x70);
    dump.Fields.back() = {"coefficient:\n    +ab: -1:1cd:0x123456789ef", rest};
    DeviceKeyBlock expected = ExpectedBlock();
    std::vector<uint8_t> coefficient = {0xAB, 0xFF, 0xCD, 0xEF};
    coefficient.insert(coefficient.end(), rest.begin(), rest.end());
    std::reverse_copy(coefficient.begin(), coefficient.end(), expected.begin() + 512);
    EXPECT_EQ(Parse(dump.Text()), expected);

    for (const char* piece : {"+", "-", "+-1", "- 1", "x1"}) {
        SCOPED_TRACE(piece);
        KeyDump bad;
        bad.Fields[5].first += std::string("\n    01:") + piece;
        EXPECT_EQ(Parse(bad.Text()), std::nullopt);
    }
}

TEST(DeviceKeyFileTest, ZeroBytesAndDashLinesEndTheDump) {
    KeyDump dump;
    dump.Tail = std::string("\0 rubbish\n", 10);
    EXPECT_EQ(Parse(dump.Text()), ExpectedBlock());
    dump.Tail = "--\nmodulus:\n    01\n";
    EXPECT_EQ(Parse(dump.Text()), ExpectedBlock());
}

class DeviceKeyWriteTest : public ::testing::Test {
protected:
    DeviceKeyWriteTest() {
        SelectAdapter(f);
        QueueEarlierWrite(f);
    }
    void Choose(const std::string& text) {
        f.Prompts.EditTextAnswers.push_back(u"pw");
        f.Prompts.OpenFileAnswers.push_back(folder.Write("key.dat", text).u16string());
    }
    DialogFixture f;
    TempFolder folder;
};

TEST_F(DeviceKeyWriteTest, QueuesTheKeyBlockAtPage0x600) {
    Choose(KeyDump().Text());
    OnWriteDeviceKey(f.State);

    WriteJob expected;
    expected.PreRequests = {0x06010003};
    expected.BasePage = 0x600;
    const DeviceKeyBlock block = ExpectedBlock();
    expected.Data.assign(block.begin(), block.end());
    ExpectWriteStarted(f, expected);
    EXPECT_EQ(f.State.WriteQueue.front().PageCount(), 3u);
    EXPECT_EQ(f.State.WritePassword, (WritePasswordBytes{'p', 'w'}));
}

TEST_F(DeviceKeyWriteTest, NamedPipeIsRefusedWithoutWaitingForAWriter) {
    const auto pipe = folder.Fifo("key.dat");
    f.Prompts.EditTextAnswers.push_back(u"pw");
    f.Prompts.OpenFileAnswers.push_back(pipe.u16string());

    ASSERT_TRUE(ReturnsWithin(std::chrono::seconds(5), pipe, [&] { OnWriteDeviceKey(f.State); }));

    EXPECT_EQ(f.Prompts.Texts(),
              (std::vector<std::u16string>{StringIdText(ids::AbortWriteQuestion), u"#129"}));
    ExpectEarlierWriteKept(f);
}

TEST_F(DeviceKeyWriteTest, StopsWithTheirMessagesAndLeaveTheQueue) {
    KeyDump bad;
    bad.Fields.pop_back();
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        std::vector<std::u16string> Boxes; ///< after the abandon question
        size_t FilesAsked = 1;
    };
    const Case cases[] = {
        {"password cancelled, before the file is chosen",
         [&] {
             f.Prompts.EditTextAnswers.push_back(std::nullopt);
             f.Prompts.OpenFileAnswers.push_back(u"/never/asked.dat");
         },
         {},
         0},
        {"file dialog cancelled",
         [&] {
             f.Prompts.EditTextAnswers.push_back(u"pw");
             f.Prompts.OpenFileAnswers.push_back(std::nullopt);
         },
         {}},
        {"file missing",
         [&] {
             f.Prompts.EditTextAnswers.push_back(u"pw");
             f.Prompts.OpenFileAnswers.push_back((folder.Path() / "none.dat").u16string());
         },
         {u"#129"}},
        {"a folder",
         [&] {
             f.Prompts.EditTextAnswers.push_back(u"pw");
             f.Prompts.OpenFileAnswers.push_back(folder.Path().u16string());
         },
         {u"#129"}},
        {"bad content", [&] { Choose(bad.Text()); }, {u"#144"}},
        {"bad content, no adapter chosen",
         [&] {
             f.Controls.ComboSetCurSel(ctl::DeviceAddressCombo, -1);
             Choose(bad.Text());
         },
         {u"#144"}},
        {"good content, no adapter chosen",
         [&] {
             f.Controls.ComboSetCurSel(ctl::DeviceAddressCombo, -1);
             Choose(KeyDump().Text());
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        f.Prompts.Boxes.clear();
        f.Prompts.OpenFileRequests.clear();
        f.Prompts.OpenFileAnswers.clear();
        f.Prompts.EditTextAnswers.clear();
        AbandonWhenAsked(f.Prompts);
        SelectAdapter(f);
        c.Arrange();

        OnWriteDeviceKey(f.State);

        std::vector<std::u16string> boxes{StringIdText(ids::AbortWriteQuestion)};
        boxes.insert(boxes.end(), c.Boxes.begin(), c.Boxes.end());
        EXPECT_EQ(f.Prompts.Texts(), boxes);
        EXPECT_EQ(f.Prompts.OpenFileRequests.size(), c.FilesAsked);
        ExpectEarlierWriteKept(f);
    }
}

} // namespace
