#pragma once

// What tiles and the property editor ask of the main window without holding the designer: the
// group commands, the channel-group states of a device, its status flags, the group page
// template, the designer's group template and a yes/no question. Each goes through the
// process's designer and its hooks: -1 when there is no designer, -2 when the hook is not
// installed, unless stated. GUI thread only.

#include "rack/GroupDescription.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class QString;

namespace guiobj {
class CFactory;
}

namespace pictures {
struct PictureIntake;
}

namespace designer {

class DCtrl;
using pictures::PictureIntake;

int GroupCmdAddDevice(int key, const device::_GroupInfoGui& group, int channel);
int GroupCmdRemoveDevice(int key, const device::_GroupInfoGui& group, int channel);
void GroupCmdRename(int groupId, const device::_GroupInfoGui& group, const std::string& name);
int GroupCmdCheckGroups(int key, const device::_GroupInfoGui& group, bool rebuild);
int GroupCmdPublishTable(int key);
// 1 when the device holds group entries, 0 when not.
int GroupCmdHasEntries(int key);
// 0 with out replaced by the group's device keys (empty for an unknown group or no hook); -1
// without a designer.
int GroupCmdGetDevices(int groupId, std::vector<int>& out);
// out emptied, then filled with one state per channel: 0 when it holds states, -2 when not.
int QueryGroupStates(int key, const device::_GroupInfoGui& group, std::vector<device::_GROUPSTATE>& out);
// The device's status flags into flags (unchanged without the hook): 0, -1 without a designer.
int QueryDeviceFlags(int key, int& flags);
// The states of a group common to the devices of several tiles and the channels all can use.
struct CommonTileStates {
    std::vector<int> states;
    std::set<int> channels;
};
CommonTileStates CommonGroupStates(const std::vector<DCtrl*>& tiles, const device::_GroupInfoGui& group);
// The GUI page of a group type; page untouched without a designer or hook.
void GetGroupPageTemplate(const guiobj::CFactory*& page, int second, int typeId);
void BroadcastDeviceCommand(const std::array<int, 9>& values, int key);

// The program's group template: the description new channel groups start from.
rack::GroupDescription GetGroupTemplate();
void SetGroupTemplate(const rack::GroupDescription& group);
// The template's default: "4CH Grp", not enabled, four channels with mute, gain and delay linked.
rack::GroupDescription DefaultGroupTemplate();

// Asks text as a yes/no question through the designer; false without one.
bool AskDesigner(const QString& text);
// The bytes the layout's pictures may still take once the picture of replaced is given up; the
// whole room without a designer.
std::uint64_t PictureRoomFor(const DCtrl& replaced);
// Tells the user why a picture was refused, through the designer; nothing without one.
void TellPictureRefused(const PictureIntake& picture);
// Tells the user that the picture a bitmap holds was not decoded, and why (picture), through the
// designer of its sheet, together with the others of the pictures that came in meanwhile; nothing
// without one.
void TellPictureUnread(const DCtrl& bitmap, const PictureIntake& picture);
// Tells the user that a text of typed bytes was cut to what an element of the layout keeps
// (rack::kMaxElementTextBytes), through the designer; nothing without one.
void TellTextCut(std::size_t typedBytes);

} // namespace designer
