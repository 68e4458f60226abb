// Files stored while the NV-P24S had the unknown device type (99), read now that the product table
// gives it one of its family's types: a system file loads the planned device as an NV-P24S with
// its pages, stores it under the product's type again and merges it into the NV-P24S found on the
// network; a preset library of the old type goes into a found NV-P24S from its tile menu.

#include "ModalAnswers.h"
#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "app/ReceiveConfigC.h"
#include "model/DescriptionFiles.h"
#include "sysfile/SystemFileStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The type the product table gives the NV-P24S, and the type it had.
constexpr int kTableNvP24s = 104;
const std::string kOldType = "99";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class StoredProductTypeWindowTest : public SimWindowTest {
protected:
    int DeviceNamed(const std::string& name)
    {
        int found = -1;
        window_->Devices().ForEachHandler([&](device::CDeviceHandler& handler) {
            if (handler.GetUserName() == name)
                found = handler.GetDeviceKey();
        });
        return found;
    }
};

TEST_F(StoredProductTypeWindowTest, ASystemFileOfTheOldTypeLoadsAsTheProductAndMergesIntoTheFoundOne)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithDevices({{"127.0.42.10", kTableNvP24s}}));
    AddPlanned(kTableNvP24s, "NV-P24S", "Stage Left");
    const std::string path = userDir_.path().toStdString() + "/festival.dsy";
    ExportSystem(path);
    // The file as the program wrote it while the product had the unknown type.
    const sysfile::SystemFileKeys keys{identity_.FileKey, false};
    std::string text;
    std::string error;
    ASSERT_TRUE(sysfile::ReadSystemFile(path, keys, text, error)) << error;
    ASSERT_NE(text.find("type=\"104\" DeviceTypeName=\"NV-P24S\""), std::string::npos);
    ReplaceAll(text, "type=\"104\"", "type=\"" + kOldType + "\"");
    ReplaceAll(text, "<type>104</type>", "<type>" + kOldType + "</type>");
    ASSERT_TRUE(sysfile::WriteSystemFile(path, text, keys, error)) << error;

    ImportSystem(path);
    const int planned = DeviceNamed("Stage Left");
    ASSERT_NE(planned, -1);
    device::DeviceInfo info;
    ASSERT_EQ(window_->Devices().GetDeviceInfo(planned, info), 0);
    EXPECT_EQ(info.Type, kTableNvP24s);
    EXPECT_EQ(info.DevName, "NV-P24S");
    EXPECT_NE(window_->GetDeviceViews().DevicePage(planned), nullptr) << "the NV-P24S device page";
    const std::string again = window_->SaveSystemFile();
    EXPECT_NE(again.find("type=\"104\" DeviceTypeName=\"NV-P24S\""), std::string::npos);
    EXPECT_EQ(again.find("<type>" + kOldType + "</type>"), std::string::npos) << "stored under the product's type";

    NameSimDevice(0, "Stage Left");
    const int real = AddFound(0, "NV-P24S", 5400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Devices().FindDeviceHandler(real)->GetUserName() == "Stage Left"; },
                                5000));
    app::ReceiveConfigC* merge = window_->MergeWindow();
    merge->SetPause(0);
    QSignalSpy finished(merge, &app::ReceiveConfigC::MergeFinished);
    window_->SendConfigCB();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(merge->LastResult().Text(), "MERGE RESULT: merged=1 not merged=0");
    EXPECT_EQ(merge->LastResult().pairs, (std::vector<std::pair<int, int>>{{planned, real}}));
}

TEST_F(StoredProductTypeWindowTest, APresetLibraryOfTheOldTypeGoesIntoAFoundDevice)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithDevices({{"127.0.42.11", kTableNvP24s}}));
    const int devid = AddFound(0, "NV-P24S", 5410);
    // The shipped library (title "Factory", version 1) as it was stored under the old type.
    std::string library;
    ASSERT_TRUE(model::ReadFileBytes(SONVARD_BINARY_DIR "/data/products/NV-P24S/NV-P24S.dlb", library));
    ReplaceAll(library, "<type>104</type>", "<type>" + kOldType + "</type>");
    const std::string path = userDir_.path().toStdString() + "/old presets.dlb";
    std::ofstream(path, std::ios::binary) << library;

    ModalAnswers answers;
    answers.File(path);
    ChooseOnTile(devid, "Preset Library", "Import from File to DSP");
    EXPECT_TRUE(QTest::qWaitFor([&] { return SimText(0, 9, 9) == "Factory01" && Online(devid); }, 60000))
        << "the device holds the library \"" << SimText(0, 9, 9) << "\"";
    EXPECT_TRUE(answers.AllAnswered());
    EXPECT_EQ(prompter_.Shown(), QStringList{}) << prompter_.Shown().join(" / ").toStdString();
}

} // namespace
