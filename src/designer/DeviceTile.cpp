/*
 * Joins a device's parameter values to a tile on screen, in both directions. Edits such as SetName
 * and Signal go out through WriteText and WriteInt; reports come back through OnDispatch, which
 * shares the atomic signalling_ with paintEvent. The channel options are built by the first
 * RefreshOptions that receives channel states, and their clicks send group commands. SetDevice has
 * to come before a write, as a tile with key -1 sends nothing.
 */
#include "designer/DeviceTile.h"

#include "designer/ChannelOption.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/Sonvard3Test1.h"
#include "device/NewBar_Group.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "rack/TileLayout.h"

#include <QPainter>
#include <QToolButton>

namespace designer {

using model::Obj;

namespace {

constexpr Obj kDeviceName(9, 8);
constexpr Obj kShownName(60001, 15);
constexpr Obj kSignalRequest(7, 10);
constexpr Obj kSignalling(60000, 255);
constexpr int kNameBytes = 16;
constexpr float kTileDepth = 0.5f;
const QColor kSignalColour(255, 135, 0);

// SourceIn paints the colour in proportion to the alpha already there, so transparent pixels stay
// transparent and half-transparent ones turn half-strength orange. A picture without transparency
// becomes a full orange rectangle.
QImage Silhouette(const QImage& picture)
{
    QImage shape = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&shape);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shape.rect(), kSignalColour);
    return shape;
}

} // namespace

DeviceTile::DeviceTile(model::CDispatchBase* hub, const QImage& picture)
    : CaptionedCtrl(-1), model::CDispatchObject<int>(this), model::CDispatchObject<char>(this),
      model::CDispatchObject<float>(this), hub_(hub), picture_(picture)
{
    if (!picture_.isNull())
        silhouette_ = Silhouette(picture_);
    SetDepth(kTileDepth);
    SetMovable(true);
    SetRubberBandSelectable(true);
    RegisterCommonProperties();
    RegisterProperty(rack::Prop::ClearGroup, rack::kPropSingle | rack::kPropSeveral);
    RegisterProperty(rack::Prop::AddGroupChannel, rack::kPropSingle | rack::kPropSeveral);
    RegisterProperty(rack::Prop::MergeDevice, rack::kPropSingle);
    RegisterProperty(rack::Prop::Edit, rack::kPropSingle);
    // One pixel counts as a thousandth: a picture of 600 by 300 pixels gives a tile of 0.6 by 0.3.
    // A null picture gives 0 by 0.
    SetSize(picture_.width() / 1000.0f, picture_.height() / 1000.0f);
    SetDispatcher(hub_);
}

// Dispatch is stopped in the body, while the members that OnDispatch uses still exist.
DeviceTile::~DeviceTile() { StopDispatch(); }

void DeviceTile::SetTypeInfo(const std::string& typeName, int typeCode)
{
    typeName_ = typeName;
    typeCode_ = typeCode;
}

// The old key is read and unsubscribed before the base class replaces it. Key -1 means no device,
// so it is neither subscribed nor unsubscribed.
void DeviceTile::SetDevice(int key)
{
    const int old = GetDevice();
    if (old != -1) {
        Unsubscribe(old, 0xFFFF, 0xFFFF);
        UnsubscribeAll();
    }
    DCtrl::SetDevice(key);
    if (key != -1) {
        Subscribe(key, 0xFFFF, 0xFFFF);
        SubscribeAll();
    }
}

// The device comes first because SetName also writes the name to the current device; the other way
// round it would go to the former one, or nowhere.
void DeviceTile::BindTo(const device::NewBar_Group& record)
{
    SetDevice(record.devid);
    SetName(record.UserName);
}

void DeviceTile::CopyTileTo(DeviceTile& copy) const
{
    copy.CopyFrom(*this);
    copy.CopyCaptionFrom(*this);
    copy.typeName_ = typeName_;
    copy.typeCode_ = typeCode_;
}

void DeviceTile::Attach()
{
    CaptionedCtrl::Attach();
    RefreshOptions();
}

void DeviceTile::SetMode(int) { RefreshOptions(); }

std::vector<int> DeviceTile::GetGUIParameter() const { return rack::TileWords(Rect(), IsLocked(), GetShowName()); }

void DeviceTile::Updated()
{
    CaptionedCtrl::Updated();
    if (Sonvard3Test1* designer = Sonvard3Test1::Instance())
        designer->TileWordsChanged(*this);
}

// The lock is part of the words GetGUIParameter returns, so a change is reported like a move.
void DeviceTile::SetLocked(bool on)
{
    CaptionedCtrl::SetLocked(on);
    Updated();
}

void DeviceTile::SetGUIParameter(const std::vector<int>& words)
{
    // The flags sit in the second word, so a shorter list changes nothing.
    if (words.size() < 2)
        return;
    SetLocked(words[1] & rack::kWordLocked);
    SetShowName(words[1] & rack::kWordCaptionShown);
}

void DeviceTile::SetName(const std::string& name)
{
    ShowDeviceName(name);
    WriteText(kDeviceName.id, kDeviceName.sid, name);
    WriteText(kShownName.id, kShownName.sid, name);
}

// Calls the base class directly: going through SetName would write a name the device has just
// reported back to it.
void DeviceTile::ShowDeviceName(const std::string& name) { CaptionedCtrl::SetName(name); }

// With ask false the question is skipped. The options are read again even after a refusal.
void DeviceTile::ClearGroup(bool ask)
{
    if (!ask || AskDesigner(tr("Want to clear Group ") + QString::fromStdString(GetName()) + " ?"))
        GroupCmdPublishTable(GetDevice());
    RefreshOptions();
}

// Only sends the request; the tile changes its look when the device reports kSignalling to
// OnDispatch.
void DeviceTile::Signal() { WriteInt(kSignalRequest.id, kSignalRequest.sid, 1); }

// A tile not yet bound to a device writes nowhere: key -1 would reach no device, but the
// write is skipped outright so that it can never reach another.
void DeviceTile::WriteText(int id, int sid, const std::string& text)
{
    if (GetDevice() == -1)
        return;
    // The casts keep 16 bits, so ids must stay within 65535: 60001 passes unchanged, but 65537
    // would become 1.
    model::CDispatchObject<char>::NotifyChars(GetDevice(), Obj(uint16_t(id), uint16_t(sid)),
                                              model::StringToFixedBytes(text, kNameBytes), model::DispatchFlag::Force,
                                              true);
}

void DeviceTile::WriteInt(int id, int sid, int value)
{
    if (GetDevice() == -1)
        return;
    model::CDispatchObject<int>::NotifyI32s(GetDevice(), Obj(uint16_t(id), uint16_t(sid)), {value},
                                            model::DispatchFlag::Force, true);
}

// Widget work goes through invokeMethod, which runs at once on the GUI thread and is queued from
// another. With this as its context, Qt drops a queued call when the tile is destroyed first.
void DeviceTile::OnDispatch(int, model::ObjectO* object, int)
{
    if (!object)
        return;
    if (object->Address() == kSignalling) {
        const auto* ints = dynamic_cast<const model::ObjectT<int>*>(object);
        if (!ints || ints->data.empty())
            return;
        // The live cycle repeats "off" every second: a tile whose look stays is not repainted.
        const bool signalling = ints->data.front() != 0;
        // exchange stores the new state and returns the old one in a single step. Reports of 0, 0,
        // 1, 1, 0 on a tile that is off repaint it at the third and the fifth.
        if (signalling_.exchange(signalling) != signalling)
            QMetaObject::invokeMethod(this, [this] { update(); }, Qt::AutoConnection);
        return;
    }
    if (FollowsDeviceName() && object->Address() == kDeviceName) {
        const auto* chars = dynamic_cast<const model::ObjectT<char>*>(object);
        if (!chars)
            return;
        std::string name(chars->data.begin(), chars->data.end());
        // Cuts at the first zero byte, so "Amp" followed by zeros becomes "Amp". Without a zero,
        // find gives npos, which erase would reject with an exception; min turns it into the size,
        // and nothing is cut.
        name.erase(std::min(name.find('\0'), name.size()));
        // A device without a name keeps the one the tile shows (its connection), as the main
        // window's tabs do.
        if (name.empty())
            return;
        QMetaObject::invokeMethod(this, [this, name] { ShowDeviceName(name); }, Qt::AutoConnection);
    }
}

// The states come from the device on each call, and the options are cleared before they are set,
// so a failed query leaves no old check mark standing.
void DeviceTile::RefreshOptions()
{
    const rack::GroupDescription group = GetGroupTemplate();
    std::vector<device::_GROUPSTATE> states;
    const int result = QueryGroupStates(GetDevice(), rack::ToGroupInfoGui(group), states);
    if (states.empty()) {
        // No channel states to show: the options built for an earlier group go out of sight.
        for (const QPointer<QToolButton>& option : options_)
            if (option)
                option->hide();
        return;
    }
    if (!optionsBuilt_)
        buildOptions(static_cast<int>(states.size()));
    const bool grouping = GetCanvasMode() == 1;
    for (const QPointer<QToolButton>& option : options_)
        if (option) {
            option->setVisible(grouping);
            option->setChecked(false);
        }
    if (result != 0)
        return;
    // Stops at the shorter list: with four options and two states, the last two stay unchecked.
    for (size_t i = 0; i < states.size() && i < options_.size(); ++i) {
        QToolButton* option = options_[i];
        if (!option)
            continue;
        // A full channel cannot be clicked, so no add command is sent for it.
        option->setEnabled(states[i] != device::GroupSlotsFull);
        option->setChecked(states[i] == device::GroupOnChannel);
    }
}

void DeviceTile::buildOptions(int count)
{
    const std::vector<rack::MetreRect> rects =
        rack::ChannelOptionRects(Rect().Width(), Rect().Height(), count, IsAmplifier());
    for (int i = 0; i < count; ++i) {
        auto* option = new ChannelOption(i);
        // Uses clicked, which setChecked does not emit; otherwise RefreshOptions would send group
        // commands while it shows the states.
        connect(option, &QToolButton::clicked, this, [this, i](bool checked) { onOptionClicked(i, checked); });
        AddChild(option, rects[static_cast<size_t>(i)]);
        options_.emplace_back(option);
    }
    optionsBuilt_ = true;
}

// checked is the state after the click. With a count mode of 1, option 2 addresses channel 2; in
// other modes each option addresses target 0.
void DeviceTile::onOptionClicked(int channel, bool checked)
{
    const rack::GroupDescription group = GetGroupTemplate();
    const device::_GroupInfoGui info = rack::ToGroupInfoGui(group);
    const bool perChannel = (group.mode & rack::GroupMode::CountMask) == 1;
    const int target = perChannel ? channel : 0;
    if (checked)
        GroupCmdAddDevice(GetDevice(), info, target);
    else
        GroupCmdRemoveDevice(GetDevice(), info, target);
    // Outside the per-channel mode the command does not name the clicked option, so the states are
    // asked for again to show the result.
    if (!perChannel)
        RefreshOptions();
}

void DeviceTile::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    if (!picture_.isNull() && picture_.width() > 0 && picture_.height() > 0) {
        p.drawImage(rect(), signalling_ ? silhouette_ : picture_);
        return;
    }
    PaintPlain(p);
    // An alpha of 160 out of 255, about 63 percent, lets the plain drawing show through the signal
    // colour.
    if (signalling_)
        p.fillRect(rect(), QColor(kSignalColour.red(), kSignalColour.green(), kSignalColour.blue(), 160));
}

} // namespace designer
