// The rack designer in the main window: it is the "NewGroupManager" pane, and the texts, racks
// and bitmaps laid out in it travel with the system file through an export, a restart and an
// import, to the byte.

#include "MainWindowFixture.h"
#include "ModalAnswers.h"
#include "app/DesignerHost.h"
#include "designer/BildCtrl.h"
#include "designer/DCtrl.h"
#include "designer/DGroup.h"
#include "designer/Sonvard3Test1.h"
#include "device/NewBar_Group.h"
#include "shell/DeviceSystem.h"
#include "device/CGroupHandler2.h"
#include "shell/GroupSystem.h"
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

    const int planned = PlanDevice(*window, 110, "NV-P12", "stage left");
    ASSERT_NE(planned, -1);
    ASSERT_EQ(designer.FindCtrl(planned), 0);
    designer.Tiles()[0]->SetPos(3.25f, 0.5f);
    const rack::MetreRect deviceRect = designer.Tiles()[0]->Rect();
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
    // A group tile with its link settings: three EQ bands, mute not linked.
    designer::DGroup* group = designer.AddDefaultGroupCtrl(6.0, 1.0, -1);
    ASSERT_NE(group, nullptr);
    group->SetName("Main");
    group->SetEqBandCount(3);
    group->SetPos(6.5f, 2.0f);
    const device::DUID groupId = group->Description().uid;
    const int groupMode = group->Description().mode;
    const rack::MetreRect groupRect = group->Rect();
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
    ASSERT_EQ(restored.Tiles().size(), 5u);
    const auto ofType = [&](std::string_view type) {
        std::vector<designer::DCtrl*> found;
        for (const auto& element : restored.Tiles())
            if (element && element->GetTypeText() == type)
                found.push_back(element.data());
        return found;
    };
    ASSERT_EQ(ofType("RackCtrl").size(), 1u);
    EXPECT_EQ(ofType("RackCtrl")[0]->GetName(), "Rack <A> & B");
    ASSERT_EQ(ofType("BitmapCtrl").size(), 1u);
    EXPECT_EQ(ofType("BitmapCtrl")[0]->Rect(), bitmapRect);
    EXPECT_EQ(restored.GetXML(), layout);
    ASSERT_EQ(window->Devices().GetCount(), 1);
    // The device tile comes back where it stood, from the place the device keeps.
    ASSERT_EQ(ofType("T_Controller").size(), 1u);
    const designer::DCtrl& tile = *ofType("T_Controller")[0];
    EXPECT_EQ(tile.GetName(), "stage left");
    EXPECT_EQ(tile.Rect(), deviceRect);
    // The group tile comes back with a group of its own, its place and its link settings (a
    // group without members is made anew, with a new id that tile and group share).
    ASSERT_EQ(ofType("GroupCtrl").size(), 1u);
    auto* restoredGroup = dynamic_cast<designer::DGroup*>(ofType("GroupCtrl")[0]);
    const device::CGroupHandler2* handler = window->Groups().FindGroupHandler(restoredGroup->GetDevice());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(restoredGroup->Description().uid, handler->GetInfo().duid);
    EXPECT_NE(restoredGroup->Description().uid, groupId);
    EXPECT_EQ(restoredGroup->GetName(), "Main");
    EXPECT_EQ(restoredGroup->Description().mode, groupMode);
    EXPECT_EQ(restoredGroup->GetEqBandCount(), 3);
    EXPECT_EQ(restoredGroup->Rect(), groupRect);

    ModalAnswers saveAgain;
    saveAgain.File(second);
    window->ExportImportSystem(true);
    ASSERT_TRUE(saveAgain.AllAnswered());
    // The layout part to the byte (the devices' and groups' own parts are their handlers' business).
    const auto layoutPart = [](const std::string& text) { return text.substr(std::min(text.find("<GUI-Objects"), text.size())); };
    EXPECT_EQ(FirstDifference(layoutPart(ReadFile(second)), layoutPart(ReadFile(first))), "");
    EXPECT_NE(layoutPart(ReadFile(first)).find("<Name>Rack &lt;A&gt; &amp; B</Name>"), std::string::npos);
    window->EarlyClose();
}

} // namespace
