// The sample pages of the program folder: they read against the shipped descriptions, write
// back byte for byte, and a page made from them shows values a worker thread publishes.
#include "GuiTestKinds.h"

#include "guiobj/DeviceControlMap.h"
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
#include <thread>

namespace guitest {
namespace {

const std::string kProgramFolder = SONVARD_SOURCE_DIR "/data";
constexpr int kFirstProduct = 4101;

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(model::ReadFileBytes(path, bytes)) << path;
    return bytes;
}

// Keeps a page as written under the build tree, for authors of sample pages.
void SaveWritten(const std::string& name, const std::string& text)
{
    const std::filesystem::path folder = SONVARD_BINARY_DIR "/test-output/guiobj";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << text;
}

class SamplePagesTest : public ::testing::Test {
protected:
    SamplePagesTest()
    {
        // The real kinds, with the stand-ins over the types they share.
        guiobj::RegisterGuiKinds();
        RegisterTestKinds();
        std::string error;
        EXPECT_EQ(model::ReadDescriptionMap(hub.GetTypeLists(), ReadFile(kProgramFolder + "/dspobj.xml"), "",
                                            "dspobj.xml", error),
                  0)
            << error;
    }

    model::CDispatchBase hub;
};

TEST_F(SamplePagesTest, ReadWriteAndReadAgainGiveTheSameFile)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kProgramFolder + "/#GUI")) {
        if (entry.path().extension() != ".xml")
            continue;
        ++files;
        const std::string bytes = ReadFile(entry.path().string());
        guiobj::DeviceControlMap pages(&hub);
        ASSERT_EQ(pages.ParseXML(bytes, 1, 0, ""), 0) << entry.path();
        ASSERT_EQ(pages.GetCount(), 1);
        EXPECT_GT(pages.GetPage(0).GetObjectCount(), 3);
        const std::string written = pages.GetPage(0).WriteXml();
        EXPECT_EQ(written, bytes) << entry.path();
        if (written != bytes)
            SaveWritten(entry.path().filename().string(), written);
        guiobj::DeviceControlMap again(&hub);
        ASSERT_EQ(again.ParseXML(written, 1, 0, ""), 0);
        ASSERT_EQ(again.GetPage(0).GetObjectCount(), pages.GetPage(0).GetObjectCount());
        for (int i = 0; i < pages.GetPage(0).GetObjectCount(); ++i)
            EXPECT_EQ(again.GetPage(0).GetObject(i).init, pages.GetPage(0).GetObject(i).init);
    }
    EXPECT_GE(files, 4); // other sample pages may join
}

TEST_F(SamplePagesTest, ADevicePageShowsValuesPublishedByAWorker)
{
    guiobj::DeviceControlMap pages(&hub);
    pages.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
    for (const char* name : {"nv-a404_dev.xml", "nv-a404_mon.xml"})
        ASSERT_EQ(pages.LoadXML(ReadFile(kProgramFolder + "/#GUI/" + name), 1, 3, ""), 0);
    const int found = pages.FindFactory(kFirstProduct, "DEVGUI", "NV-A404", false);
    ASSERT_GE(found, 0);

    const int device = hub.AddObjectList(
        std::make_unique<model::ObjectList>(*hub.GetTypeLists().FindList(kFirstProduct)));
    guiobj::CFactory page;
    page.CopyObjects(pages.GetPage(found)).SetDevice(device);
    auto* eqGain = FindObjectBelow<TestValueObj<spec_dataobj::gain, int>>(page);
    auto* eqQ = FindObjectBelow<TestValueObj<spec_dataobj::quali, int>>(page);
    ASSERT_TRUE(eqGain && eqQ);

    std::thread([&] { // the first of eight bands
        std::vector<int> gains(8, 0);
        gains[0] = -35;
        hub.PublishValue<int>(device, model::Obj(300, 2), gains, 0, nullptr);
        std::vector<int> qualities(8, 707);
        qualities[0] = 1414;
        hub.PublishValue<int>(device, model::Obj(300, 3), qualities, 0, nullptr);
    }).join();
    QElapsedTimer timer;
    timer.start();
    while ((eqGain->text() != "-3.5" || eqQ->text() != "1.414") && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(eqGain->text().toStdString(), "-3.5");
    EXPECT_EQ(eqQ->text().toStdString(), "1.414");
}

TEST(ImageCacheTest, LoadsOnceFromTheImageFolderOnly)
{
    QTemporaryDir folder;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.filePath("cached.png")));
    guiobj::SetImageFolder(folder.path().toStdString());
    EXPECT_EQ(guiobj::FindCachedImage("cached.png"), nullptr);
    const QImage* first = guiobj::GetCachedImage("cached.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(guiobj::GetCachedImage("cached.png"), first);
    EXPECT_EQ(guiobj::FindCachedImage("cached.png"), first);
    EXPECT_EQ(guiobj::GetCachedImage("missing.png"), nullptr);
    ASSERT_TRUE(image.save(folder.filePath("missing.png")));
    EXPECT_EQ(guiobj::GetCachedImage("missing.png"), nullptr); // a miss is remembered
    EXPECT_EQ(guiobj::GetCachedImage("../cached.png"), nullptr);
    EXPECT_EQ(guiobj::StrToColor("ltblue", Qt::black), QColor(0, 0, 255));
    EXPECT_EQ(guiobj::StrToColor("nothing", Qt::black), QColor(Qt::black));
}

} // namespace
} // namespace guitest
