// The tiles of devices on the designer's sheet: made by product kind and size, placed from the
// words their devices keep and writing those words back, named without writing to the device
// until the user renames them, signalling in orange, and in grouping mode one option per
// channel that asks the main window to add or remove the channel.

#include "FakeMainWindow.h"
#include "designer/AmpCtrl.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/ChannelOption.h"
#include "designer/DeviceTile.h"
#include "rack/TileLayout.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using designer::DeviceTile;
using designer_test::FakeMainWindow;

class DeviceTileTest : public designer_test::DesignerWithMainTest {
protected:
    // A device of the product and its tile placed by the words.
    DeviceTile* Placed(const std::string& product, const std::string& name, const std::vector<int>& words = {})
    {
        const int key = main.AddDevice(product, name);
        designer->PlaceDeviceCtrl(main.devices[key], words);
        return TileOf<DeviceTile>(key);
    }

    void Publish(int key, int id, int sid, int value)
    {
        main.hub.PublishValue<int>(key, model::Obj(uint16_t(id), uint16_t(sid)), {value}, 0, nullptr);
        QApplication::processEvents();
    }
};

TEST_F(DeviceTileTest, ProductsGiveTheTileItsKindAndSize)
{
    struct Case {
        int product;
        std::string_view kind;
        float width, height;
    };
    const Case cases[] = {{0, "T_Amp", 0.4826f, 2 * 0.04445f},
                          {1, "T_Controller", 0.4826f, 0.04445f},
                          {2, "T_Selfpowered", 0.3f, 0.6f}};
    for (const Case& c : cases) {
        designer->AddNewDeviceControlCB(QPoint(100, 100), c.product);
        ASSERT_EQ(main.devices.size(), static_cast<size_t>(c.product + 1));
        const int key = main.devices.rbegin()->first;
        auto* tile = TileOf<DeviceTile>(key);
        ASSERT_NE(tile, nullptr) << c.kind;
        EXPECT_EQ(tile->GetTypeText(), c.kind);
        EXPECT_NEAR(tile->Rect().left, 1.0f, 1e-4f);
        EXPECT_NEAR(tile->Rect().Width(), c.width, 1e-4f) << c.kind;
        EXPECT_NEAR(tile->Rect().Height(), c.height, 1e-4f) << c.kind;
        EXPECT_EQ(tile->GetName(), main.devices[key].UserName);
    }

    testsupport::LogCapture log(base::LogDebug);
    designer->AddNewDeviceControlCB(QPoint(100, 100), 3);
    EXPECT_TRUE(log.Contains("Sonvard3Test1::AddNewDeviceControlCB: ERR idx=3"));
    EXPECT_EQ(main.devices.size(), 3u);

    // A device whose product the table does not know gets no tile.
    EXPECT_EQ(Placed("NV-X99", "unknown"), nullptr);
}

TEST_F(DeviceTileTest, ItsPlaceComesFromTheDeviceWordsAndGoesBackToTheByte)
{
    struct Case {
        std::vector<int> words;
        float left, top;
        bool locked;
    };
    const Case cases[] = {
        {{250 | (500 << 16), rack::kWordLocked | rack::kWordCaptionShown, 0, 0}, 0.25f, 0.5f, true},
        {{1234 | (65000 << 16), rack::kWordCaptionShown, 0, 0}, 1.234f, 65.0f, false},
        {{250 | (500 << 16), 1, 0}, 0.0f, 0.0f, true},           // three words: at the origin
        {{250 | (500 << 16), 0, 0, 0, 0}, 0.0f, 0.0f, false},    // five words: at the origin
    };
    for (const Case& c : cases) {
        DeviceTile* tile = Placed("NV-P12", "stage", c.words);
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(tile->Rect().left, c.left, 1e-4f);
        EXPECT_NEAR(tile->Rect().top, c.top, 1e-4f);
        EXPECT_EQ(tile->IsLocked(), c.locked);
        if (c.words.size() == 4) {
            EXPECT_EQ(designer->GetGUIParameter(tile->GetDevice()), c.words);
        }
    }

    // Moving a tile hands its new words to the main window.
    std::vector<std::pair<int, std::vector<int>>> told;
    designer->WhenTileWordsChanged = [&](int key, const std::vector<int>& words) { told.emplace_back(key, words); };
    DeviceTile* tile = Placed("NV-A404", "amp");
    tile->SetPos(1.5f, 2.0f);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().first, tile->GetDevice());
    EXPECT_EQ(told.back().second, (std::vector<int>{1500 | (2000 << 16), rack::kWordCaptionShown, 0, 0}));
}

// Devices stacked in a rack show their names beside the rack, each level with its device and no
// higher: at every zoom the names cover neither each other nor a device. A device standing on its
// own keeps its name above it. A picture of the sheet at each zoom goes to the build tree. The
// rack moved away, the devices left stacked keep their names off each other: the top one's above
// it, the others' beside them.
TEST_F(DeviceTileTest, NamesOfDevicesInARackOverlapNothingAtEveryZoom)
{
    designer->AddRackCtrl(0.5, 0.5, 6);
    // Into the rack's opening from its top: a two-unit amplifier, then two one-unit processors.
    const int left = 525;
    std::vector<DeviceTile*> racked{Placed("NV-A404", "Amp Stage Left", {left | (530 << 16), rack::kWordCaptionShown, 0, 0}),
                                    Placed("NV-P12", "DSP Front Fill", {left | (619 << 16), rack::kWordCaptionShown, 0, 0}),
                                    Placed("NV-P12", "DSP Delay Line", {left | (664 << 16), rack::kWordCaptionShown, 0, 0})};
    DeviceTile* alone = Placed("NV-A404", "Sidefill", {2000 | (1500 << 16), rack::kWordCaptionShown, 0, 0});
    ASSERT_TRUE(std::all_of(racked.begin(), racked.end(), [](DeviceTile* tile) { return tile != nullptr; }) && alone);
    designer::DParentCtrl& canvas = designer->Canvas();
    // Where a name is drawn: its text, cut at its label's edges.
    const auto nameOf = [&canvas](DeviceTile* tile) {
        const designer::BeschriftungCtrl* label = tile->CaptionLabel();
        const QRect drawn = label->TextRect() & label->rect();
        return QRect(label->mapTo(&canvas, drawn.topLeft()), drawn.size());
    };
    const auto expectApart = [&] {
        for (size_t i = 0; i < racked.size(); ++i) {
            const QRect name = nameOf(racked[i]);
            for (size_t j = i + 1; j < racked.size(); ++j)
                EXPECT_FALSE(name.intersects(nameOf(racked[j]))) << racked[i]->GetName() << " over " << racked[j]->GetName();
            for (DeviceTile* tile : racked)
                EXPECT_FALSE(name.intersects(tile->geometry())) << racked[i]->GetName() << " over " << tile->GetName();
        }
    };
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/designer");
    for (const float zoom : {1.0f, 2.0f, 4.0f, 8.0f}) {
        SCOPED_TRACE(zoom);
        designer->SetZoom(zoom);
        QApplication::processEvents();
        expectApart();
        const QRect above = alone->CaptionLabel()->geometry();
        EXPECT_EQ(above.bottom() + 1, alone->geometry().top()) << "the name of a device on its own stays above it";
        EXPECT_TRUE(canvas.grab(QRect(racked[0]->geometry().topLeft() - QPoint(20, 40), QSize(1200, 700)))
                        .save(QString(SONVARD_BINARY_DIR "/test-output/designer/rack-names-zoom-%1.png").arg(zoom)));
    }

    designer::DCtrl* rackElement = designer->Tiles().front().data();
    ASSERT_EQ(rackElement->GetTypeText(), "RackCtrl");
    rackElement->SetPos(4.0f, 0.5f);
    expectApart();
    EXPECT_EQ(racked[0]->CaptionLabel()->geometry().bottom() + 1, racked[0]->geometry().top());
    for (size_t i = 1; i < racked.size(); ++i)
        EXPECT_NEAR(racked[i]->CaptionLabel()->geometry().left(),
                    racked[i]->geometry().right() + 1 + 0.02f * designer->Canvas().Zoom(), 1.0f)
            << racked[i]->GetName() << " beside its device";
}

TEST_F(DeviceTileTest, ARenameIsWrittenToTheDeviceButBindingWritesNothing)
{
    DeviceTile* amp = Placed("NV-A404", "stage left");
    ASSERT_NE(amp, nullptr);
    const int key = amp->GetDevice();
    EXPECT_EQ(amp->GetName(), "stage left");
    EXPECT_EQ(main.Text(key, 9, 8), "") << "binding the tile wrote the name";

    amp->SetName("FOH rack");
    EXPECT_EQ(main.Text(key, 9, 8), "FOH rack");
    EXPECT_EQ(main.Text(key, 60001, 15), "FOH rack");

    // A loudspeaker follows the name its device reports, without writing it back; an amplifier
    // keeps its own.
    DeviceTile* box = Placed("NV-J12", "column");
    const int boxKey = box->GetDevice();
    for (const int target : {key, boxKey}) {
        main.hub.PublishValue<char>(target, model::Obj(9, 8), model::StringToFixedBytes("renamed", 16), 0, nullptr);
        main.hub.PublishValue<char>(target, model::Obj(60001, 15), model::StringToFixedBytes("", 16), 0, nullptr);
    }
    QApplication::processEvents();
    EXPECT_EQ(box->GetName(), "renamed");
    EXPECT_EQ(main.Text(boxKey, 60001, 15), "");
    EXPECT_EQ(amp->GetName(), "FOH rack");
    // A device that reports no name leaves the tile's.
    main.hub.PublishValue<char>(boxKey, model::Obj(9, 8), model::StringToFixedBytes("", 16), 0, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(box->GetName(), "renamed");

    // A tile without a device writes nowhere.
    auto* loose = designer->AddAmpCtrl(3.0, 3.0, QImage(), 1);
    loose->SetName("spare");
    EXPECT_EQ(loose->GetName(), "spare");
}

TEST_F(DeviceTileTest, ASignallingDeviceShowsAnOrangeSilhouette)
{
    DeviceTile* tile = Placed("NV-A404", "amp", {1000 | (1000 << 16), 0, 0, 0});
    ASSERT_NE(tile, nullptr);
    const int key = tile->GetDevice();
    const QPoint inside(tile->width() / 2, tile->height() / 2);
    const QColor body = tile->grab().toImage().pixelColor(inside);

    Publish(key, 60000, 255, 1);
    EXPECT_TRUE(tile->IsSignalling());
    EXPECT_EQ(tile->grab().toImage().pixelColor(inside), QColor(255, 135, 0));

    Publish(key, 60000, 255, 0);
    EXPECT_FALSE(tile->IsSignalling());
    EXPECT_EQ(tile->grab().toImage().pixelColor(inside), body);

    // "Signal" asks the device to signal.
    tile->Signal();
    EXPECT_EQ(main.Int(key, 7, 10), 1);
}

TEST_F(DeviceTileTest, GroupingModeShowsAnOptionPerChannel)
{
    DeviceTile* tile = Placed("NV-A404", "amp", {500 | (500 << 16), 0, 0, 0});
    ASSERT_NE(tile, nullptr);
    const int key = tile->GetDevice();
    std::vector<device::_GROUPSTATE> states(10, device::GroupSlotFree);
    states[1] = device::GroupOnChannel;
    states[2] = device::GroupSlotsFull;
    main.channelStates[key] = states;

    designer->Canvas().SetMode(1, tile);
    QApplication::processEvents();
    const auto& options = tile->Options();
    ASSERT_EQ(options.size(), 10u);
    for (size_t i = 0; i < options.size(); ++i) {
        EXPECT_TRUE(options[i]->isVisible()) << i;
        EXPECT_EQ(options[i]->isChecked(), i == 1) << i;
        EXPECT_EQ(options[i]->isEnabled(), i != 2) << i;
    }
    // Eight looks, then they repeat; every option shows its number (black on the grey face and
    // rim), even as small as a tile draws it.
    const auto checkedLook = [&](size_t i) { return dynamic_cast<designer::ChannelOption&>(*options[i]).CheckedLook(); };
    EXPECT_EQ(checkedLook(8), checkedLook(0));
    EXPECT_EQ(checkedLook(9), checkedLook(1));
    EXPECT_NE(checkedLook(0), checkedLook(1));
    designer->SetZoom(3.0f);
    for (size_t i : {size_t(0), size_t(9)}) {
        const QImage shown = options[i]->grab().toImage();
        ASSERT_LE(shown.height(), 16);
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ink += qGray(shown.pixel(x, y)) < 60;
        EXPECT_GT(ink, 0) << "the number " << i + 1;
    }

    // The template groups per channel (count 1): an option adds or removes its own channel.
    rack::GroupDescription perChannel = designer->GroupTemplate();
    perChannel.mode = (perChannel.mode & ~rack::GroupMode::CountMask) | 1;
    designer->SetGroupTemplate(perChannel);
    main.commands.clear();
    options[3]->click();
    options[1]->click();
    ASSERT_GE(main.commands.size(), 2u);
    EXPECT_EQ(main.commands[0].command, designer::GroupCommand::AddDevice);
    EXPECT_EQ(main.commands[0].id, key);
    EXPECT_EQ(main.commands[0].argument, 3);
    EXPECT_EQ(main.commands[1].command, designer::GroupCommand::RemoveDevice);
    EXPECT_EQ(main.commands[1].argument, 1);

    designer->Canvas().SetMode(0, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(options[0]->isVisible());
}

TEST_F(DeviceTileTest, ADaisyChainIsFollowedOnceAndLinedUpBelowItsHead)
{
    // A chain that leads back to itself through a device without a product.
    const int head = main.AddDevice("NV-K8", "head");
    const int unknown = main.AddDevice("NV-X99", "no product");
    const int tail = main.AddDevice("NV-P12", "tail");
    for (const int key : {head, unknown, tail})
        main.chains[key] = {head, unknown, tail};
    main.products().push_back(main.products()[0]);
    main.products().back().TypeName = "NV-K8";

    designer->AddDeviceCtrl(QPoint(100, 100), main.devices[head], designer::DropKind::DeviceTree);
    auto* first = TileOf<DeviceTile>(head);
    auto* second = TileOf<DeviceTile>(tail);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(TileOf(unknown), nullptr);
    EXPECT_EQ(designer->Tiles().size(), 2u);
    EXPECT_FLOAT_EQ(second->Rect().left, first->Rect().left);
    EXPECT_FLOAT_EQ(second->Rect().top, first->Rect().bottom);
}

} // namespace
