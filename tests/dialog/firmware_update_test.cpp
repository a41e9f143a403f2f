/*
 * Drives OnUpdateFirmware and the two browse functions through a scripted user, then checks what
 * reaches the write queue, the socket and the profile. Each test starts with an adapter chosen,
 * one earlier write already queued, and the user set to abandon it when asked. So most tests
 * expect the abandon question first, then the update's own message. A refused update must leave
 * that earlier write in place. Files are written into a temporary folder, and a hook on the
 * password prompt lets a test change the chosen file before the write starts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialog/device_key.h"
#include "dialog/file_browse.h"
#include "dialog/firmware_update.h"
#include "dialog/write_preconditions.h"
#include "platform/string_ids.h"
#include "support/temp_folder.h"
#include "support/write_start_checks.h"

namespace {

/// The scripted user, with a hook that runs while the password is being asked.
class HookedPrompts : public FakePrompts {
public:
    // Runs before the scripted answer is taken, so a test can act while the user is still at the
    // password prompt. It is empty by default and then does nothing.
    std::function<void()> DuringEditText;
    bool EditText(const std::u16string& caption, std::u16string& text) override {
        if (DuringEditText)
            DuringEditText();
        return FakePrompts::EditText(caption, text);
    }
};

// Byte i is i*13 + i/256 + 1, cut to 8 bits. i*13 alone repeats every 256 bytes, so the i>>8 term
// makes each 256-byte page differ from the one before. For example, byte 0 is 1 and byte 256 is 2
// (3328 mod 256 = 0, plus 1, plus 1).
std::vector<uint8_t> FirmwareBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 13 + (i >> 8) + 1);
    return bytes;
}

class FirmwareUpdateTest : public ::testing::Test {
protected:
    // Gives every test the same start: an adapter chosen, one earlier write in the queue, and the
    // answer that abandons it. ExpectEarlierWriteKept later compares against that write.
    FirmwareUpdateTest() {
        f.State.Prompts = &prompts;
        SelectAdapter(f);
        QueueEarlierWrite(f);
        AbandonWhenAsked(prompts);
    }

    /// The user chooses `file` and enters a password.
    void Choose(const std::filesystem::path& file) {
        // Queues the two answers in the order OnUpdateFirmware asks for them: the file dialog
        // first, then the password.
        prompts.OpenFileAnswers.push_back(file.u16string());
        prompts.EditTextAnswers.push_back(u"pw");
    }

    DialogFixture f;
    HookedPrompts prompts;
    TempFolder folder;
};

TEST_F(FirmwareUpdateTest, ErasesEveryStarted64KBlockAndWritesTheFileFromPageZero) {
    struct Case {
        size_t Size;
        std::deque<uint32_t> Erases;
        uint32_t Pages;
    };
    // There is one erase per 64 KiB block the file reaches, with the block index in the top byte.
    // 65537 bytes reach block 1 by a single byte, so they need two erases and ceil(65537/256) =
    // 257 pages. 0x70000 bytes fill seven blocks exactly and take 0x700 pages.
    const Case cases[] = {
        {256, {0x00000003}, 1},
        {65537, {0x00000003, 0x01000003}, 257},
        {0x70000,
         {0x00000003, 0x01000003, 0x02000003, 0x03000003, 0x04000003, 0x05000003, 0x06000003},
         0x700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        // The loop restores the fixture's start state each round, because each started write
        // replaces the earlier one and sends datagrams.
        f.State.WriteQueue.clear();
        QueueEarlierWrite(f);
        AbandonWhenAsked(prompts);
        f.Socket.SentDatagrams.clear();
        const std::vector<uint8_t> bytes = FirmwareBytes(c.Size);
        Choose(folder.Write("fw.bin", bytes));

        OnUpdateFirmware(f.State);

        WriteJob expected;
        expected.PreRequests = c.Erases;
        expected.BasePage = 0;
        expected.Data = bytes;
        ExpectWriteStarted(f, expected);
        EXPECT_EQ(f.State.WriteQueue.front().PageCount(), c.Pages);
        // The password entered is kept as bytes, to authorise the requests of the job just queued.
        EXPECT_EQ(f.State.WritePassword, (WritePasswordBytes{'p', 'w'}));
    }
}

TEST_F(FirmwareUpdateTest, StopsBeforeTheQueueWithTheirMessages) {
    const auto shortFile = folder.Write("short.bin", FirmwareBytes(255));
    const auto longFile = folder.Write("long.bin", FirmwareBytes(0x70001));
    const auto goodFile = folder.Write("good.bin", FirmwareBytes(1000));
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        std::vector<std::u16string> Boxes; ///< after the abandon question
        size_t PasswordsAsked;
    };
    // Message #129 covers anything that cannot be read as a regular file, and #130 covers sizes
    // outside the range these cases bound. 255 and 0x70001 bytes are refused, while 256 and
    // 0x70000 are accepted by the test above.
    const Case cases[] = {
        {"file dialog cancelled", [&] { prompts.OpenFileAnswers.push_back(std::nullopt); }, {}, 0},
        {"file missing", [&] { Choose(folder.Path() / "none.bin"); }, {u"#129"}, 0},
        {"a folder", [&] { Choose(folder.Path()); }, {u"#129"}, 0},
        {"a device", [&] { Choose("/dev/zero"); }, {u"#129"}, 0},
        {"255 bytes", [&] { Choose(shortFile); }, {u"#130"}, 0},
        {"0x70001 bytes", [&] { Choose(longFile); }, {u"#130"}, 0},
        {"no adapter chosen",
         [&] {
             // With no adapter chosen, the abandon question still comes first, but nothing follows
             // it.
             f.Controls.ComboSetCurSel(ctl::DeviceAddressCombo, -1);
             Choose(goodFile);
         },
         {},
         0},
        {"password cancelled",
         [&] {
             // The file is accepted and the password is asked once, then cancelled. This is the
             // only case that reaches the password prompt.
             prompts.OpenFileAnswers.push_back(goodFile.u16string());
             prompts.EditTextAnswers.push_back(std::nullopt);
         },
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The answers and records are cleared and the adapter chosen again each round, since the
        // "no adapter chosen" case deselects it and a case may leave answers unused.
        prompts.Boxes.clear();
        prompts.EditTextCaptions.clear();
        prompts.OpenFileAnswers.clear();
        prompts.EditTextAnswers.clear();
        AbandonWhenAsked(prompts);
        SelectAdapter(f);
        c.Arrange();

        OnUpdateFirmware(f.State);

        // Even a cancelled file dialog follows the abandon question, so the earlier write is
        // always asked about before any file is chosen.
        std::vector<std::u16string> boxes{StringIdText(ids::AbortWriteQuestion)};
        boxes.insert(boxes.end(), c.Boxes.begin(), c.Boxes.end());
        EXPECT_EQ(prompts.Texts(), boxes);
        EXPECT_EQ(prompts.EditTextCaptions.size(), c.PasswordsAsked);
        ExpectEarlierWriteKept(f);
    }
}

// Opening a FIFO that has no writer can block. ReturnsWithin fails the test if the call is still
// running after five seconds, and it gets the pipe so it can act on it.
TEST_F(FirmwareUpdateTest, NamedPipeIsRefusedWithoutWaitingForAWriter) {
    const auto pipe = folder.Fifo("fw.bin");
    Choose(pipe);

    ASSERT_TRUE(ReturnsWithin(std::chrono::seconds(5), pipe, [&] { OnUpdateFirmware(f.State); }));

    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::u16string>{StringIdText(ids::AbortWriteQuestion), u"#129"}));
    ExpectEarlierWriteKept(f);
}

TEST_F(FirmwareUpdateTest, BusyAdapterIsNotAskedAboutAndNoFileIsChosen) {
    // A pending probe means a write is already starting, so the update returns before any dialog
    // or question and leaves the one queued job.
    f.State.VinProbePending.exchange(1);
    prompts.OpenFileAnswers.push_back(folder.Write("fw.bin", FirmwareBytes(300)).u16string());
    OnUpdateFirmware(f.State);
    EXPECT_TRUE(prompts.OpenFileRequests.empty());
    EXPECT_TRUE(prompts.Boxes.empty());
    EXPECT_EQ(f.State.WriteQueue.size(), 1u);
    EXPECT_TRUE(f.Socket.SentDatagrams.empty());
}

// The file shrinks from 70000 to 1000 bytes while the password is asked. It must end in #129
// rather than a 70000-byte write filled out with zeros.
TEST_F(FirmwareUpdateTest, FileCutWhileThePasswordIsAskedIsNotWrittenPaddedWithZeroBytes) {
    const auto file = folder.Write("fw.bin", FirmwareBytes(70000));
    Choose(file);
    prompts.DuringEditText = [&] { std::filesystem::resize_file(file, 1000); };

    OnUpdateFirmware(f.State);

    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::u16string>{StringIdText(ids::AbortWriteQuestion), u"#129"}));
    ExpectEarlierWriteKept(f);
}

TEST_F(FirmwareUpdateTest, FileDialogsOpenInTheFolderLastChosenForTheirKind) {
    const std::u16string cwd = std::filesystem::current_path().u16string();
    const std::u16string fw = u"/data/fw/a.bin";
    const std::u16string key = u"/keys/k.dat";
    // The answers are used in order. The last one, nullopt, cancels the second key-file browse.
    prompts.OpenFileAnswers = {fw, key, u"/data/fw/b.bin", std::nullopt};
    std::u16string path;

    EXPECT_TRUE(BrowseFirmwareFile(f.State, path));
    EXPECT_EQ(path, fw);
    EXPECT_TRUE(BrowseKeyFile(f.State, path));
    EXPECT_EQ(path, key);
    EXPECT_TRUE(BrowseFirmwareFile(f.State, path));
    EXPECT_FALSE(BrowseKeyFile(f.State, path)); // cancelled: path and profile unchanged
    EXPECT_EQ(path, u"/data/fw/b.bin");

    using Request = std::pair<std::u16string, std::u16string>;
    // The first dialog of each kind opens in the current directory. Later ones open in the folder
    // of the last file chosen for that kind, kept with its trailing slash.
    EXPECT_EQ(prompts.OpenFileRequests, (std::vector<Request>{{FirmwareFileFilter, cwd},
                                                              {KeyFileFilter, cwd},
                                                              {FirmwareFileFilter, u"/data/fw/"},
                                                              {KeyFileFilter, u"/keys/"}}));
    EXPECT_EQ(f.Profile.Strings.at({BrowseSection, FirmwareFolderValue}), u"/data/fw/");
    EXPECT_EQ(f.Profile.Strings.at({BrowseSection, KeyFolderValue}), u"/keys/");
}

} // namespace
