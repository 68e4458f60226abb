// The rack layout of a system file in the main window with a simulated device: the texts,
// racks and bitmaps of a file another program wrote (or someone crafted) with device keys stand
// for no device through an import, a clear and a save; a file of far more elements than a
// stage holds loads its first ones, its devices and a short report; and the largest layout the
// sheet takes is written and read back whole.

#include "DesignerSimFixture.h"
#include "SpeakerNoticeWatch.h"
#include "base/XmlReading.h"
#include "designer/BildCtrl.h"
#include "designer/DCtrl.h"
#include "designer/DeviceTile.h"
#include "designer/Sonvard3Test1.h"
#include "rack/ElementXml.h"
#include "sysfile/SystemFileStore.h"
#include "sysfile/SystemLoadReport.h"

#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kProcessorType = 110;
constexpr const char* kProcessor = "NV-P12";

class DesignerFileWindowTest : public DesignerSimTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OpenWithPeers({{"127.0.44.1", kProcessorType, kProcessor}});
        window_->resize(1200, 900);
    }

    std::string Path(const char* name) const { return userDir_.path().toStdString() + "/" + name; }

    // The toolbar's "Import from System": a tile for every device that has none.
    void ImportFromSystem() const
    {
        for (QAction* action : Designer().Tools().actions())
            if (action->text() == "Import from System")
                action->trigger();
    }

    // "Clear System" and "Import System" as the user answers them (the current system is left
    // without storing it, the group parameters are kept): nobody changed a speaker setting, so no
    // "Speaker Changed" notice shows.
    void ClearSystem()
    {
        const SpeakerNoticeWatch notices(*window_);
        window_->ClearSystemCB();
        EXPECT_EQ(notices.Shown(), SpeakerNoticeWatch::Notices{});
    }
    void Import(const std::string& path)
    {
        const SpeakerNoticeWatch notices(*window_);
        ImportSystem(path);
        EXPECT_EQ(notices.Shown(), SpeakerNoticeWatch::Notices{});
    }

    std::string ReadFile(const std::string& path) const
    {
        std::string text, error;
        EXPECT_TRUE(sysfile::ReadSystemFile(path, {identity_.FileKey, false}, text, error)) << error;
        return text;
    }
    void WriteFile(const std::string& path, const std::string& text) const
    {
        std::string error;
        EXPECT_TRUE(sysfile::WriteSystemFile(path, text, {identity_.FileKey, false}, error)) << error;
    }

    // The elements of the sheet by type text, and their device keys.
    std::multimap<std::string, int> Elements() const
    {
        std::multimap<std::string, int> elements;
        for (const auto& element : Designer().Tiles())
            if (element)
                elements.emplace(element->GetTypeText(), element->GetDevice());
        return elements;
    }
};

// The elements of the layout part of a system file, each as its tag and its device key.
std::vector<std::pair<std::string, std::string>> StoredElements(const std::string& text)
{
    pugi::xml_document layout;
    EXPECT_TRUE(base::LoadXml(layout, text.substr(std::min(text.find("<GUI-Objects"), text.size()))));
    std::vector<std::pair<std::string, std::string>> elements;
    for (pugi::xml_node element : layout.child("GUI-Objects").children())
        elements.emplace_back(element.name(), element.child_value("devid"));
    return elements;
}

// The device key of the first element of a kind in a system file's layout becomes key.
void GiveKey(std::string& text, const std::string& tag, const std::string& key)
{
    const size_t element = text.find("<" + tag, text.find("<GUI-Objects"));
    ASSERT_NE(element, std::string::npos) << tag;
    const std::string none = "<devid>-1</devid>";
    const size_t devid = text.find(none, element);
    ASSERT_NE(devid, std::string::npos) << tag;
    text.replace(devid, none.size(), "<devid>" + key + "</devid>");
}

TEST_F(DesignerFileWindowTest, ElementsWithDeviceKeysStandForNoDeviceThroughImportClearAndSave)
{
    const int real = devids_.at(0);
    designer::Sonvard3Test1& designer = Designer();
    ImportFromSystem();
    ASSERT_NE(dynamic_cast<designer::DeviceTile*>(designer.Tiles().at(0).data()), nullptr);
    designer.AddRackCtrl(1.0, 1.0, 6);
    designer.AddTextCtrl(2.0, 1.0);
    designer.AddBitmapCtrl(5.0, 1.0);
    const std::string saved = Path("stage.dsy");
    ExportSystem(saved);

    // The file as another program might write it: the text carries the key the real device has
    // in this window, the rack and the bitmap keys of no device at all.
    std::string text = ReadFile(saved);
    GiveKey(text, "TextCtrl", std::to_string(real));
    GiveKey(text, "RackCtrl", "4242");
    GiveKey(text, "BitmapCtrl", "77");
    const std::string foreign = Path("foreign.dsy");
    WriteFile(foreign, text);

    ClearSystem();
    ASSERT_TRUE(Elements().empty());
    Import(foreign);
    const std::multimap<std::string, int> expected{
        {"T_Controller", window_->Devices().GetDeviceIds().back()}, {"RackCtrl", -1}, {"TextCtrl", -1}, {"BitmapCtrl", -1}};
    EXPECT_EQ(Elements(), expected) << "each element once, the planned device of the file with its tile";
    // The real device stands in no rack: "Import from System" gives it a tile of its own.
    EXPECT_FALSE(window_->Designer().IsPlacedInRack(real));
    ImportFromSystem();
    EXPECT_NE(TileOf<designer::DeviceTile>(real), nullptr);

    // A clear takes every element out, a second import brings each back once and a save writes
    // each once.
    ClearSystem();
    EXPECT_TRUE(Elements().empty());
    Import(foreign);
    ImportFromSystem();
    const std::string again = Path("again.dsy");
    ExportSystem(again);
    const std::vector<std::pair<std::string, std::string>> stored{
        {"RackCtrl", "-1"}, {"TextCtrl", "-1"}, {"BitmapCtrl", "-1"}};
    EXPECT_EQ(StoredElements(ReadFile(again)), stored);
}

// A file of far more texts, racks and unknown elements than any stage needs loads its devices
// and the first elements, and says in a few lines what it left out.
TEST_F(DesignerFileWindowTest, AHostileLayoutLoadsItsFirstElementsAndTellsInAFewLines)
{
    PlanDevice(*window_, kProcessorType, kProcessor, "stage left");
    std::string text = window_->SaveSystemFile();
    const size_t layout = text.find("<GUI-Objects");
    ASSERT_NE(layout, std::string::npos);
    std::string elements = "<GUI-Objects>";
    for (int i = 0; i < rack::kMaxLayoutElements + 500; ++i)
        elements += i % 2 ? "<RackCtrl UnitCount=\"20\"><PosV x=\"1\" y=\"1\"/></RackCtrl>"
                          : "<TextCtrl><Name>t</Name><PosV x=\"2\" y=\"1\"/></TextCtrl>";
    for (int i = 0; i < 50000; ++i)
        elements += "<SlotCtrl/>";
    text = text.substr(0, layout) + elements + "</GUI-Objects>";

    window_->ClearSystem();
    const sysfile::SystemLoadReport report = window_->LoadSystemText(text);
    EXPECT_EQ(report.devicesAdded, 1);
    std::vector<std::string> planned;
    window_->Devices().ForEachHandler([&](device::CDeviceHandler& handler) {
        if (!handler.IsPhysical())
            planned.push_back(handler.GetUserName());
    });
    EXPECT_EQ(planned, std::vector<std::string>{"stage left"});
    const std::multimap<std::string, int> loaded = Elements();
    EXPECT_EQ(loaded.count("TextCtrl") + loaded.count("RackCtrl"), size_t(rack::kMaxLayoutElements));
    EXPECT_EQ(loaded.count("T_Controller"), 1u);

    const std::string message = report.Message();
    EXPECT_LE(std::count(message.begin(), message.end(), '\n'), 26) << message;
    EXPECT_NE(message.find("the first 1000 were loaded, 500 were left out"), std::string::npos) << message;
    // The sheet paints and clears at once.
    window_->repaint();
    QApplication::processEvents();
    ClearSystem();
    EXPECT_TRUE(Elements().empty());
}

// The most elements the sheet takes, every text at its bound and each of its characters written
// as six bytes, with pictures beside a device: exported, imported into the emptied system and
// read back to the byte, the file within what the program reads. (The same with the pictures'
// whole budget is measured by bench_system_window: it takes minutes of a CI run.)
TEST_F(DesignerFileWindowTest, TheLargestLayoutIsWrittenAndReadBackWhole)
{
    designer::Sonvard3Test1& designer = Designer();
    ImportFromSystem();
    const std::string longest(rack::kMaxElementTextBytes, '\'');
    QImage picture(600, 600, QImage::Format_RGB32);
    std::mt19937 random(5);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, random() | 0xFF000000u);
    const int pictures = 10;
    {
        const designer::Sonvard3Test1::RefreshPause pause(designer);
        for (int i = 0; i < rack::kMaxLayoutElements; ++i) {
            const double x = 0.5 + (i % 40) * 0.5, y = 0.5 + (i / 40) * 0.5;
            if (i < pictures) {
                auto* bitmap = new designer::BildCtrl(picture);
                designer.AddElement(bitmap);
                bitmap->SetPos(static_cast<float>(x), static_cast<float>(y));
            } else if (i % 20) {
                designer.AddTextCtrl(x, y);
            } else {
                designer.AddRackCtrl(x, y, 20); // a few: racks and texts write alike
            }
            designer.Tiles().back()->SetName(longest + "x");
        }
    }
    ASSERT_EQ(designer.LayoutRoom(), 0);
    EXPECT_EQ(designer.Tiles().back()->GetName(), longest) << "a name is kept within its bound";
    const std::string layout = designer.GetXML();
    EXPECT_GT(layout.size(), std::size_t(rack::kMaxLayoutElements) * 6 * rack::kMaxElementTextBytes);

    const std::string file = Path("largest.dsy");
    ExportSystem(file);
    const auto written = std::filesystem::file_size(file);
    EXPECT_GT(written, layout.size());
    EXPECT_LE(layout.size(), rack::MaxLayoutXmlBytes());
    EXPECT_LE(written, sysfile::kMaxSystemFileBytes);
    ClearSystem();
    ASSERT_TRUE(designer.Tiles().empty());
    Import(file);
    EXPECT_EQ(designer.LayoutRoom(), 0);
    EXPECT_EQ(designer.GetXML(), layout) << "read back to the byte";
    EXPECT_EQ(designer.PictureRoom(), rack::kMaxLayoutPictureBytes - pictures * designer::KeptForm(picture).size());
}

} // namespace
