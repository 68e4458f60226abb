// The rack designer in the main window: it is the "NewGroupManager" pane, and the texts, racks
// and bitmaps laid out in it travel with the system file through an export, a restart and an
// import, to the byte.

#include "MainWindowFixture.h"
#include "ModalAnswers.h"
#include "app/DesignerHost.h"
#include "designer/BildCtrl.h"
#include "designer/DCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "device/NewBar_Group.h"
#include "shell/DeviceSystem.h"
#include "sysfile/SystemFileStore.h"

#include <gtest/gtest.h>

#include <algorithm>


namespace {

// Where two texts part, with a little of both around it; empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (at.first == a.end() && at.second == b.end())
        return {};
    const size_t offset = static_cast<size_t>(at.first - a.begin());
    const size_t from = offset > 200 ? offset - 200 : 0;
    return "at " + std::to_string(offset) + ":\n" + a.substr(from, 400) + "\n---\n" + b.substr(from, 400);
}

class DesignerSystemTest : public MainWindowTest {
protected:
    std::string ReadFile(const std::string& path)
    {
        std::string text, error;
        EXPECT_TRUE(sysfile::ReadSystemFile(path, {identity_.FileKey, false}, text, error)) << error;
        return text;
    }
};

TEST_F(DesignerSystemTest, TheLayoutComesBackAfterExportRestartAndImport)
{
    prompter_ = app::Prompter(false);
    const std::string first = userDir_.path().toStdString() + "/stage.dsy";
    const std::string second = userDir_.path().toStdString() + "/stage-again.dsy";
    auto window = open();
    window->resize(1200, 900);
    auto* pane = window->findChild<QDockWidget*>("NewGroupManager");
    ASSERT_NE(pane, nullptr);
    designer::Sonvard3Test1& designer = window->Designer().Designer();
    EXPECT_EQ(pane->widget(), &designer);

    device::NewBar_Group entry;
    entry.Type = 110;
    entry.DevName = "NV-P12";
    entry.UserName = "stage left";
    window->Devices().AddDeviceByMenu(entry);
    designer.AddRackCtrl(1.0, 1.0, 6);
    designer.Tiles().back()->SetName("Rack <A> & B");
    designer.AddTextCtrl(2.0, 1.0);
    designer.Tiles().back()->SetName("Monitor world");
    QImage logo(64, 32, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    auto* bitmap = new designer::BildCtrl(logo);
    bitmap->SetHorz(5.0f, 0.0f);
    bitmap->SetVert(3.0f, 0.0f);
    designer.AddElement(bitmap);
    bitmap->SetName("Logo");
    const rack::MetreRect bitmapRect = bitmap->Rect();
    const std::string layout = designer.GetXML();

    ModalAnswers save;
    save.File(first);
    window->ExportImportSystem(true);
    ASSERT_TRUE(save.AllAnswered());
    window->EarlyClose();
    window.reset();

    window = open();
    ModalAnswers load;
    load.Box(QMessageBox::No).File(first);
    window->ExportImportSystem(false);
    EXPECT_TRUE(load.AllAnswered());
    designer::Sonvard3Test1& restored = window->Designer().Designer();
    ASSERT_EQ(restored.Tiles().size(), 3u);
    EXPECT_EQ(restored.Tiles()[0]->GetName(), "Rack <A> & B");
    EXPECT_EQ(restored.Tiles()[2]->Rect(), bitmapRect);
    EXPECT_EQ(restored.GetXML(), layout);
    EXPECT_EQ(window->Devices().GetCount(), 1);

    ModalAnswers saveAgain;
    saveAgain.File(second);
    window->ExportImportSystem(true);
    ASSERT_TRUE(saveAgain.AllAnswered());
    // The layout part, to the byte (the devices' own parts are their handlers' business).
    const auto layoutPart = [](const std::string& text) { return text.substr(std::min(text.find("<GUI-Objects"), text.size())); };
    EXPECT_EQ(FirstDifference(layoutPart(ReadFile(second)), layoutPart(ReadFile(first))), "");
    EXPECT_NE(layoutPart(ReadFile(first)).find("<Name>Rack &lt;A&gt; &amp; B</Name>"), std::string::npos);
    window->EarlyClose();
}

} // namespace
