#pragma once

// The tile of a device group ("GroupCtrl"): the group's page of controls (its GROUPGUI page,
// scaled with the sheet, the pictures of its image sliders too), the group's name in a
// caption, and the group's summary values (mute, gain, delay, EQ bands) that it packs for the
// device handlers' group tables. A value 1 of the group's object 62003/4 puts the canvas into
// grouping mode for this group; 62003/5 selects the tile. Every tile is registered by its group
// id (GroupTileRegistry).
// Threading: parameter values reach the tile on the publishing thread; the tile hands what it
// must show to the GUI thread. Everything else runs on the GUI thread.

#include "designer/CaptionedCtrl.h"
#include "model/CDispatchObject.h"
#include "rack/GroupDescription.h"

#include <QRect>

#include <array>
#include <memory>
#include <vector>

namespace device {
class GroupTableEntry;
class NewBar_Group;
} // namespace device
namespace guiobj {
class CFactory;
}
namespace model {
class CDispatchBase;
}

namespace designer {

class DGroup : public CaptionedCtrl,
               public model::CDispatchObject0,
               public model::CDispatchObject<int>,
               public model::CDispatchObject<char>,
               public model::CDispatchObject<float> {
public:
    // A new tile of a group.
    DGroup(model::CDispatchBase* hub, int channels, const rack::GroupDescription& group, int groupId);
    // A tile restored from a system file's stored "GroupCtrl" element.
    DGroup(model::CDispatchBase* hub, int channels, const rack::GroupDescription& group, pugi::xml_node stored,
           int groupId);
    // A bare tile (clones start from it).
    explicit DGroup(model::CDispatchBase* hub);
    ~DGroup() override;

    const rack::GroupDescription& Description() const { return group_; }
    int Channels() const { return channels_; }
    guiobj::CFactory* Page() const { return page_.get(); }

    // The summary words of the group's values and up to maxBands band word pairs.
    std::array<int, 2> GetGroupValues(std::vector<int>* bands, int maxBands) const;
    // A device's group table entry into the group's objects and the tile.
    int ApplyDeviceGroupEntry(const device::GroupTableEntry& entry);
    // 0 to 7 bands (WholeRangeOf(Prop::Biquads)); -1 for any other count, which changes nothing.
    int SetEqBandCount(int count);
    int GetEqBandCount() const { return rack::GroupMode::BandCount(group_.mode); }
    void SetGroupValue(int id, int sid, int value);
    void SetGroupValues(int id, int sid, const std::vector<int>& values);
    void SetGroupText(int id, int sid, const std::string& text);
    std::string ToGroupXML() const;
    // A pasted clone bound to the new group the main window made for it: its key, name, id and
    // host word.
    void BindTo(const device::NewBar_Group& record);

    // The element.
    void Initialize() override;
    void Attach() override;
    void SetDevice(int key) override;
    std::string GetTypeText() const override { return std::string(rack::kGroupType); }
    void SetZoom(float zoom) override;
    std::unique_ptr<DCtrl> Clone() const override;
    void SetMode(int mode) override;
    rack::WholeRange WholeRangeOf(int id) const override;
    void SetLocked(bool on) override;
    std::string GetXML() const override { return {}; }
    int LoadClassXML(pugi::xml_node child) override;
    std::vector<int> GetGUIParameter() const override;
    void SetGUIParameter(const std::vector<int>& words) override;

    // The properties.
    std::string GetName() const override { return group_.name; }
    void SetName(const std::string& name) override;
    void SetShowName(bool on) override;
    void ClearGroup(bool ask) override;
    void Signal() override;
    std::string GetTypeName() const override { return group_.typeName; }
    int GetTypeId() const override { return group_.typeId; }

protected:
    void OnDispatch(int device, model::ObjectO* object, int flags) override;
    void Updated() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void registerProperties(bool withBands);
    void buildPage();
    void placePage(float scale);
    void scaleSliderPictures();
    void subscribe();
    int readInt(int id, int sid, int fallback) const;

    model::CDispatchBase* hub_;
    int channels_ = 1;
    rack::GroupDescription group_;
    std::unique_ptr<guiobj::CFactory> page_;
    // Where the page's objects stand at its scale 1, in the page's pixels.
    std::vector<QRect> pageRects_;
    float pageZoom_ = 1.0f;
};

} // namespace designer
