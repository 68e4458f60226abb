// The tiles of groups: a new group with a fresh unique id and the program's group page, its
// gain slider drawn at the sheet's scale, the mode and focus objects that drive the sheet, the
// summary words packed from the group's values and a device's group entry applied to them, the
// EQ band count, the rename, and a pasted copy that stands for a new group of its own.

#include "FakeMainWindow.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/GroupTileRegistry.h"
#include "device/GroupTableEntry.h"
#include "guiobj/CFactory.h"
#include "rack/UniqueIdGenerator.h"
#include "widgets/CSliderCtrl.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using designer::DGroup;

class GroupTileTest : public designer_test::DesignerWithMainTest {
protected:
    DGroup* NewGroup(double x = 1.0, double y = 1.0)
    {
        DGroup* tile = designer->AddDefaultGroupCtrl(x, y, -1);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. A
        // failed creation therefore still returns null, and a caller that needs the tile has to
        // check it.
        EXPECT_NE(tile, nullptr);
        return tile;
    }

    void Publish(int key, int id, int sid, int value)
    {
        // The object number and sub-id are both narrowed to 16 unsigned bits; 62003 fits there but
        // would not fit a signed 16-bit type.
        main.hub.PublishValue<int>(key, model::Obj(uint16_t(id), uint16_t(sid)), {value}, 0, nullptr);
        // Runs the pending events, so that whatever the published value queued has happened before
        // the caller checks.
        QApplication::processEvents();
    }
};

TEST_F(GroupTileTest, ANewGroupHasAFreshIdItsPageAndNoBands)
{
    DGroup* first = NewGroup();
    DGroup* second = NewGroup(2.0, 1.0);
    ASSERT_TRUE(first && second);
    const int id = first->GetDevice();
    // The count has to be checked before the name is looked up below: operator[] would insert an
    // empty name for a missing id and hide that no group was made.
    EXPECT_EQ(main.groupNames.count(id), 1u) << "the main window made the group";
    EXPECT_EQ(first->GetName(), main.groupNames[id]);
    EXPECT_EQ(first->Description().typeName, "Group1CH");
    EXPECT_EQ(first->Description().typeId, 1103);
    EXPECT_NEAR(first->Rect().Width(), 0.4f, 1e-5f);
    EXPECT_NEAR(first->Rect().Height(), 0.6f, 1e-5f);
    EXPECT_TRUE(rack::IsDUID(first->Description().uid));
    EXPECT_NE(first->Description().uid, second->Description().uid);
    // The registry answers with an index, so zero or more means found.
    EXPECT_EQ(designer::GroupTileRegistry::Instance().FindByDUID(first->Description().uid) >= 0, true);

    // The page of the program folder, bound to the group.
    ASSERT_NE(first->Page(), nullptr);
    EXPECT_GE(first->Page()->GetObjectCount(), 3);
    // Sub-id 6 of object 62003 holds the number of EQ bands, which is none for a new group.
    EXPECT_EQ(main.Int(id, 62003, 6), 0);
}

// The tile draws the pictures of its page's image slider at the sheet's scale (200 pixels of the
// page to the metre), so the gain slider keeps to its place on the tile and its knob stays on
// the tile over the whole range, however the sheet is zoomed.
TEST_F(GroupTileTest, TheGainSliderIsDrawnAtTheSheetsScaleWithItsKnobOnTheTile)
{
    DGroup* tile = NewGroup();
    ASSERT_NE(tile->Page(), nullptr);
    std::vector<CSliderCtrl*> sliders;
    ASSERT_TRUE(tile->Page()->CollectObjects(sliders));
    CSliderCtrl& gain = *sliders.front();
    // Plain pictures of known size, so that the drawn size can be worked out exactly: a groove of
    // 72 x 20 and a knob of 10 x 18 that fits within its height.
    QImage groove(72, 20, QImage::Format_ARGB32);
    groove.fill(Qt::lightGray);
    QImage knob(10, 18, QImage::Format_ARGB32);
    knob.fill(Qt::darkGray);
    ASSERT_EQ(gain.SetBackImages(groove), 0);
    ASSERT_EQ(gain.SetKnobImages(knob), 0);
    gain.MinMax(-120, 20);

    // Applies a zoom, lets the layout settle, and returns the scale expected from the zoom the
    // canvas reports. The factor 0.005 is 1/200: 400 pixels a metre give 2.0, and 50 give 0.25.
    // Reading the zoom back is what lets the wheel steps be checked, since their result is not
    // stated here.
    const auto zoomBy = [this](const std::function<void()>& zoom) {
        zoom();
        QApplication::processEvents();
        return designer->Canvas().Zoom() * 0.005;
    };
    // SetZoom sets an absolute zoom while WheelZoom steps from the current one, so the order
    // matters: both wheel steps start from the zoom of 1.0 before them.
    const std::function<void()> zooms[] = {
        [this] { designer->SetZoom(4.0f); }, [this] { designer->SetZoom(1.0f); },
        [this] { designer->WheelZoom(-1); }, [this] { designer->WheelZoom(-1); },
        [this] { designer->SetZoom(8.0f); }, [this] { designer->SetZoom(0.5f); },
    };
    for (const auto& zoom : zooms) {
        const double scale = zoomBy(zoom);
        const std::string at = std::to_string(designer->Canvas().Zoom()) + " px/m";
        EXPECT_NEAR(gain.PictureScale(), scale, 1e-6) << at;
        // Each side is rounded on its own: at scale 2.0 the slider is 144 x 40, at 0.25 it is 18 x
        // 5.
        EXPECT_EQ(gain.size(), QSize(int(std::lround(72 * scale)), int(std::lround(20 * scale)))) << at;
        // Both ends of the range set by MinMax, and the first step above the bottom.
        for (const int value : {-120, -119, 20}) {
            gain.SetData(value);
            ASSERT_TRUE(gain.KnobRect());
            // KnobRect is in the slider's coordinates; mapTo moves its corner into the tile's, so
            // the knob can be tested against both widgets.
            const QRect onTile(gain.mapTo(tile, gain.KnobRect()->topLeft()), gain.KnobRect()->size());
            EXPECT_TRUE(gain.rect().contains(*gain.KnobRect())) << at << ", " << value;
            EXPECT_TRUE(tile->rect().contains(onTile)) << at << ", " << value;
        }
    }
}

TEST_F(GroupTileTest, ModeAndFocusObjectsDriveTheSheet)
{
    DGroup* tile = NewGroup();
    DGroup* other = NewGroup(2.0, 1.0);
    const int id = tile->GetDevice();

    // Sub-id 4 of 62003 is the mode object: publishing 1 for a group puts the sheet into mode 1
    // with that group's tile as the mode element.
    Publish(id, 62003, 4, 1);
    EXPECT_EQ(designer->Canvas().GetMode(), 1);
    EXPECT_EQ(designer->Canvas().GetModeElement(), tile);
    EXPECT_EQ(main.Int(id, 62003, 4), 1);
    EXPECT_EQ(main.Int(other->GetDevice(), 62003, 4), 0) << "only the mode element reports grouping";

    Publish(id, 62003, 4, 0);
    EXPECT_EQ(designer->Canvas().GetMode(), 0);

    // The other tile is selected first, so finding only this tile selected afterwards shows that
    // the focus object, sub-id 5, replaced the selection rather than added to it.
    designer->Canvas().Select({other});
    Publish(id, 62003, 5, 1);
    EXPECT_EQ(designer->Canvas().Selection(), (std::vector<designer::DCtrl*>{tile}));
}

TEST_F(GroupTileTest, ValuesPackIntoTheSummaryWordsAndADeviceEntryUnpacksThem)
{
    DGroup* tile = NewGroup();
    const int id = tile->GetDevice();
    struct Case {
        int mute, gain, delay;
        std::array<int, 2> words;
    };
    // The first word holds mute in bit 0 and the delay from bit 10 up; the second holds the gain
    // as 12-bit two's complement, so -600 is stored as 4096 - 600 = 3496. Gain is held to
    // -1200..200 and delay to 2000000 at most. A delay of -1 also comes out as 2000000, not as 0.
    // The largest delay shifted by 10 is 2,048,000,000, which still fits a signed 32-bit int.
    const Case cases[] = {
        {0, 0, 0, {0, 0}},
        {1, -600, 48000, {1 | (48000 << 10), -600 & 0xFFF}},
        {1, -5000, 9000000, {1 | (2000000 << 10), -1200 & 0xFFF}}, // gain and delay held in range
        {0, 900, -1, {2000000 << 10, 200}},
    };
    for (const Case& c : cases) {
        Publish(id, 62003, 11, c.mute);
        Publish(id, 62003, 10, c.gain);
        Publish(id, 62003, 12, c.delay);
        EXPECT_EQ(tile->GetGroupValues(nullptr, 0), c.words) << c.gain << " " << c.delay;
    }

    // A device's entry: one channel, everything linked, two bands, its values and its place.
    device::GroupTableEntry entry;
    // The channel count sits in the low bits and the band count from bit 8 up.
    entry.SetWord(device::GroupTableEntry::kFlagsWord, 1 | (2 << 8));
    entry.SetWord(device::GroupTableEntry::kValueWord0, device::GroupTableEntry::MakeValueWord0(true, 960));
    entry.SetWord(device::GroupTableEntry::kValueWord1, device::GroupTableEntry::MakeValueWord1(-300));
    entry.SetWord(device::GroupTableEntry::kLayoutWord, 100 | (200 << 16));
    entry.SetWord(device::GroupTableEntry::kLayoutWord + 1, 1);
    device::GroupBand band;
    band.type = 3;
    band.frequency = 2500;
    band.gain = -60;
    band.q = 1400;
    // Both bands carry the same numbers; the read back below takes the frequency from the first
    // and q from the second.
    entry.SetBand(0, band);
    entry.SetBand(1, band);
    ASSERT_EQ(tile->ApplyDeviceGroupEntry(entry), 0);
    EXPECT_EQ(main.Int(id, 62003, 11), 1);
    EXPECT_EQ(main.Int(id, 62003, 10), -300);
    EXPECT_EQ(main.Int(id, 62003, 12), 960);
    EXPECT_EQ(main.Int(id, 62003, 6), 2);
    EXPECT_EQ(main.Int(id, 62010, 11), 2500);
    EXPECT_EQ(main.Int(id, 62010, 16), 60 * -1);
    EXPECT_EQ(tile->GetEqBandCount(), 2);
    // The entry also changes the tile's link settings: they are read from the mode bits, not from
    // the group's values.
    EXPECT_EQ(rack::GroupMode::Summary(tile->Description().mode), "Count=1 Mute=1 Gain=1 Delay=1 EQ=1");
    EXPECT_TRUE(tile->IsLocked());
    std::vector<int> bands;
    // Packs the values again to close the round trip: both words must equal those of the entry
    // applied. Asking for up to 7 bands yields only the two present, at two ints a band, hence
    // four.
    const std::array<int, 2> words = tile->GetGroupValues(&bands, 7);
    EXPECT_EQ(words[0], entry.GetWord(device::GroupTableEntry::kValueWord0));
    EXPECT_EQ(words[1], entry.GetWord(device::GroupTableEntry::kValueWord1));
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(device::GroupTableEntry::BandOf(bands[0], bands[1]).frequency, 2500);
    EXPECT_EQ(device::GroupTableEntry::BandOf(bands[2], bands[3]).q, 1400);
}

TEST_F(GroupTileTest, TheBandCountStaysWithinSeven)
{
    DGroup* tile = NewGroup();
    const int id = tile->GetDevice();
    // Eight is refused with -1 and leaves the count at 0; the count is read before any valid one
    // is set, so a partial change would show.
    EXPECT_EQ(tile->SetEqBandCount(8), -1);
    EXPECT_EQ(tile->GetEqBandCount(), 0);
    EXPECT_EQ(tile->SetEqBandCount(5), 0);
    EXPECT_EQ(main.Int(id, 62003, 6), 5);
    // Setting bands also switches on both EQ mode bits, and the designer's group template ends up
    // with the same mode as the tile.
    EXPECT_EQ(tile->Description().mode & (rack::GroupMode::EqLinked | rack::GroupMode::EqShown),
              rack::GroupMode::EqLinked | rack::GroupMode::EqShown);
    EXPECT_EQ(designer->GroupTemplate().mode, tile->Description().mode);
    EXPECT_EQ(tile->SetEqBandCount(0), 0);
    // The mask 0x780 covers bits 7 to 10 of the mode, which must all be clear once no band is
    // left.
    EXPECT_EQ(tile->Description().mode & 0x780, 0);
}

TEST_F(GroupTileTest, ARenameReachesTheGroupAndTheRegistry)
{
    DGroup* tile = NewGroup();
    // Drops whatever making the group recorded, so that the single command expected below can only
    // come from the rename.
    main.commands.clear();
    tile->SetName("Main");
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(main.commands[0].command, designer::GroupCommand::Rename);
    EXPECT_EQ(main.commands[0].id, tile->GetDevice());
    EXPECT_EQ(main.commands[0].text, "Main");
    const auto& registry = designer::GroupTileRegistry::Instance();
    EXPECT_EQ(registry.GetInfo(tile).name, "Main");
}

TEST_F(GroupTileTest, APastedCopyIsANewGroupOfItsOwn)
{
    DGroup* tile = NewGroup();
    tile->SetName("Main");
    tile->SetEqBandCount(3);
    designer->Canvas().Select({tile});
    // Argument 1 copies the selection and 2 pastes it, so the tile has to be selected before and
    // the calls have to come in this order.
    designer->CopyPasteCtrls(1);
    designer->CopyPasteCtrls(2);
    ASSERT_EQ(designer->Tiles().size(), 2u);
    auto* copy = dynamic_cast<DGroup*>(designer->Tiles().back().data());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetDevice(), tile->GetDevice());
    EXPECT_EQ(main.groupNames.count(copy->GetDevice()), 1u);
    // The copy's name is the original's with an asterisk added, so the two groups can be told
    // apart.
    EXPECT_EQ(copy->GetName(), "Main*");
    EXPECT_NE(copy->Description().uid, tile->Description().uid);
    EXPECT_TRUE(rack::IsDUID(copy->Description().uid));
    EXPECT_EQ(copy->Description().mode, tile->Description().mode) << "the link settings are copied";
    // The copy lands exactly on top of the original, not shifted.
    EXPECT_EQ(copy->Rect(), tile->Rect());
    ASSERT_NE(copy->Page(), nullptr);
    EXPECT_EQ(designer::GroupTileRegistry::Instance().FindByDUID(copy->Description().uid) >= 0, true);
}

// The host word the id generator writes after a group's id travels with it: onto the tile and
// in the record the main window makes the group from, for every way a new group comes about.
TEST_F(GroupTileTest, NewGroupsCarryTheHostWordOfTheirId)
{
    std::uint32_t hostWord = 0x33445566;
    // Captures hostWord by reference, so assigning it later changes the word that the next
    // generated ids carry.
    designer->GenerateGroupId = [&hostWord](const char* prefix) {
        rack::GeneratedId id = rack::NewGroupId(prefix);
        // Writes the word into bytes 16 to 19, lowest byte first: 0x33445566 becomes 66 55 44 33.
        for (int b = 0; b < 4; ++b)
            id.bytes[static_cast<size_t>(16 + b)] = static_cast<std::uint8_t>(hostWord >> (8 * b));
        return id;
    };
    std::vector<int> told;
    // Keeps the hook already installed; the wrapper notes the value and then calls it, because
    // without that call the main window would make no group.
    const auto makeGroup = designer->hooks.WhenAddItem;
    designer->hooks.WhenAddItem = [&](device::NewBar_Group& entry) {
        told.push_back(entry.Value);
        makeGroup(entry);
    };

    device::NewBar_Group stored;
    // This group already exists in the main window, so placing a tile for it must not ask for
    // another: nothing is told, yet the tile still gets a fresh id with its host word.
    stored.devid = main.AddGroup("from a file");
    stored.UserName = "from a file";
    const struct {
        const char* how;
        std::function<DGroup*()> make;
        bool told;
    } cases[] = {
        {"one channel", [&] { return designer->AddGroup1Ctrl(1, 1, -1); }, true},
        {"four channels", [&] { return designer->AddGroup4Ctrl(2, 1, -1); }, true},
        {"default", [&] { return designer->AddDefaultGroupCtrl(3, 1, -1); }, true},
        {"a group handler's without an id",
         [&] {
             designer->AddGroupCtrl(stored, {});
             return dynamic_cast<DGroup*>(designer->Tiles().back().data());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Tiles pile up on the sheet from case to case, but the record is emptied so that each
        // case sees only its own request.
        told.clear();
        DGroup* tile = c.make();
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(rack::IsDUID(tile->Description().uid));
        EXPECT_EQ(tile->Description().hostWord, 0x33445566);
        EXPECT_EQ(told, c.told ? std::vector<int>{0x33445566} : std::vector<int>{});
    }

    // A pasted copy stands for a group of its own: its own id and the host word drawn with it.
    hostWord = 0x0A0B0C0D;
    told.clear();
    // The front tile comes from the first case and carries 0x33445566, so finding the new word on
    // the copy shows that it was generated and not copied along with the description.
    designer->Canvas().Select({designer->Tiles().front().data()});
    designer->CopyPasteCtrls(1);
    designer->CopyPasteCtrls(2);
    auto* copy = dynamic_cast<DGroup*>(designer->Tiles().back().data());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Description().hostWord, 0x0A0B0C0D);
    EXPECT_EQ(told, std::vector<int>{0x0A0B0C0D});
}

} // namespace
