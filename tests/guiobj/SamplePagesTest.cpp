// The sample pages of the program folder: they read against the shipped descriptions, write
// back byte for byte, and a page made from them shows values a worker thread publishes.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"
#include "ProgramFolder.h"
#include "UserEntry.h"

#include "guiobj/ContainerObjs.h"
#include "guiobj/Delay2Obj.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/EditHexObj.h"
#include "guiobj/EditKind.h"
#include "guiobj/EditTextObj.h"
#include "guiobj/ImageObj.h"
#include "guiobj/MonoBitmapObj.h"
#include "guiobj/PresetObj.h"
#include "guiobj/GuiKinds.h"
#include "guiobj/ImageCache.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <typeinfo>
#include <vector>

namespace guitest {
namespace {

// Page files are parsed into a DeviceControlMap, compared with what it writes back, and copied
// into a live CFactory page bound to a device in the hub. The hub therefore needs its type lists
// first, then an object list for the device, and only then the page. Values published to the
// device must show in the page's objects, and changes made in those objects must appear in the
// stored parameters. The last test checks the image cache and colour names without the hub.
constexpr int kFirstProduct = 4101;
// Kinds that may carry an AddVal param in a page file; the round-trip test holds each object to
// this list.
const std::set<std::string> kAddValKinds = {"DROPLIST", "PRESET", "NSTATEBUTTON", "MUX2TO2", "BARGRAPH"};

// Keeps a page as written under the build tree, for authors of sample pages.
void SaveWritten(const std::string& name, const std::string& text)
{
    const std::filesystem::path folder = SONVARD_BINARY_DIR "/test-output/guiobj";
    std::filesystem::create_directories(folder);
    // Binary mode keeps line ends as they are, so the saved file can be compared byte for byte
    // with its source.
    std::ofstream(folder / name, std::ios::binary) << text;
}

// Each test gets the registered kinds and a hub of its own, filled with the type lists of three
// description files. A description that fails to load is reported here, before the pages that
// depend on it.
class SamplePagesTest : public ::testing::Test {
protected:
    SamplePagesTest()
    {
        // The real kinds: a sample page is read as the program reads it.
        guiobj::RegisterGuiKinds();
        std::string error;
        // Device pages use the devices' types (the showcase modules' too), the group tile's page
        // the group types.
        for (const std::string& file : {kProgramFolder + "/dspobj.xml", kShowcaseFolder + "/dspobj.xml",
                                        kProgramFolder + "/groupobj.xml"})
            EXPECT_EQ(model::ReadDescriptionMap(hub.GetTypeLists(), ReadProgramFile(file), "", file, error),
                      0)
                << error;
    }

    model::CDispatchBase hub;
};

TEST_F(SamplePagesTest, ReadWriteAndReadAgainGiveTheSameFile)
{
    // Counted so that an empty or misplaced folder cannot let the test pass.
    int files = 0;
    std::vector<std::filesystem::directory_entry> entries;
    for (const std::string& folder : {kProgramFolder, kShowcaseFolder})
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/#GUI"))
            entries.push_back(entry);
    for (const auto& entry : entries) {
        if (entry.path().extension() != ".xml")
            continue;
        ++files;
        const std::string bytes = ReadProgramFile(entry.path().string());
        // A fresh map for each file, so that page 0 is the page just read and the count must be 1.
        guiobj::DeviceControlMap pages(&hub);
        ASSERT_EQ(pages.ParseXML(bytes, 1, 0, ""), 0) << entry.path();
        ASSERT_EQ(pages.GetCount(), 1);
        EXPECT_GT(pages.GetPage(0).GetObjectCount(), 3);
        const std::string written = pages.GetPage(0).WriteXml();
        EXPECT_EQ(written, bytes) << entry.path();
        // Written only on a difference, to compare the two files by hand.
        if (written != bytes)
            SaveWritten(entry.path().filename().string(), written);
        // The written text is read once more and compared object by object. When the bytes differ,
        // this tells whether the content changed or merely its form.
        guiobj::DeviceControlMap again(&hub);
        ASSERT_EQ(again.ParseXML(written, 1, 0, ""), 0);
        ASSERT_EQ(again.GetPage(0).GetObjectCount(), pages.GetPage(0).GetObjectCount());
        for (int i = 0; i < pages.GetPage(0).GetObjectCount(); ++i) {
            const guiobj::CBase& object = pages.GetPage(0).GetObject(i);
            // Objects are paired by position, so their order must survive as well.
            EXPECT_EQ(again.GetPage(0).GetObject(i).init, object.init);
            // Value texts are read by these kinds only; elsewhere they would be lost on the user.
            if (object.init.FindParam("AddVal")) {
                EXPECT_TRUE(kAddValKinds.count(object.GetTypeName()))
                    << entry.path() << ": " << object.init.name << " (" << object.GetTypeName() << ")";
            }
        }
    }
    EXPECT_GE(files, 57); // every product's two pages and the showcase pages
}

TEST_F(SamplePagesTest, ADevicePageShowsValuesPublishedByAWorker)
{
    guiobj::DeviceControlMap pages(&hub);
    pages.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
    for (const char* name : {"nv-a404_dev.xml", "nv-a404_mon.xml"})
        ASSERT_EQ(pages.LoadXML(ReadProgramFile(kShowcaseFolder + "/#GUI/" + name), 1, 3, ""), 0);
    // The result is the page's index, or negative when no page fits.
    const int found = pages.FindFactory(kFirstProduct, "DEVGUI", "NV-A404", false);
    ASSERT_GE(found, 0);

    // The device gets an object list of its own, made from the one of its product type; the
    // returned number is used for every publish below.
    const int device = hub.AddObjectList(
        std::make_unique<model::ObjectList>(*hub.GetTypeLists().FindList(kFirstProduct)));
    guiobj::CFactory page;
    // The page in the map serves as a pattern: its objects are copied into a new page, and that
    // copy is tied to the device.
    page.CopyObjects(pages.GetPage(found)).SetDevice(device);
    // Both fields store ints and are told apart by their first type argument alone.
    auto* eqGain = FindObjectBelow<guiobj::CEditObj<spec_dataobj::gain, int>>(page);
    auto* eqQ = FindObjectBelow<guiobj::CEditObj<spec_dataobj::quali, int>>(page);
    ASSERT_TRUE(eqGain && eqQ);

    std::thread([&] { // the first of eight bands
        std::vector<int> gains(8, 0);
        // Only the first band differs from the rest, so a field that showed another element would
        // be noticed. -35 is in tenths and reads as -3.5 dB.
        gains[0] = -35;
        hub.PublishValue<int>(device, model::Obj(300, 2), gains, 0, nullptr);
        std::vector<int> qualities(8, 707);
        qualities[0] = 1414;
        // Joining at once means both publishes are done before the wait starts; what remains is
        // for this thread to process its events.
        hub.PublishValue<int>(device, model::Obj(300, 3), qualities, 0, nullptr);
    }).join();
    QElapsedTimer timer;
    timer.start();
    // Ends as soon as both values have arrived, or after five seconds; the checks below then name
    // the one that is missing.
    while ((eqGain->GetValue() != -35 || eqQ->GetValue() != 1414) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(eqGain->GetValue(), -35);
    EXPECT_EQ(eqGain->text().toStdString(), "-3.5 dB");
    EXPECT_EQ(eqQ->GetValue(), 1414);
}

// The drop lists of a page that are plain drop lists (not preset selectors), in page order.
std::vector<guiobj::CDropListObj*> PlainDropLists(const guiobj::CFactory& page)
{
    std::vector<guiobj::CDropListObj*> lists;
    page.CollectObjects(lists);
    // typeid compares the exact class, whereas a dynamic_cast would also accept objects of derived
    // classes.
    std::erase_if(lists, [](auto* list) { return typeid(*list) != typeid(guiobj::CDropListObj); });
    return lists;
}

TEST_F(SamplePagesTest, SetupPageObjectsShowDeviceValuesAndSendTheUsersChanges)
{
    guiobj::RegisterGuiKinds();
    guiobj::SetImageFolder(SONVARD_BINARY_DIR "/data"); // the built program folder: its logo is drawn
    guiobj::DeviceControlMap pages(&hub);
    pages.SetGuiTypes({"DEVGUI"});
    ASSERT_EQ(pages.LoadXML(ReadProgramFile(kShowcaseFolder + "/#GUI/nv-a102_dev.xml"), 1, 3, ""), 0);
    const int found = pages.FindFactory(4104, "DEVGUI", "NV-A102", false);
    ASSERT_GE(found, 0);

    // The module as the shipped description lists it: the page's preset, delay, sample-rate and
    // bitmap parameters must all be there for its objects to show anything.
    auto deviceList = std::make_unique<model::ObjectList>(*hub.GetTypeLists().FindList(4104));
    const int device = hub.AddObjectList(std::move(deviceList));
    // The element type follows from the vector passed in, so int parameters need a vector of int
    // and texts a vector of char.
    auto publish = [&](uint16_t id, uint16_t sid, auto values) {
        hub.PublishValue(device, model::Obj(id, sid), values, 0, nullptr);
    };
    // Returns a copy of the stored ints as they are at the call. It fits int parameters only, so
    // the device name is read separately at the end.
    auto stored = [&](uint16_t id, uint16_t sid) {
        return hub.FindObjectList(device)->FindObjectT<int>(model::Obj(id, sid).Key())->data;
    };

    guiobj::CFactory page;
    page.CopyObjects(pages.GetPage(found)).SetDevice(device);
    page.resize(760, 360);
    page.show();
    std::vector<guiobj::CPresetObj*> presets;
    std::vector<guiobj::CEditHexObj*> hexes;
    std::vector<guiobj::CEditTextObj*> texts;
    std::vector<guiobj::CDelay2Obj*> delays;
    std::vector<guiobj::CMonoBitmapObj*> bitmaps;
    std::vector<guiobj::CImageObj*> images;
    std::vector<guiobj::CSplit*> splits;
    std::vector<guiobj::CGroupScroller*> scrollers;
    ASSERT_TRUE(page.CollectObjects(presets) && page.CollectObjects(hexes) && page.CollectObjects(texts)
                && page.CollectObjects(delays) && page.CollectObjects(bitmaps) && page.CollectObjects(images)
                && page.CollectObjects(splits) && page.CollectObjects(scrollers));
    const auto lists = PlainDropLists(page);
    // These counts come before the indexing below, which relies on page order.
    ASSERT_EQ(lists.size(), 3u);
    ASSERT_EQ(delays.size(), 3u);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NE(images[0]->GetImage(), nullptr);

    // Device values show, and nothing is written back.
    Recorder<int> word(hub, device, 9);
    // One word feeds three objects: bit 0x10 is the route "Output", the lower bits 0x03 are the
    // mode "Sine", and the hex field shows the whole as 13.
    publish(9, 0, std::vector<int>{0x13});
    publish(300, 0, std::vector<int>(8, 2));
    // One count, two units: 96 reads as 2.00 ms, so 48 make a millisecond, and as 0.69 m, about
    // the way sound travels in that time (0.002 s at 343 m/s).
    publish(25, 10, std::vector<int>{96});
    std::vector<char> deviceName = {'A', 'm', 'p', '-', '7'};
    // Fills up with zero bytes to 16; the shown text stops at the first of them.
    deviceName.resize(16);
    publish(1, 0, deviceName);
    // The flags go first, because the selector keeps a slot's text only once it knows the slot is
    // used. Index 0 belongs to no slot, so slots 1 and 2 are used here.
    publish(5, 15, std::vector<char>{0, 1, 1});
    publish(9, 10, std::vector<char>{'M', 'a', 'i', 'n', 0});
    publish(5, 11, std::vector<int>{1});
    EXPECT_EQ(word.calls, 1);
    EXPECT_EQ(lists[0]->currentText(), QStringLiteral("High shelf"));
    EXPECT_EQ(lists[1]->currentText(), QStringLiteral("Sine"));
    EXPECT_EQ(lists[2]->currentText(), QStringLiteral("Output"));
    EXPECT_EQ(hexes[0]->text(), QStringLiteral("13"));
    EXPECT_EQ(delays[0]->text(), QStringLiteral("2.00 ms"));
    EXPECT_EQ(delays[1]->text(), QStringLiteral("0.69 m"));
    EXPECT_EQ(texts[0]->text(), QStringLiteral("Amp-7"));
    EXPECT_EQ(presets[0]->currentText(), QStringLiteral("1|Main|FAMILY|AMPTYPE"));
    EXPECT_EQ(splits[0]->orientation(), Qt::Horizontal);
    EXPECT_EQ(scrollers[0]->Pane().size(), QSize(360, 300));
    SaveGuiObjSnapshot(page, "SetupPage");

    // The user's changes reach the parameters.
    lists[2]->setCurrentIndex(0); // route: input, the mode bits kept
    // Emitted by hand because setCurrentIndex does not send this signal. Only the route bit is
    // cleared: 0x13 becomes 0x03.
    emit lists[2]->activated(0);
    EXPECT_EQ(stored(9, 0), std::vector<int>{0x03});
    // The hex field replaces the whole word, route and mode alike.
    hexes[0]->SetValue(0x12);
    EXPECT_EQ(stored(9, 0), std::vector<int>{0x12});
    delays[1]->SetValue(280);
    EXPECT_EQ(stored(25, 10), std::vector<int>{280});
    presets[0]->setCurrentIndex(1);
    // Index 1 is slot 2. The pick goes to sid 10, while the shown preset came in through sid 11.
    emit presets[0]->activated(1);
    EXPECT_EQ(stored(5, 10), std::vector<int>{2});
    bitmaps[0]->SetPixel(3, 4, true);
    // Compared as unsigned, since the word is stored in a signed int.
    EXPECT_EQ(static_cast<uint32_t>(stored(8, 10)[0]), 0x4D302010u);
    UserTypes(*texts[0], QStringLiteral("Amp-8"));
    // The lost-focus handler is called directly, so the typed text is taken over without moving
    // the real focus.
    texts[0]->WhenLostFocus();
    const auto* name = hub.FindObjectList(device)->FindObjectT<char>(model::Obj(1, 0).Key());
    EXPECT_EQ(model::BytesToString(name->data), "Amp-8");
}

TEST(ImageCacheTest, LoadsOnceFromTheImageFolderOnly)
{
    QTemporaryDir folder;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.filePath("cached.png")));
    guiobj::SetImageFolder(folder.path().toStdString());
    // FindCachedImage only looks among the images already loaded, so the file on disk is not found
    // before GetCachedImage has read it.
    EXPECT_EQ(guiobj::FindCachedImage("cached.png"), nullptr);
    const QImage* first = guiobj::GetCachedImage("cached.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 4);
    // The same pointer again shows that the second call reused the loaded image.
    EXPECT_EQ(guiobj::GetCachedImage("cached.png"), first);
    EXPECT_EQ(guiobj::FindCachedImage("cached.png"), first);
    // Null for a missing file, and the miss is not remembered: once the file exists, the same name
    // loads.
    EXPECT_EQ(guiobj::GetCachedImage("missing.png"), nullptr);
    ASSERT_TRUE(image.save(folder.filePath("missing.png")));
    const QImage* late = guiobj::GetCachedImage("missing.png"); // a miss is looked for again
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(guiobj::GetCachedImage("missing.png"), late);
    // A name that leads out of the image folder gives null.
    EXPECT_EQ(guiobj::GetCachedImage("../cached.png"), nullptr);
    EXPECT_EQ(guiobj::StrToColor("ltblue", Qt::black), QColor(0, 0, 255));
    // A colour name that is not known yields the fallback passed in.
    EXPECT_EQ(guiobj::StrToColor("nothing", Qt::black), QColor(Qt::black));
}

} // namespace
} // namespace guitest
