/*
 * Runs the system commands (export, import, shortcut slots, receiving from the network, the
 * question at closing) against a fake main window. The fake answers questions from queues that a
 * test fills beforehand and records what was asked and done. Its system is a plain text, so a test
 * can compare what was stored, cleared or loaded directly. Files are really written and read, in a
 * folder made for each test, so enciphering and failed writes are covered too.
 */
#include "shell/SystemCommands.h"

#include "model/DescriptionFiles.h"
#include "sysfile/SystemFileStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using shell::ClearAnswer;
using shell::ExportOutcome;

// The fake's system at the start, and the text a round trip must give back unchanged.
const std::string kSystem = "<?xml version=\"1.0\"?><root><devices><device type=\"110\"/></devices></root>";

// A main window that records what the commands did to its system.
class FakeSystemHost final : public shell::SystemCommandHost {
public:
    // Not a queue: the same answer is given at each import until the test changes it.
    ClearAnswer AskClearSystem() override { return answer; }
    // Takes the next queued answer. With none left the answer is no, so a question the test did
    // not expect confirms nothing.
    bool Confirm(const std::string& question, shell::QuestionButtons buttons) override
    {
        questions.push_back(question);
        lastButtons = buttons;
        if (confirmations.empty())
            return false;
        const bool yes = confirmations.front();
        confirmations.erase(confirmations.begin());
        return yes;
    }
    // Falls back to No when its queue is empty. That matters for the closing question, which is
    // repeated after a failed store and would not end with a fallback of Yes.
    ClearAnswer AskYesNoCancel(const std::string& question) override
    {
        questions.push_back(question);
        lastButtons = shell::QuestionButtons::YesNo;
        if (storeAnswers.empty())
            return ClearAnswer::No;
        const ClearAnswer next = storeAnswers.front();
        storeAnswers.erase(storeAnswers.begin());
        return next;
    }
    // An empty optional is a cancelled dialog. Queued answers come first, and an empty one in the
    // queue cancels that one dialog; once the queue is used up, file is given each time.
    std::optional<std::string> ChooseSystemFile(bool save, const std::string& askedOver) override
    {
        lastSave = save;
        chooserAskedOver.push_back(askedOver);
        if (files.empty())
            return file;
        auto next = files.front();
        files.erase(files.begin());
        return next;
    }
    void ReportError(const std::string& text) override { errors.push_back(text); }
    void ReportHint(const std::string& text) override { hints.push_back(text); }
    void Inform(const std::string& text) override { infos.push_back(text); }
    bool StoreLeavingOut(const std::vector<std::string>& devices) override
    {
        leftOutAsked.push_back(devices);
        // Looked up at the moment of the question, so a test can prove that nothing had been
        // written by then.
        fileWhenAsked.push_back(file && std::filesystem::exists(*file));
        // Unlike the other queues this one falls back to agreeing, so a test that does not care
        // about devices left out still stores.
        if (storeLeaving.empty())
            return true;
        const bool store = storeLeaving.front();
        storeLeaving.erase(storeLeaving.begin());
        return store;
    }
    void SetMouseLock(bool on) override { mouseLock = on; }
    void StoreAllDevices() override { ++stores; }
    std::string SaveSystemFile() override { return system; }
    // Empties the system, so a command that clears too early is noticed by tests that expect the
    // old text.
    void ClearSystem(ClearAnswer how) override
    {
        cleared = how;
        system.clear();
    }
    // Uses the real reader for both the deciphering and the parsing. The plain text is also kept
    // in read, because the load below receives the parsed form and could not compare it with the
    // stored text.
    std::unique_ptr<sysfile::SystemText> ReadSystemFile(const std::string& path, const sysfile::SystemFileKeys& keys,
                                                        std::string& error) override
    {
        if (!sysfile::ReadSystemFile(path, keys, read, error))
            return nullptr;
        return std::make_unique<sysfile::SystemText>(read);
    }
    // The commands must have set the mouse lock before they load. The fake takes the text read
    // last as its new system and returns the losses the test has set, whatever the file holds.
    sysfile::LayoutLosses LoadSystemWithProgress(std::unique_ptr<sysfile::SystemText> text) override
    {
        EXPECT_TRUE(mouseLock);
        EXPECT_TRUE(text->IsSystem());
        system = read;
        ++loads;
        return losses;
    }
    // With no answer queued it cancels, so an unexpected question shows as an export that stored
    // nothing.
    ClearAnswer AskSaveOverLosing(const std::string& path, const sysfile::LayoutLosses& lost) override
    {
        losing.emplace_back(path, lost);
        if (overAnswers.empty())
            return ClearAnswer::Cancel;
        const ClearAnswer next = overAnswers.front();
        overAnswers.erase(overAnswers.begin());
        return next;
    }
    void SendConfigToNetwork() override { ++sends; }
    bool HasRealDevice() override { return realDevice; }
    void RebuildSystemByDevice() override { ++rebuilds; }
    bool HasPlacedDevice() override { return placedDevice; }
    std::vector<std::string> DevicesOutsideRack() override { return outsideRack; }
    // The two lists are separate so that a test can tell which of them a command asked for.
    std::vector<int> SpeakerChangedDevices(bool plannedOnly) override
    {
        return plannedOnly ? plannedSpeakerChanged : speakerChanged;
    }
    void ShowDeviceSpeakerChanged(const std::vector<int>& devids) override { shownSpeakerChanges = devids; }

    ClearAnswer answer = ClearAnswer::No;
    std::vector<bool> confirmations; // answers to Confirm in turn; No once they are used up
    std::vector<ClearAnswer> storeAnswers; // answers to AskYesNoCancel in turn, then No
    std::vector<std::string> questions;
    shell::QuestionButtons lastButtons = shell::QuestionButtons::YesNo;
    std::optional<std::string> file;
    std::vector<std::optional<std::string>> files; // file dialog answers in turn, then file
    bool lastSave = false;
    std::vector<std::string> chooserAskedOver; // the file each chooser left to the commands to ask about
    std::vector<std::string> errors;
    std::vector<std::string> hints;
    bool realDevice = false;
    bool placedDevice = false;
    int rebuilds = 0;
    std::vector<int> speakerChanged;
    std::vector<int> plannedSpeakerChanged;
    std::vector<int> shownSpeakerChanges;
    std::vector<std::string> infos;
    std::vector<std::string> outsideRack;
    std::vector<std::vector<std::string>> leftOutAsked; // the devices each question named
    std::vector<bool> fileWhenAsked;                   // whether the chosen file was there then
    std::vector<bool> storeLeaving;                    // answers in turn (true stores), then true
    bool mouseLock = false;
    int stores = 0;
    int loads = 0;
    int sends = 0;
    std::optional<ClearAnswer> cleared;
    std::string system = kSystem;
    std::string read; // the text of the file read last
    sysfile::LayoutLosses losses; // what of its layout the next load leaves out or cuts
    std::vector<std::pair<std::string, sysfile::LayoutLosses>> losing; // the saves over a file that asked first
    std::vector<ClearAnswer> overAnswers; // their answers in turn, then Cancel
};

class SystemCommandsTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Named after the process and the test, so tests running side by side do not share files.
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("systemcommands-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FakeSystemHost host;
    // The flag is the debug mode; false means files are enciphered.
    shell::SystemFileKeys keys{"Nordvik file key 1", false};
};

TEST_F(SystemCommandsTest, ExportThenImportRoundTripsEncipheredOrPlainByMode)
{
    for (bool debug : {false, true}) {
        FakeSystemHost h;
        shell::SystemCommands commands(h, {keys.fileKey, debug});
        h.file = Path(debug ? "plain.dsy" : "coded.dsy");
        ASSERT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
        EXPECT_TRUE(h.lastSave);
        std::string bytes;
        ASSERT_TRUE(model::ReadFileBytes(*h.file, bytes));
        // Both directions are checked at once: in debug mode the bytes must equal the system text,
        // otherwise they must differ from it.
        EXPECT_EQ(bytes == kSystem, debug) << "plain only in debug mode";

        h.answer = ClearAnswer::Yes;
        // Device 3 is in the full list alone, so the expected {4} proves that importing asks for
        // the planned devices.
        h.speakerChanged = {3, 4};
        h.plannedSpeakerChanged = {4};
        ASSERT_TRUE(commands.ImportSystem());
        EXPECT_EQ(h.shownSpeakerChanges, std::vector<int>{4}) << "the planned devices the clearing deletes";
        EXPECT_EQ(h.cleared, ClearAnswer::Yes);
        EXPECT_EQ(h.system, kSystem);
        // An import releases the lock itself once the load is done.
        EXPECT_FALSE(h.mouseLock);
    }
    // A file of the other mode does not read as a system: nothing is cleared.
    shell::SystemCommands debugCommands(host, {keys.fileKey, true});
    // Written by the first pass above with enciphering, so to the debug mode it is no readable
    // system.
    host.file = Path("coded.dsy");
    EXPECT_FALSE(debugCommands.ImportSystem());
    EXPECT_EQ(host.errors, std::vector<std::string>{"Error on loading system file"});
    EXPECT_EQ(host.system, kSystem);
}

TEST_F(SystemCommandsTest, CancelledOrUnreadableImportChangesNothing)
{
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the commands read it.
    std::ofstream(Path("garbage.dsy")) << "\x01\x02 not a system";
    std::ofstream(Path("empty.dsy"));
    struct Case {
        const char* name;
        ClearAnswer answer;
        std::optional<std::string> file;
        bool reported;
    } cases[] = {
        {"cancel in the question", ClearAnswer::Cancel, Path("x.dsy"), false},
        {"cancel in the file dialog", ClearAnswer::Yes, std::nullopt, false},
        {"missing file", ClearAnswer::Yes, Path("missing.dsy"), true},
        {"empty file", ClearAnswer::No, Path("empty.dsy"), true},
        {"garbage", ClearAnswer::No, Path("garbage.dsy"), true},
    };
    for (const Case& c : cases) {
        FakeSystemHost h;
        h.answer = c.answer;
        h.file = c.file;
        // Filled in so that a speaker report made before the file has proved readable would be
        // caught below.
        h.plannedSpeakerChanged = {4};
        EXPECT_FALSE(shell::SystemCommands(h, keys).ImportSystem()) << c.name;
        EXPECT_FALSE(h.cleared.has_value()) << c.name;
        EXPECT_TRUE(h.shownSpeakerChanges.empty()) << c.name;
        EXPECT_EQ(h.system, kSystem) << c.name;
        EXPECT_EQ(h.loads, 0) << c.name;
        EXPECT_EQ(h.errors.size(), c.reported ? 1u : 0u) << c.name;
    }
}

TEST_F(SystemCommandsTest, ExportStoresDeviceValuesFirstAndReportsAFailedWrite)
{
    shell::SystemCommands commands(host, keys);
    // No file is set yet, so the dialog counts as cancelled. The device values have been stored by
    // then, which the next line shows.
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Cancelled);
    EXPECT_EQ(host.stores, 1);
    // The folder does not exist, so the file cannot be created.
    host.file = Path("no-such-folder/system.dsy");
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Failed);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Error on storing system file"});
    EXPECT_EQ(shell::SystemCommands(host, {"", false}).ExportSystem(), ExportOutcome::Failed)
        << "no key: never stored plain outside debug mode";

    // The old file stays when a write fails.
    host.file = Path("kept.dsy");
    ASSERT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
    EXPECT_TRUE(host.leftOutAsked.empty()) << "every device stands in the rack";
    // Without write permission on the folder no file in it can be created, renamed or removed,
    // while the stored one can still be opened and read.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    host.system = "<system/>";
    const ExportOutcome second = commands.ExportSystem();
    // Given back before anything is checked, since a failing assertion leaves the test at once and
    // TearDown could not empty a locked folder.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    if (second == ExportOutcome::Failed) { // root may write anyway
        std::string text;
        std::string error;
        ASSERT_TRUE(sysfile::ReadSystemFile(*host.file, keys, text, error)) << error;
        EXPECT_EQ(text, kSystem);
        // One error each for the missing folder, the empty key and the locked folder.
        EXPECT_EQ(host.errors.size(), 3u);
    }
}

// A system opened from a file whose layout it could not hold whole (elements left out, texts
// cut): a save over that file (by another name for it too) asks first and lets the user choose
// another name, and its file chooser leaves that question to the commands; a save elsewhere, or
// over it once agreed, asks nothing.
TEST_F(SystemCommandsTest, ASaveOverTheFileALayoutWasCutFromAsksFirst)
{
    using Losses = sysfile::LayoutLosses;
    // Shared with the commands through the pointer: they note here which file the system came from
    // and what its layout lost, and later exports compare against it.
    shell::OpenedSystem opened;
    shell::SystemCommands commands(host, keys, &opened);
    const std::string source = Path("stage.dsy");
    host.file = source;
    ASSERT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
    // A lambda, so that the bytes can be constant. It uses EXPECT because an ASSERT returns
    // without a value and would not compile here.
    const std::string sourceBytes = [&] {
        std::string bytes;
        EXPECT_TRUE(model::ReadFileBytes(source, bytes));
        return bytes;
    }();
    // The first number counts elements left out, the second texts that were cut.
    host.losses = {200, 3};
    ASSERT_TRUE(commands.ImportSystem());
    EXPECT_EQ(opened.path, source);
    EXPECT_EQ(opened.losses, (Losses{200, 3}));

    // Over the source: "choose another name", then a cancelled dialog; the file stays as it was.
    host.system = "<root/>";
    // The first dialog gives the source, the question sends the user back, and the second dialog
    // is cancelled. Both dialogs are told the source's path, which leaves the overwriting question
    // to the commands.
    host.files = {source, std::nullopt};
    host.overAnswers = {ClearAnswer::No};
    host.chooserAskedOver.clear();
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Cancelled);
    EXPECT_EQ(host.losing, (std::vector<std::pair<std::string, Losses>>{{source, {200, 3}}}));
    EXPECT_EQ(host.chooserAskedOver, std::vector<std::string>(2, source));
    // Over the source by another path to it, then another name: stored there.
    const std::string other = Path("other.dsy");
    // The first path spells the same file differently, so a plain comparison of the path texts
    // would miss it and overwrite the source without asking.
    host.files = {dir_.string() + "/./stage.dsy", other};
    host.overAnswers = {ClearAnswer::No};
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
    EXPECT_EQ(host.losing.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(other));
    std::string bytes;
    ASSERT_TRUE(model::ReadFileBytes(source, bytes));
    EXPECT_EQ(bytes, sourceBytes) << "the source keeps its elements";
    // Cancel in the question stores nothing.
    host.files = {source};
    // Storing to the other file did not settle the matter, so the source is asked about again.
    // Cancel ends the export, while No would open the dialog once more.
    host.overAnswers = {ClearAnswer::Cancel};
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Cancelled);
    // Saved over once agreed; the next save over it asks nothing, and its chooser asks itself.
    host.files = {source, source};
    host.overAnswers = {ClearAnswer::Yes};
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
    host.chooserAskedOver.clear();
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
    // Four questions in all: one for each of the three exports above and one for the first export
    // here. The second adds none because agreeing has cleared the losses.
    EXPECT_EQ(host.losing.size(), 4u);
    EXPECT_FALSE(opened.losses.Any());
    EXPECT_EQ(host.chooserAskedOver, std::vector<std::string>{""});

    // A whole load asks nothing; a slot whose texts alone were cut asks.
    host.losses = {};
    // Loading a slot replaces the record of the opened file as an import does; slot 1 is the first
    // entry of the list.
    ASSERT_TRUE(commands.LoadSystemSlot(1, {source}, false));
    host.files = {source};
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
    // No element is missing and one text is cut, which is enough to make the export ask.
    host.losses = {0, 1};
    ASSERT_TRUE(commands.LoadSystemSlot(1, {source}, false));
    host.files = {source};
    host.overAnswers = {ClearAnswer::Cancel};
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Cancelled);
    EXPECT_EQ(host.losing.back(), (std::pair<std::string, Losses>{source, {0, 1}}));
}

// The devices a system file leaves out are named before a file is chosen or written: going back
// writes nothing; storing anyway writes the system as the host gives it.
TEST_F(SystemCommandsTest, ExportThatLeavesDevicesOutAsksBeforeAnythingIsWritten)
{
    shell::SystemCommands commands(host, keys);
    host.outsideRack = {"stage left (NV-P12)", "fill (NV-P44)"};
    host.file = Path("part.dsy");
    // The first export goes back and the second stores anyway. Both ask, because going back is not
    // remembered and the devices still stand outside the rack.
    host.storeLeaving = {false, true};
    // Going back has its own outcome, apart from a cancelled file dialog, so the caller can tell
    // the two.
    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::WentBack);
    EXPECT_EQ(host.stores, 1) << "the devices store their values first all the same";
    EXPECT_TRUE(host.chooserAskedOver.empty()) << "no file dialog after going back";
    EXPECT_FALSE(std::filesystem::exists(*host.file));

    EXPECT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
    EXPECT_EQ(host.leftOutAsked, (std::vector<std::vector<std::string>>{host.outsideRack, host.outsideRack}));
    EXPECT_EQ(host.fileWhenAsked, (std::vector<bool>{false, false})) << "asked before the file was written";
    std::string text;
    std::string error;
    ASSERT_TRUE(sysfile::ReadSystemFile(*host.file, keys, text, error)) << error;
    EXPECT_EQ(text, kSystem);
    EXPECT_TRUE(host.infos.empty()) << "nothing more to tell once stored";
}

TEST_F(SystemCommandsTest, ShortcutSlotsLoadWithoutQuestionAndMergeWithAutoUpdate)
{
    shell::SystemCommands commands(host, keys);
    host.file = Path("slot.dsy");
    ASSERT_EQ(commands.ExportSystem(), ExportOutcome::Stored);
    host.system = "<system/>";
    std::ofstream(Path("garbage.dsy")) << "not a system";
    // Slots are counted from 1, so the entries used here are a good file, an empty slot, a missing
    // file and a file that is no system.
    const std::vector<std::string> slots{*host.file, "", Path("missing.dsy"), Path("garbage.dsy"), "", "", "", ""};

    // 0 and 9 lie outside the eight slots and are refused without a message: the two infos below
    // come from slots 2 and 3, the error from slot 4.
    EXPECT_FALSE(commands.LoadSystemSlot(0, slots, false));
    EXPECT_FALSE(commands.LoadSystemSlot(9, slots, false));
    EXPECT_FALSE(commands.LoadSystemSlot(2, slots, false));
    EXPECT_FALSE(commands.LoadSystemSlot(3, slots, false));
    EXPECT_FALSE(commands.LoadSystemSlot(4, slots, false));
    EXPECT_EQ(host.infos, (std::vector<std::string>{"Empty Slot", "System File Not Found"}));
    EXPECT_EQ(host.errors, std::vector<std::string>{"Error on loading system file"});
    EXPECT_EQ(host.system, "<system/>") << "a slot that cannot be loaded keeps the current system";

    EXPECT_TRUE(commands.LoadSystemSlot(1, slots, false));
    EXPECT_EQ(host.system, kSystem);
    EXPECT_EQ(host.sends, 0);
    EXPECT_FALSE(host.cleared.has_value()) << "no clearing question";
    // With auto-update the loaded system is also sent to the network, once for this load; the call
    // before it sent nothing.
    EXPECT_TRUE(commands.LoadSystemSlot(1, slots, true));
    EXPECT_EQ(host.sends, 1);
    EXPECT_TRUE(host.mouseLock) << "the merge releases the lock when it ends";
}

TEST_F(SystemCommandsTest, ReceiveConfigRebuildsFromRealDevicesOnlyAfterOk)
{
    struct Case {
        const char* name;
        bool realDevice;
        // An answer is queued here as well, so that the question count of 0 shows that the missing
        // device stops the command before it asks.
        std::vector<bool> answers;
        bool rebuilt;
    } cases[] = {
        {"no real device", false, {true}, false},
        {"cancelled", true, {false}, false},
        {"confirmed", true, {true}, true},
    };
    for (const Case& c : cases) {
        FakeSystemHost h;
        h.realDevice = c.realDevice;
        h.confirmations = c.answers;
        EXPECT_EQ(shell::SystemCommands(h, keys).ReceiveConfigFromNetwork(), c.rebuilt) << c.name;
        EXPECT_EQ(h.rebuilds, c.rebuilt ? 1 : 0) << c.name;
        // Both sides are optionals: a refused command must not have cleared at all, which differs
        // from having cleared with No.
        EXPECT_EQ(h.cleared, c.rebuilt ? std::optional(ClearAnswer::No) : std::nullopt)
            << c.name << ": quiet clearing keeps the group parameters";
        EXPECT_EQ(h.hints, c.realDevice ? std::vector<std::string>{} : std::vector<std::string>{"Please Scan Network first"})
            << c.name;
        EXPECT_EQ(h.questions.size(), c.realDevice ? 1u : 0u) << c.name;
        if (c.realDevice) {
            // The fake starts with YesNo, so this value can only come from the question itself.
            EXPECT_EQ(h.lastButtons, shell::QuestionButtons::OkCancel) << c.name;
        }
    }
}

// The command returns whether the program may close. Each row lists the answers and dialog results
// in order and what must follow from them.
TEST_F(SystemCommandsTest, StoreQuestionAtClosing)
{
    const std::string question = "Do you want to store the system?";
    const ClearAnswer yes = ClearAnswer::Yes, no = ClearAnswer::No, cancel = ClearAnswer::Cancel;
    struct Case {
        const char* name;
        bool placed;
        std::vector<ClearAnswer> answers;
        std::vector<std::optional<std::string>> files;
        size_t questionsAsked;
        bool stored;
        bool closes;
        // Devices stand outside the rack and the user goes back to place them.
        bool goesBackToPlace = false;
    } cases[] = {
        {"empty rack asks nothing", false, {yes}, {Path("a.dsy")}, 0, false, true},
        {"no", true, {no}, {Path("b.dsy")}, 1, false, true},
        {"yes", true, {yes}, {Path("c.dsy")}, 1, true, true},
        {"cancel keeps the program running", true, {cancel}, {Path("f.dsy")}, 1, false, false},
        // A cancelled file dialog or a failed write asks again; the user may pick a file or give up.
        {"cancelled file dialog asked again", true, {yes, no}, {std::nullopt}, 2, false, true},
        {"cancelled file dialog then cancel", true, {yes, cancel}, {std::nullopt}, 2, false, false},
        {"failed write asked again", true, {yes, yes}, {Path("missing/d.dsy"), Path("d.dsy")}, 2, true, true},
        {"failed write then no", true, {yes, no}, {Path("missing/e.dsy")}, 2, false, true},
        {"back to place the devices left out", true, {yes}, {Path("g.dsy")}, 1, false, false, true},
    };
    for (const Case& c : cases) {
        FakeSystemHost h;
        h.placedDevice = c.placed;
        h.storeAnswers = c.answers;
        h.files = c.files;
        h.speakerChanged = {7, 9};
        if (c.goesBackToPlace) {
            h.outsideRack = {"monitor (NV-P12)"};
            h.storeLeaving = {false};
        }
        EXPECT_EQ(shell::SystemCommands(h, keys).AskStoreSystem(), c.closes) << c.name;
        EXPECT_EQ(h.questions, std::vector<std::string>(c.questionsAsked, question)) << c.name;
        bool stored = false;
        // An empty optional is a cancelled dialog and has no file to look for.
        for (const auto& file : c.files)
            stored |= file && std::filesystem::exists(*file);
        EXPECT_EQ(stored, c.stored) << c.name;
        // At closing the full list is reported, not just the planned devices as on import. As long
        // as the program keeps running nothing is shown.
        const std::vector<int> reported = c.closes ? std::vector<int>{7, 9} : std::vector<int>{};
        EXPECT_EQ(h.shownSpeakerChanges, reported) << c.name << ": reported whenever the program closes";
    }
}

} // namespace
