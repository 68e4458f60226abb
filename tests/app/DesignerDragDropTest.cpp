// Drops on the rack designer in the main window: a device from the device tree becomes its tile
// once, a group from the group tabs becomes a tile of that group, pictures and picture files
// become bitmaps; "Import from System" gives every device and group a tile; and the main
// window's answers to the designer's questions.

#include "MainWindowFixture.h"
#include "../designer/DesignerTestSupport.h"
#include "designer/BildCtrl.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DeviceTile.h"
#include "designer/DropClip.h"
#include "designer/Sonvard3Test1.h"
#include "device/DeviceConstants.h"
#include "rack/UniqueIdGenerator.h"
#include "shell/GroupSystem.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Opens a fresh main window for each test and hands drags straight to its designer sheet, without
// mouse events.
class DesignerDragDropTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The fixture's own set-up runs before open, and the window gets a fixed size before pixel
        // positions on the sheet are used.
        MainWindowTest::SetUp();
        window_ = open();
        window_->resize(1200, 900);
    }
    void TearDown() override
    {
        // EarlyClose needs the live window, so it comes before the pointer is reset; the window is
        // then gone before the fixture's members are destroyed.
        window_->EarlyClose();
        window_.reset();
    }

    // The reference points into window_, so it holds between SetUp and TearDown.
    designer::Sonvard3Test1& Designer() const { return window_->Designer().Designer(); }

    // A drag over the sheet at p, or its drop; whether the sheet takes it.
    bool Offer(const QMimeData& data, QPoint at, bool drop)
    {
        // Hovering and dropping take the same path through DragAndDrop and differ by the flag in
        // the clip; the sheet leaves its answer in the clip, which is read after the call.
        designer::DropClip clip(&data, drop);
        Designer().DragAndDrop(at, clip);
        return clip.IsAccepted();
    }

    // The id travels as decimal text under the given format: 424242 becomes the six characters
    // "424242".
    static std::unique_ptr<QMimeData> Carrying(const char* format, int id)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(format, QByteArray::number(id));
        return data;
    }

    // Adds a planned device and returns its id. The product has to be in the catalog, because the
    // result of Find is used without a check.
    int Planned(const char* product, const char* name)
    {
        device::NewBar_Group entry;
        entry.Type = window_->Catalog().Products().Find(product)->Type;
        entry.DevName = product;
        entry.UserName = name;
        window_->Devices().AddDeviceByMenu(entry);
        // The id is read from the entry after the call, since AddDeviceByMenu fills it in there.
        return entry.devid;
    }

    std::unique_ptr<app::Sonvard3> window_;
};

TEST_F(DesignerDragDropTest, ADeviceFromTheTreeBecomesItsTileOnce)
{
    // The drop carries no more than the id, so the name and tile type checked below have to come
    // from the main window's device data.
    const int devid = Planned("NV-K8", "amp left");
    ASSERT_NE(devid, -1);
    EXPECT_FALSE(window_->Designer().IsPlacedInRack(devid));
    const auto data = Carrying(designer::kDragPhysDeviceFormat, devid);

    EXPECT_TRUE(Offer(*data, {200, 100}, false));
    EXPECT_FALSE(Designer().HasCtrl(devid)) << "hovering places nothing";
    EXPECT_TRUE(Offer(*data, {200, 100}, true));
    // FindCtrl gives a position in Tiles, not an id, and a negative value when there is no tile;
    // the assertion guards the indexing that follows.
    const int index = Designer().FindCtrl(devid);
    ASSERT_GE(index, 0);
    const designer::DCtrl& tile = *Designer().Tiles()[static_cast<size_t>(index)];
    EXPECT_EQ(tile.GetTypeText(), "T_Amp");
    EXPECT_EQ(tile.GetName(), "amp left");
    // The drop point becomes the tile's top left corner. Tiles are placed in metres, so the pixel
    // position is converted first, and 1e-4 allows a tenth of a millimetre.
    const QPointF at = Designer().Canvas().PixelToMetres({200, 100});
    EXPECT_NEAR(tile.Rect().left, at.x(), 1e-4);
    EXPECT_NEAR(tile.Rect().top, at.y(), 1e-4);
    EXPECT_TRUE(window_->Designer().IsPlacedInRack(devid));

    // A device with a tile, and one the main window does not know, are refused.
    EXPECT_FALSE(Offer(*data, {400, 300}, true));
    // The temporary drag data lives until the end of the whole expression, long enough for Offer
    // to read it.
    EXPECT_FALSE(Offer(*Carrying(designer::kDragPhysDeviceFormat, 424242), {400, 300}, true));
    EXPECT_EQ(Designer().Tiles().size(), 1u);

    // The system file now holds the device.
    EXPECT_NE(window_->SaveSystemFile().find("DeviceName=\"amp left\""), std::string::npos);
}

TEST_F(DesignerDragDropTest, AGroupFromTheTabsBecomesATileOfThatGroup)
{
    device::GroupInfo group;
    group.Type = device::kGroupType1Ch;
    group.TypeName = "Group1CH";
    group.UserName = "fills";
    // The group gets its own unique id here so that the tile's description can be matched with it
    // after the drop.
    group.duid = rack::NewGroupId("G1CH").Duid();
    // Zero means the group was added; its groupid is filled in by this call and is what the drag
    // carries.
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);
    // Counted after the group was added, so an unchanged count at the end shows that the drop used
    // the existing group.
    const int groups = window_->Groups().GetCount();
    const auto data = Carrying(designer::kDragGroupFormat, group.groupid);
    EXPECT_EQ(app::GetDragSourceIndex(data.get()), group.groupid);

    EXPECT_TRUE(Offer(*data, {300, 200}, true));
    const int index = Designer().FindCtrl(group.groupid);
    ASSERT_GE(index, 0);
    auto* tile = dynamic_cast<designer::DGroup*>(Designer().Tiles()[static_cast<size_t>(index)].data());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetName(), "fills");
    EXPECT_EQ(tile->Description().uid, group.duid);
    EXPECT_NE(tile->Page(), nullptr) << "the program's group page";
    EXPECT_EQ(window_->Groups().GetCount(), groups) << "no other group was made";
    // The group has its tile by now, so a second drop is refused even at a free position.
    EXPECT_FALSE(Offer(*data, {500, 200}, true));
}

TEST_F(DesignerDragDropTest, PicturesAndPictureFilesBecomeBitmaps)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    QMimeData image;
    image.setImageData(logo);
    EXPECT_TRUE(Offer(image, {100, 100}, true));
    // A dropped picture is taken in after the drop has returned, so the tiles are counted once
    // this wait is over.
    ASSERT_TRUE(designer_test::WaitUntilTakenIn(Designer().Canvas()));
    ASSERT_EQ(Designer().Tiles().size(), 1u);
    EXPECT_EQ(Designer().Tiles()[0]->GetTypeText(), "BitmapCtrl");

    const QString folder = userDir_.path();
    QImage red(30, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(folder + "/first.png"));
    QImage blue(50, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(folder + "/second.png"));
    QFile text(folder + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing writes the buffered text to disk before the drop has the file read.
    text.close();

    // Of several files the first is taken.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(folder + "/first.png"), QUrl::fromLocalFile(folder + "/second.png"),
                   QUrl::fromLocalFile(folder + "/notes.txt")});
    EXPECT_TRUE(Offer(files, {300, 100}, true));
    ASSERT_TRUE(designer_test::WaitUntilTakenIn(Designer().Canvas()));
    ASSERT_EQ(Designer().Tiles().size(), 2u);
    auto* bitmap = dynamic_cast<designer::BildCtrl*>(Designer().Tiles()[1].data());
    ASSERT_NE(bitmap, nullptr);
    // The first picture is 30 pixels wide, giving 30 mm or 0.030 m; the second, at 50 by 10, would
    // give 0.050 by 0.010, so the size tells which file was taken.
    EXPECT_NEAR(bitmap->Rect().Width(), 0.030f, 1e-5f) << "one pixel of the first picture per millimetre";
    EXPECT_NEAR(bitmap->Rect().Height(), 0.030f, 1e-5f);

    // A file that is no picture: the drop is taken, and the file refused with a message once read.
    QMimeData notPicture;
    notPicture.setUrls({QUrl::fromLocalFile(folder + "/notes.txt")});
    EXPECT_TRUE(Offer(notPicture, {500, 100}, true));
    ASSERT_TRUE(designer_test::WaitUntilTakenIn(Designer().Canvas()));
    EXPECT_EQ(Designer().Tiles().size(), 2u);
    // The whole list is compared, so this also shows that the earlier drops in this test gave no
    // message.
    EXPECT_EQ(prompter_.Shown(), QStringList{"notes.txt is no picture the rack layout can show."});
}

TEST_F(DesignerDragDropTest, ImportFromSystemGivesEveryDeviceAndGroupATile)
{
    std::vector<int> devids;
    // NV-K8 is planned twice on purpose: two devices of one product each need a tile, found by
    // device id.
    for (const char* product : {"NV-K8", "NV-P12", "NV-J12", "NV-K8"})
        devids.push_back(Planned(product, ""));
    device::GroupInfo group;
    group.Type = device::kGroupType1Ch;
    group.TypeName = "Group1CH";
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);
    // Runs the import through the designer's hook, the way the designer asks the main window for
    // it.
    Designer().hooks.WhenPopulate();
    for (int devid : devids)
        EXPECT_TRUE(Designer().HasCtrl(devid)) << devid;
    EXPECT_TRUE(Designer().HasCtrl(group.groupid));
    // Laid out, not piled up: no two tiles share their top-left corner.
    std::set<std::pair<float, float>> corners;
    // Empty entries and slave tiles are left out, so that one corner is counted for each device or
    // group placed.
    for (const auto& tile : Designer().Tiles())
        if (tile && !tile->IsSlave())
            corners.insert({tile->Rect().left, tile->Rect().top});
    // Four devices and one group have to give five different corners; two tiles at the same spot
    // would collapse into one entry of the set.
    EXPECT_EQ(corners.size(), devids.size() + 1);
    // A second import adds nothing.
    const size_t tiles = Designer().Tiles().size();
    Designer().hooks.WhenPopulate();
    EXPECT_EQ(Designer().Tiles().size(), tiles);
}

TEST_F(DesignerDragDropTest, TheMainWindowAnswersTheDesignersQuestions)
{
    const int devid = Planned("NV-P12", "processor");
    designer::DesignerHooks& hooks = Designer().hooks;
    struct Case {
        int command;
        int value;
        int result;
    };
    // Each row is a command, its value and the expected result: 0 for an answered question, -1 for
    // a device id the window does not know, and Unknown for 9, a command it does not handle.
    const Case cases[] = {
        {designer::Query::DeviceInfo, devid, 0},
        {designer::Query::DeviceInfo, 424242, -1},
        {designer::Query::StatusFlags, devid, 0},
        {designer::Query::DaisyChain, devid, 0},
        {designer::Query::Products, 0, 0},
        {9, 0, designer::Query::Unknown},
    };
    for (const Case& c : cases) {
        // The receiving objects are made anew for each case, so an answer cannot be left over from
        // the case before.
        device::DeviceInfo info;
        std::vector<shell::CustomDeviceData> products;
        std::vector<QImage> pictures;
        std::vector<int> keys;
        int flags = 0;
        designer::QueryData data;
        data.info = &info;
        data.products = &products;
        data.pictures = &pictures;
        data.keys = &keys;
        data.flags = &flags;
        // Starts at a value that is neither 0 nor -1, so a hook that leaves the result untouched
        // fails the cases expecting those.
        int result = -2;
        hooks.WhenQuery(c.command, c.value, data, &result);
        EXPECT_EQ(result, c.result) << c.command << " " << c.value;
        if (c.command == designer::Query::DeviceInfo && c.result == 0) {
            EXPECT_EQ(info.UserName, "processor");
        }
        if (c.command == designer::Query::StatusFlags) {
            EXPECT_NE(flags & device::StatusVirtual, 0) << "a planned device";
        }
        if (c.command == designer::Query::Products) {
            EXPECT_FALSE(products.empty());
            // Pictures and products are parallel lists, with one picture for each product.
            EXPECT_EQ(pictures.size(), products.size());
        }
    }
    // Without a place for the result nothing happens.
    designer::QueryData none;
    // Nothing is compared here: the test passes when the call returns with a null result pointer.
    hooks.WhenQuery(designer::Query::EditDevice, devid, none, nullptr);
}

} // namespace
