/*
 * Checks how device data goes to files and back: the name and form a store picks, the objects each
 * kind of file holds, and the answers to unusable files and dialogs without a path. Each fixture
 * test gets its own handler, steers the file dialogs through files.nextPath and reads what was
 * asked and reported from files.selectors and files.exclamations. Values are set straight in the
 * hub's object list and, after a load, awaited by running the GUI queue. The tests without the
 * fixture cover the name rules, the atomic write and the log lines of the export checks.
 */
#include "GroupFakes.h"
#include "LibraryFixture.h"

#include "device/DeviceFileKinds.h"
#include "device/ExportChecks.h"
#include "base/Log.h"
#include "model/CryptClass2.h"
#include "model/ObjectListXml.h"
#include "platform/AtomicFile.h"

#include <filesystem>

namespace libfakes {
namespace {

using device::DeviceFileKind;
using model::Obj;

TEST(DeviceFileNames, FormFollowsTheName)
{
    struct Row {
        const char* chosen;
        bool debug;
        const char* path;
        bool encipher;
    };
    const Row rows[] = {
        {"/x/a.prs", false, "/x/a.cprs", true},   // a typed plain name outside debug mode
        {"/x/a.cprs", false, "/x/a.cprs", true},
        {"/x/a", false, "/x/a.cprs", true},
        {"/x/a.cprs", true, "/x/a.cprs", true},   // loads again: enciphered because of its name
        {"/x/a.prs", true, "/x/a.prs", false},
        {"/x/a.txt", true, "/x/a.txt.prs", false},
    };
    for (const Row& row : rows) {
        // In these rows everything is enciphered outside debug mode, whatever was typed. In debug
        // mode the .cprs ending alone decides, and an ending that is neither of the two is kept
        // and extended, as a.txt becomes a.txt.prs.
        const auto target = device::StoreTargetFor(row.chosen, ".prs", ".cprs", row.debug);
        EXPECT_EQ(target.path, row.path) << row.chosen;
        EXPECT_EQ(target.encipher, row.encipher) << row.chosen;
    }
}

TEST(DeviceFileNames, AtomicWriteReplacesWholeOrReports)
{
    TempFolder temp;
    const std::string path = temp.Path() + "/f.set";
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(path, "first", error));
    ASSERT_TRUE(platform::WriteFileAtomically(path, "second", error));
    EXPECT_EQ(ReadAll(path), "second");
    // The path names a regular file, so nothing can be created below it. The write has to fail
    // with a message and leave the earlier contents as they were.
    EXPECT_FALSE(platform::WriteFileAtomically(path + "/below", "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(path), "second");
    // Counts the folder's entries: after two good writes and a failed one, f.set must be alone
    // there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1) << "no temporary left";
}

class DeviceFilesTest : public LibraryFixture {
protected:
    DeviceFilesTest() : handler(MakeHandler()) {}

    void SetInt(int id, int sid, int value)
    {
        // Changes the stored value directly instead of publishing it through the hub. The list and
        // an int object with this key must exist, because both lookups are dereferenced at once;
        // the whole array is replaced by a single element.
        hub.FindObjectList(handler->GetDeviceKey())->FindObjectT<int>(Obj(id, sid).Key())->data = {value};
    }
    bool WaitForValue(int id, int sid, int value)
    {
        // Runs posted functions while it waits, so a loaded value may also arrive after the load
        // call has returned.
        return app.gui.RunUntil([&] { return Value(*handler, id, sid) == value; }, 2000);
    }
    // A plain file as a list.
    static model::ObjectList ReadStored(const std::string& path)
    {
        model::ObjectList list;
        // This has to be EXPECT: the ASSERT macros return without a value and do not compile in a
        // function that returns a list.
        EXPECT_EQ(model::LoadXML(list, ReadAll(path), -1, true), 0) << path;
        return list;
    }

    std::unique_ptr<LibraryTestHandler> handler;
};

TEST_F(DeviceFilesTest, StoredFilesLoadBackInEveryMode)
{
    struct Row {
        DeviceFileKind kind;
        bool debug;
        const char* typed;
        const char* written;
        Obj probe;
    };
    const Row rows[] = {
        {DeviceFileKind::Preset, false, "p.prs", "p.cprs", Obj(26, 20)},
        {DeviceFileKind::Preset, true, "p2.cprs", "p2.cprs", Obj(26, 20)},
        {DeviceFileKind::Preset, true, "p3", "p3.prs", Obj(26, 20)},
        {DeviceFileKind::Setting, false, "s", "s.cset", Obj(6, 8)},
        {DeviceFileKind::Setting, true, "s.set", "s.set", Obj(6, 8)},
    };
    for (const Row& row : rows) {
        app.debugMode = row.debug;
        // 4242 goes into the file, then 1 overwrites it in memory. Seeing 4242 again therefore
        // proves that the load brought it back, not that it was never changed.
        SetInt(row.probe.id, row.probe.sid, 4242);
        files.nextPath = Path(row.typed);
        const int stored = row.kind == DeviceFileKind::Preset ? handler->StorePresetToDiskDlg()
                                                              : handler->StoreDeviceSettingDlg();
        ASSERT_EQ(stored, 0) << row.typed;
        ASSERT_TRUE(Exists(Path(row.written))) << row.written;
        SetInt(row.probe.id, row.probe.sid, 1);
        // Loading does not depend on the mode: the name tells the form.
        app.debugMode = !row.debug;
        // Loads by the name that was written, not the one typed: the first row types p.prs but
        // finds its data in p.cprs.
        files.nextPath = Path(row.written);
        const int loaded = row.kind == DeviceFileKind::Preset ? handler->LoadPresetFromDiskDlg()
                                                              : handler->LoadDeviceSettingDlg();
        EXPECT_EQ(loaded, 0) << row.written;
        EXPECT_TRUE(WaitForValue(row.probe.id, row.probe.sid, 4242)) << row.written;
    }
    EXPECT_TRUE(files.exclamations.empty());
}

TEST_F(DeviceFilesTest, StoredFilesHoldTheirKindsObjects)
{
    // In debug mode the .prs, .spk and .set names give plain files, which ReadStored can parse
    // without deciphering.
    app.debugMode = true;
    ASSERT_EQ(handler->StoreDeviceFile(DeviceFileKind::Preset, 0, Path("p.prs")), 0);
    ASSERT_EQ(handler->StoreDeviceFile(DeviceFileKind::Speaker, 1, Path("c1.spk")), 0);
    ASSERT_EQ(handler->StoreDeviceFile(DeviceFileKind::Setting, 0, Path("d.set")), 0);
    const auto preset = ReadStored(Path("p.prs"));
    EXPECT_EQ(preset.version, "3");
    EXPECT_EQ(preset.name, kLibraryDevName);
    // One object that belongs in a preset and two that must stay out. 52,10 and 52,31 share their
    // id, so the choice cannot rest on the id alone.
    EXPECT_NE(preset.FindObject(Obj(52, 10).Key()), nullptr);
    EXPECT_EQ(preset.FindObject(Obj(52, 31).Key()), nullptr);
    EXPECT_EQ(preset.FindObject(Obj(80, 10).Key()), nullptr);

    const auto speaker = ReadStored(Path("c1.spk"));
    EXPECT_EQ(speaker.version, "3");
    EXPECT_EQ(speaker.GetCount(), 4);
    for (const auto& object : speaker)
        EXPECT_EQ(object.id, 80) << "channel 1 written with channel-0 keys";

    const auto setting = ReadStored(Path("d.set"));
    EXPECT_EQ(setting.version, "7");
    EXPECT_NE(setting.FindObject(Obj(6, 8).Key()), nullptr);
    // 6,8 and 6,9 differ only in their sid, so this pair checks that a setting file picks single
    // objects.
    EXPECT_EQ(setting.FindObject(Obj(6, 9).Key()), nullptr);
}

TEST_F(DeviceFilesTest, RefusedFilesWriteNothing)
{
    app.debugMode = true;
    ASSERT_EQ(handler->StoreDeviceFile(DeviceFileKind::Preset, 0, Path("good.prs")), 0);
    const std::string good = ReadAll(Path("good.prs"));
    // Still a well-formed preset with just the device name exchanged, so it gets past the reading
    // step and is refused with the format message instead.
    std::string otherDevice = good;
    otherDevice.replace(otherDevice.find(kLibraryDevName), std::string(kLibraryDevName).size(), "SV-OTHER");
    std::string wrongKey;
    // Good contents under a different key: the .cprs name has the loader decipher them, and the
    // result must count as unreadable.
    model::CryptClass2().Crypt(wrongKey, good, "some other key");
    struct Row {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The last row is never written to disk, so its bytes are unused and the load meets a missing
    // file.
    const Row rows[] = {
        {"empty.prs", "", "Error Reading File"},
        {"broken.prs", good.substr(0, good.size() / 2), "Error Reading File"},
        {"wrongkey.cprs", wrongKey, "Error Reading File"},
        {"other.prs", otherDevice, "Wrong Preset Format"},
        {"missing.prs", "", "Error Reading File"},
    };
    // A marker that the good preset does not hold, since it was stored before this line. If a
    // refused file were applied even in part, 77 could be lost.
    SetInt(26, 20, 77);
    for (const Row& row : rows) {
        if (std::string(row.name) != "missing.prs")
            WriteAll(Path(row.name), row.bytes);
        // Cleared for each row, so the comparison below also proves that a refusal gives exactly
        // one message.
        files.exclamations.clear();
        EXPECT_EQ(handler->LoadDeviceFile(DeviceFileKind::Preset, Path(row.name)), -1) << row.name;
        EXPECT_EQ(files.exclamations, std::vector<std::string>{row.message}) << row.name;
    }
    // Gives anything a refused load might have posted 100 ms to take effect before the marker is
    // checked.
    app.gui.RunFor(100);
    EXPECT_EQ(Value(*handler, 26, 20), 77);
}

TEST_F(DeviceFilesTest, DialogEdges)
{
    // With no path chosen both dialogs return -1 and stay quiet, yet each must have opened its
    // selector, hence the two entries checked below.
    files.nextPath.clear();
    EXPECT_EQ(handler->StorePresetToDiskDlg(), -1);
    EXPECT_EQ(handler->LoadSpeakerFromDiskDlg(), -1);
    EXPECT_TRUE(files.exclamations.empty());
    ASSERT_EQ(files.selectors.size(), 2u);
    EXPECT_EQ(files.selectors[0].title, "Export Preset as");
    EXPECT_EQ(files.selectors[0].patterns, "*.cprs");
    EXPECT_EQ(files.selectors[0].folder, temp.Path());
    app.debugMode = true;
    // The result does not matter here; the call is made for the patterns and the default extension
    // that debug mode offers.
    handler->LoadPresetFromDiskDlg();
    EXPECT_EQ(files.selectors.back().patterns, "*.prs *.cprs");
    EXPECT_EQ(files.selectors.back().defaultExtension, "*.prs");

    // The speaker export keeps the folder of the last one.
    std::filesystem::create_directory(Path("spk"));
    files.nextPath = Path("spk/one.spk");
    EXPECT_EQ(handler->StoreSpeakerToDiskDlg(0), 0);
    // No path this time: the second export only has to open its selector, which must start in the
    // folder used by the first.
    files.nextPath.clear();
    handler->StoreSpeakerToDiskDlg(1);
    EXPECT_EQ(files.selectors.back().folder, Path("spk"));

    // A failed write is reported.
    EXPECT_EQ(handler->StoreDeviceFile(DeviceFileKind::Setting, 0, Path("spk/one.spk/x.set")), -3);
    EXPECT_EQ(files.exclamations.size(), 1u);

    // Without the object list there is nothing to store or load. Storing gives -2 and must not
    // leave a file behind, loading gives -1 with a message.
    hub.RemoveObjectList(handler->GetDeviceKey());
    files.nextPath = Path("p.prs");
    EXPECT_EQ(handler->StorePresetToDiskDlg(), -2);
    EXPECT_EQ(handler->LoadPresetFromDiskDlg(), -1);
    EXPECT_EQ(files.exclamations.back(), "Could not find device data");
    EXPECT_FALSE(Exists(Path("p.prs")));
}

TEST(ExportChecksLog, LinesFollowTheFlags)
{
    using namespace model::ObjectFlag;
    device::test::LogCapture log;
    model::ObjectO object(52, 7);
    // Three of the expected error lines stand for flags missing here, DSPPROC, WRITEABLE and
    // STORABLE. The GROUPING line is the other way round: that flag is set and must not be.
    object.flags = readable | preset | GROUPING;
    device::CheckPresetExport(object, true, 0);
    const std::vector<std::string> expected = {
        "CDeviceHandler::ExportPresetTest: Store Obj=(52,7)\r\n",
        "CDeviceHandler::ExportPresetTest: ERROR DSPPROC (52,7)\r\n",
        "CDeviceHandler::ExportPresetTest: ERROR WRITEABLE (52,7)\r\n",
        "CDeviceHandler::ExportPresetTest: ERROR STORABLE (52,7)\r\n",
        "CDeviceHandler::ExportPresetTest: ERROR GROUPING (52,7)\r\n",
    };
    EXPECT_EQ(log.Lines(), expected);
    log.Clear();
    // With storable as the only flag, the speaker check gives just its removal warning, while the
    // merging check names the three flags it misses.
    object.flags = storable;
    device::CheckSpeakerExport(object, false);
    device::CheckMergingExport(object, 1);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "CDeviceHandler::ExportSpeakerTest: WARNING OBJECT removed (52,7)\r\n",
                             "CDeviceHandler::ExportMergingTest: Merging Obj=(52,7)\r\n",
                             "CDeviceHandler::ExportMergingTest: ERROR READABLE (52,7)\r\n",
                             "CDeviceHandler::ExportMergingTest: ERROR WRITEABLE (52,7)\r\n",
                             "CDeviceHandler::ExportMergingTest: ERROR SYSPARAM (52,7)\r\n",
                         }));
    // Under this log level the same object must pass through a check without leaving any line.
    base::SetLogLevel(base::LogNote);
    log.Clear();
    device::CheckSystemExport(object, true, 0);
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
} // namespace libfakes
