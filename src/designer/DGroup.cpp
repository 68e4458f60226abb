/*
 * Keeps one group's tile on the designer's sheet: a page of controls copied from a template, the
 * group's description and an entry in the tile registry. Group values are not stored in the tile.
 * They are written to the hub under the tile's device key and read back from the hub's object
 * list, while changes reported by the hub come in through OnDispatch. A device key of -1 means
 * unbound: writes are dropped, reads give their fallback and nothing is subscribed. Changes of
 * name, lock, layout or mode are passed on to the registry, so its entry has to exist from
 * Initialize until the destructor.
 */
#include "designer/DGroup.h"

#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/GroupTileRegistry.h"
#include "device/GroupTableEntry.h"
#include "device/NewBar_Group.h"
#include "guiobj/CFactory.h"
#include "guiobj/LogPos.h"
#include "guiobj/LogPosLayout.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "rack/TileLayout.h"
#include "rack/UniqueIdGenerator.h"
#include "widgets/CSliderCtrl.h"

#include <QPainter>

#include <cmath>

namespace designer {

using model::Obj;

namespace {

constexpr int kGroupObject = 62003;
constexpr int kBandObject = 62010;
constexpr int kSignalSid = 1;
constexpr int kModeSid = 4;
constexpr int kFocusSid = 5;
constexpr int kBandCountSid = 6;
constexpr int kGainSid = 10;
constexpr int kMuteSid = 11;
constexpr int kDelaySid = 12;
// Band i takes four sids from here, for type, frequency, gain and q, so band 2 has 18 to 21. The
// start equals kGainSid without a clash, because bands lie under kBandObject.
constexpr int kBandFirstSid = 10;
constexpr int kNameBytes = 16;
// The group page is laid out at 200 pixels per metre.
constexpr float kPageMetresPerPixel = 0.005f;

uint32_t Key(int id, int sid) { return Obj(uint16_t(id), uint16_t(sid)).Key(); }

// The range test relies on gain, mute and delay having neighbouring sids, 10 to 12. Signal, mode
// and focus are left out, as they are no values of the group to publish.
bool IsGroupValue(const Obj& at)
{
    return (at.id == kGroupObject && (at.sid == kBandCountSid || (at.sid >= kGainSid && at.sid <= kDelaySid))) ||
           at.id == kBandObject;
}

} // namespace

// The caption is set through CaptionedCtrl::SetName, since the tile's own SetName would also send
// a rename command and address a registry entry that Initialize has yet to add.
DGroup::DGroup(model::CDispatchBase* hub, int channels, const rack::GroupDescription& group, int groupId)
    : CaptionedCtrl(groupId), model::CDispatchObject<int>(this), model::CDispatchObject<char>(this),
      model::CDispatchObject<float>(this), hub_(hub), channels_(channels), group_(group)
{
    group_.groupId = groupId;
    registerProperties(true);
    CaptionedCtrl::SetName(group_.name);
    Initialize();
}

// The stored element fills group_ first, then the caller's uid, host word and key replace whatever
// it held. The band count comes from the hub, not from the document, and is 0 when the hub has
// none. DCtrl::SetDevice is called directly because the tile's own version would subscribe before
// Initialize has set the dispatcher; the band count is sent after Initialize for the same reason.
DGroup::DGroup(model::CDispatchBase* hub, int channels, const rack::GroupDescription& group, pugi::xml_node stored,
               int groupId)
    : CaptionedCtrl(groupId), model::CDispatchObject<int>(this), model::CDispatchObject<char>(this),
      model::CDispatchObject<float>(this), hub_(hub), channels_(channels), group_(group)
{
    registerProperties(true);
    LoadXML(stored);
    group_.uid = group.uid;
    group_.hostWord = group.hostWord;
    group_.groupId = groupId;
    DCtrl::SetDevice(groupId);
    const int bands = readInt(kGroupObject, kBandCountSid, 0);
    group_.mode = rack::GroupMode::WithBandCount(group_.mode, bands);
    CaptionedCtrl::SetName(group_.name);
    Initialize();
    SetGroupValues(kGroupObject, kBandCountSid, {bands});
}

// Used by Clone. Initialize is not run here, so the tile has no page, no registry entry and no
// dispatcher yet, and the band count is not among its properties.
DGroup::DGroup(model::CDispatchBase* hub)
    : CaptionedCtrl(-1), model::CDispatchObject<int>(this), model::CDispatchObject<char>(this),
      model::CDispatchObject<float>(this), hub_(hub)
{
    group_.typeName.clear();
    registerProperties(false);
}

// Dispatch is stopped first, while the tile is still whole; then the registry gives up its pointer
// to it.
DGroup::~DGroup()
{
    StopDispatch();
    GroupTileRegistry::Instance().Remove(this);
}

void DGroup::registerProperties(bool withBands)
{
    SetMovable(true);
    SetRubberBandSelectable(true);
    RegisterCommonProperties();
    RegisterProperty(rack::Prop::Width, 7);
    RegisterProperty(rack::Prop::Height, 7);
    if (withBands)
        RegisterProperty(rack::Prop::Biquads, 7);
}

// The page and the registry entry are there before the first subscription, as a dispatch may
// publish the tile. An unbound tile subscribes later, from SetDevice.
void DGroup::Initialize()
{
    buildPage();
    GroupTileRegistry::Instance().Add(this, group_);
    SetDispatcher(hub_);
    if (GetDevice() != -1)
        subscribe();
}

// SetDevice undoes this with the same arguments, so the two must be changed together.
void DGroup::subscribe()
{
    Subscribe(GetDevice(), 0xFFFF, 0xFFFF);
    SubscribeAll();
}

// Runs once. The template is copied so that zooming and binding touch this tile's objects only.
// pageRects_ records each object's place at scale 1 under its index, so objects must not be added,
// removed or reordered afterwards. Without a template page_ stays null, which the callers of the
// page helpers check.
void DGroup::buildPage()
{
    if (page_)
        return;
    const guiobj::CFactory* pageTemplate = nullptr;
    GetGroupPageTemplate(pageTemplate, 0, rack::kDefaultGroup);
    if (!pageTemplate)
        return;
    page_ = std::make_unique<guiobj::CFactory>();
    page_->CopyObjects(*pageTemplate);
    page_->SetDevice(GetDevice());
    pageRects_.clear();
    for (int i = 0; i < page_->GetObjectCount(); ++i) {
        pageRects_.push_back(page_->GetObject(i).GetWidget().geometry());
        page_->GetObject(i).FitTextsToBox();
    }
    pageZoom_ = 1.0f;
    AddChild(page_.get(), {0.0f, 1.0f, 0.0f, 1.0f});
}

// At a zoom of 200 the scale is 1; at 100 it is 0.5. A scale of 0 or less leaves the page as it
// was. pageZoom_ is set before the sliders are scaled because scaleSliderPictures reads it.
void DGroup::SetZoom(float zoom)
{
    DCtrl::SetZoom(zoom);
    const float scale = zoom * kPageMetresPerPixel;
    if (page_ && scale > 0 && scale != pageZoom_) {
        placePage(scale);
        pageZoom_ = scale;
        scaleSliderPictures();
    }
}

// Every object of the page stands at its place of scale 1 times the scale, whatever scale the
// sheet had before, and its texts fit the box it gets.
void DGroup::placePage(float scale)
{
    // Rounding starts from the scale 1 rectangle each time, so errors don't build up over many
    // zooms. Position and size are rounded separately: at 0.5, x 33 becomes 17 and width 15
    // becomes 8.
    const auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    for (int i = 0; i < page_->GetObjectCount(); ++i) {
        const QRect& base = pageRects_[size_t(i)];
        const QRect placed(scaled(base.x()), scaled(base.y()), scaled(base.width()), scaled(base.height()));
        QWidget& widget = page_->GetObject(i).GetWidget();
        guiobj::LogPosLayout::SetLogPos(widget, guiobj::PackLogPos(guiobj::LogAlign::Begin, placed.x(), placed.width()),
                                        guiobj::PackLogPos(guiobj::LogAlign::Begin, placed.y(), placed.height()));
        widget.setGeometry(placed);
        page_->GetObject(i).SetZoom(scale);
    }
}

// An image slider is as large as its pictures, which the page's zoom leaves as they are: drawn at
// the page's scale, the slider keeps to its place on the tile and its knob stays on it.
void DGroup::scaleSliderPictures()
{
    std::vector<CSliderCtrl*> sliders;
    page_->CollectObjects(sliders);
    for (CSliderCtrl* slider : sliders)
        slider->ScalePictures(pageZoom_);
}

// The old key must be unsubscribed before DCtrl::SetDevice replaces it, as GetDevice then gives
// the new one, which subscribe uses. A key of -1 leaves the tile unbound.
void DGroup::SetDevice(int key)
{
    if (GetDevice() != -1) {
        Unsubscribe(GetDevice(), 0xFFFF, 0xFFFF);
        UnsubscribeAll();
    }
    DCtrl::SetDevice(key);
    group_.groupId = key;
    if (page_)
        page_->SetDevice(key);
    if (key != -1)
        subscribe();
}

void DGroup::Attach()
{
    CaptionedCtrl::Attach();
    GroupTileRegistry::Instance().Publish(this);
}

void DGroup::Updated()
{
    CaptionedCtrl::Updated();
    GroupTileRegistry::Instance().Publish(this);
}

// Only the caption gets the "*"; group_.name keeps the plain name. The group id is -1 until BindTo
// gives the copy a group of its own.
std::unique_ptr<DCtrl> DGroup::Clone() const
{
    auto copy = std::make_unique<DGroup>(hub_);
    copy->CopyFrom(*this);
    copy->CopyCaptionFrom(*this);
    copy->channels_ = channels_;
    copy->group_ = group_;
    copy->group_.groupId = -1;
    copy->CaptionedCtrl::SetName(group_.name + "*");
    copy->group_.name = group_.name;
    return copy;
}

// A record with an empty uid gets a new one, its prefix chosen by the channel count. The record
// itself is const, so the new uid and host word are held only in group_. No rename command is
// sent, because the name comes from the record.
void DGroup::BindTo(const device::NewBar_Group& record)
{
    group_.uid = device::DUID(record.Duid[0], record.Duid[1], record.Duid[2], record.Duid[3]);
    group_.hostWord = record.Value;
    if (group_.uid.IsEmpty()) {
        const rack::GeneratedId id = rack::NewGroupId(channels_ == 4 ? "G4CH" : "G1CH");
        group_.uid = id.Duid();
        group_.hostWord = static_cast<int>(id.HostWord());
    }
    group_.name = record.UserName;
    SetDevice(record.devid);
    CaptionedCtrl::SetName(group_.name);
}

// Only mode 1 on a mode element writes 1; any other request writes 0.
void DGroup::SetMode(int mode)
{
    SetGroupValue(kGroupObject, kModeSid, mode == 1 && IsModeElement() ? 1 : 0);
}

void DGroup::SetLocked(bool on)
{
    DCtrl::SetLocked(on);
    GroupTileRegistry::Instance().Publish(this);
}

int DGroup::LoadClassXML(pugi::xml_node child) { return rack::LoadGroupChild(child, group_) ? 0 : -1; }

std::vector<int> DGroup::GetGUIParameter() const { return rack::TileWords(Rect(), IsLocked(), GetShowName()); }

// Only the flags in word 1 are applied, not the tile's rectangle. A list that is not exactly four
// words long counts as no flags, which unlocks the tile and hides its caption.
void DGroup::SetGUIParameter(const std::vector<int>& words)
{
    const int flags = words.size() == 4 ? words[1] : 0;
    SetLocked(flags & rack::kWordLocked);
    SetShowName(flags & rack::kWordCaptionShown);
}

// group_.name is set first because the rename command is built from group_.
void DGroup::SetName(const std::string& name)
{
    group_.name = name;
    GroupTileRegistry::Instance().SetName(this, name);
    GroupCmdRename(GetDevice(), rack::ToGroupInfoGui(group_), name);
    CaptionedCtrl::SetName(name);
}

void DGroup::SetShowName(bool on)
{
    CaptionedCtrl::SetShowName(on);
    GroupTileRegistry::Instance().Publish(this);
}

// A group tile offers no "Clear Group" row; asked, it only asks.
void DGroup::ClearGroup(bool ask)
{
    if (ask)
        AskDesigner(tr("Want to clear Group ") + QString::fromStdString(group_.name) + " ?");
}

void DGroup::Signal()
{
    SetGroupValues(kGroupObject, kSignalSid, {1});
}

// Gives the first stored value, or the fallback when there is no hub, no device, no such object or
// no data.
int DGroup::readInt(int id, int sid, int fallback) const
{
    const auto list = hub_ && GetDevice() != -1 ? hub_->FindObjectList(GetDevice()) : nullptr;
    std::vector<int> values;
    if (!list || !list->ReadValues(Key(id, sid), values) || values.empty())
        return fallback;
    return values.front();
}

// Each band adds two packed words: with 3 bands held and maxBands 2, the list gets 4. The values
// are packed in the order mute, gain, delay, which differs from the order of their sids.
std::array<int, 2> DGroup::GetGroupValues(std::vector<int>* bands, int maxBands) const
{
    const rack::GroupValues values{readInt(kGroupObject, kMuteSid, 0), readInt(kGroupObject, kGainSid, 0),
                                   readInt(kGroupObject, kDelaySid, 0)};
    if (bands) {
        bands->clear();
        const int count = std::min(readInt(kGroupObject, kBandCountSid, 0), maxBands);
        for (int i = 0; i < count; ++i) {
            const int sid = kBandFirstSid + 4 * i;
            const rack::GroupBandValues band{readInt(kBandObject, sid, 0), readInt(kBandObject, sid + 1, 1000),
                                             readInt(kBandObject, sid + 2, 0), readInt(kBandObject, sid + 3, 1000)};
            int first = 0, second = 0;
            rack::PackBand(band, first, second);
            bands->push_back(first);
            bands->push_back(second);
        }
    }
    return rack::PackValues(values);
}

// Takes a device's table entry into the tile: mode and band count first, then values, bands and
// layout flags, and a last publish once all of it is in place.
int DGroup::ApplyDeviceGroupEntry(const device::GroupTableEntry& entry)
{
    const int kind = entry.GetWord(device::GroupTableEntry::kFlagsWord);
    // The mode is taken only when the low byte is 1: 0x0301 is used, 0x0302 keeps the present
    // mode.
    if ((kind & 0xFF) == 1)
        group_.mode = rack::GroupMode::FromEntryKind(group_.mode, kind);
    const int bands = rack::GroupMode::BandCount(group_.mode);
    // A band count above the maximum is not written to the hub, yet the values below are still
    // taken.
    if (bands <= rack::GroupMode::MaxBands) {
        group_.mode = rack::GroupMode::WithBandCount(group_.mode, bands);
        GroupTileRegistry::Instance().SetMode(this, group_.mode);
        SetGroupTemplate(group_);
        SetGroupValue(kGroupObject, kBandCountSid, bands);
    }
    const rack::GroupValues values = rack::UnpackValues(entry.GetWord(device::GroupTableEntry::kValueWord0),
                                                        entry.GetWord(device::GroupTableEntry::kValueWord1));
    SetGroupValue(kGroupObject, kMuteSid, values.mute);
    SetGroupValue(kGroupObject, kGainSid, values.gain);
    SetGroupValue(kGroupObject, kDelaySid, values.delay);
    // Limited by the mode, the tile's maximum and the room in the entry. Bands past this number
    // are not written and keep what the hub holds.
    const int stored = std::min({bands, rack::GroupMode::MaxBands, int(device::GroupTableEntry::kBandCount)});
    for (int i = 0; i < stored; ++i) {
        const rack::GroupBandValues band = rack::UnpackBand(entry.GetWord(device::GroupTableEntry::kBandWord + 2 * i),
                                                            entry.GetWord(device::GroupTableEntry::kBandWord + 2 * i + 1));
        const int sid = kBandFirstSid + 4 * i;
        SetGroupValue(kBandObject, sid, band.type);
        SetGroupValue(kBandObject, sid + 1, band.frequency);
        SetGroupValue(kBandObject, sid + 2, band.gain);
        SetGroupValue(kBandObject, sid + 3, band.q);
    }
    std::vector<int> layout;
    for (int w = 0; w < 4; ++w)
        layout.push_back(entry.GetWord(device::GroupTableEntry::kLayoutWord + w));
    SetGUIParameter(layout);
    GroupTileRegistry::Instance().Publish(this);
    return 0;
}

rack::WholeRange DGroup::WholeRangeOf(int id) const
{
    if (id == rack::Prop::Biquads)
        return {0, rack::GroupMode::MaxBands};
    return DCtrl::WholeRangeOf(id);
}

// A count out of range returns -1 before anything changes. Otherwise the mode, the registry, the
// template and the hub's value are all brought to the same count.
int DGroup::SetEqBandCount(int count)
{
    if (!WholeRangeOf(rack::Prop::Biquads).Holds(count))
        return -1;
    group_.mode = rack::GroupMode::WithBandCount(group_.mode, count);
    GroupTileRegistry::Instance().SetMode(this, group_.mode);
    SetGroupTemplate(group_);
    SetGroupValue(kGroupObject, kBandCountSid, count);
    return 0;
}

void DGroup::SetGroupValue(int id, int sid, int value)
{
    if (GetDevice() != -1)
        model::CDispatchObject<int>::NotifyI32s(GetDevice(), Obj(uint16_t(id), uint16_t(sid)), {value}, 0, true);
}

void DGroup::SetGroupValues(int id, int sid, const std::vector<int>& values)
{
    if (GetDevice() != -1)
        model::CDispatchObject<int>::NotifyI32s(GetDevice(), Obj(uint16_t(id), uint16_t(sid)), values,
                   model::DispatchFlag::Force | model::DispatchFlag::Fit, true);
}

void DGroup::SetGroupText(int id, int sid, const std::string& text)
{
    if (GetDevice() != -1)
        model::CDispatchObject<char>::NotifyChars(GetDevice(), Obj(uint16_t(id), uint16_t(sid)), model::StringToFixedBytes(text, kNameBytes),
                    model::DispatchFlag::Force, true);
}

std::string DGroup::ToGroupXML() const { return rack::GroupCtrlXml(group_, State()); }

// AutoConnection runs the work at once on the tile's own thread and queues it from another one, so
// widgets are touched on the GUI thread only. Qt drops queued calls when the tile is destroyed.
// The value is copied into the call, which therefore doesn't need the object later; empty data
// counts as 0.
void DGroup::OnDispatch(int, model::ObjectO* object, int)
{
    const auto* ints = dynamic_cast<const model::ObjectT<int>*>(object);
    if (!ints)
        return;
    const Obj at = object->Address();
    const int value = ints->data.empty() ? 0 : ints->data.front();
    if (at.id == kGroupObject && at.sid == kModeSid) {
        QMetaObject::invokeMethod(this, [this, value] { RequestMode(value != 0 ? 1 : 0); }, Qt::AutoConnection);
    } else if (at.id == kGroupObject && at.sid == kFocusSid) {
        // The value is not looked at, so a 0 also focuses and selects the tile. The canvas is null
        // while the tile lies on none.
        QMetaObject::invokeMethod(
            this,
            [this] {
                setFocus();
                if (DParentCtrl* canvas = Canvas())
                    canvas->Select({this});
            },
            Qt::AutoConnection);
    } else if (IsGroupValue(at)) {
        QMetaObject::invokeMethod(this, [this] { GroupTileRegistry::Instance().Publish(this); }, Qt::AutoConnection);
    }
}

// A disabled tile paints nothing of its own, so what lies beneath shows; the page's widgets draw
// over the black.
void DGroup::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

} // namespace designer
