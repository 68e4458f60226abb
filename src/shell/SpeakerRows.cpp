/*
 * Holds the slot list and one row per output channel, and answers what a store or load would do
 * before the device is asked. Fill starts afresh; Choose and SetName record the user's wishes;
 * CheckStore or CheckLoad judges them; Stored or Loaded then records what the device has done.
 * Rows refer to slots by index, with -1 for none, while the device counts speaker numbers; SlotOf
 * and NumberOf convert between the two.
 */
#include "shell/SpeakerRows.h"

#include <algorithm>

namespace shell {

void SpeakerRows::Fill(int outputs, int presetCount, std::vector<SpeakerSlot> speakerSlots,
                       const std::vector<std::pair<int, int>>& channelSpeakers, const std::vector<int>& marks)
{
    slots_ = std::move(speakerSlots);
    // Names are read up to their first zero byte; a slot without a name holds no speaker.
    for (SpeakerSlot& slot : slots_) {
        // Without a zero byte find() gives npos, and the minimum leaves the name at its full
        // length.
        slot.name.resize(std::min(slot.name.size(), slot.name.find('\0')));
        if (slot.name.empty())
            slot.name = kEmptySlotName;
    }
    // Speaker numbers follow the presets: with 20 presets slot 0 is number 21, and SlotOf(23)
    // gives 2. This must be set, like slots_, before SlotOf is used below.
    firstNumber_ = presetCount + 1;
    rows_.clear();
    for (int c = 0; c < std::max(outputs, 0); ++c) {
        SpeakerChannelRow row;
        row.channel = c;
        rows_.push_back(row);
    }
    // Pairs for channels without a row are skipped; if a channel comes twice, the last pair
    // counts.
    for (const auto& [channel, number] : channelSpeakers)
        if (channel >= 0 && channel < int(rows_.size()))
            rows_[size_t(channel)].actualSlot = SlotOf(number);
    MarkChangedChannels(marks);
}

void SpeakerRows::MarkChangedChannels(const std::vector<int>& marks)
{
    for (SpeakerChannelRow& row : rows_) {
        // A mark of 0 leaves the row's colour alone, so a green or dark red row keeps it until its
        // mark rises above 0.
        row.mark = size_t(row.channel) < marks.size() ? marks[size_t(row.channel)] : 0;
        if (row.mark > 0)
            row.colour = SpeakerRowColour::Changed;
    }
}

int SpeakerRows::SlotOf(int number) const
{
    const int slot = number - firstNumber_;
    return slot >= 0 && slot < int(slots_.size()) ? slot : -1;
}

std::string SpeakerRows::EntryText(int slot) const
{
    const SpeakerSlot& entry = slots_.at(size_t(slot));
    return std::to_string(entry.number) + ": " + entry.name;
}

std::string SpeakerRows::NameOfEntry(const std::string& text)
{
    const std::string shown = text.substr(0, text.find('\0'));
    // Only the first ": " is cut, so a name may contain one itself: "21: A: B" gives "A: B".
    const size_t colon = shown.find(": ");
    return colon == std::string::npos ? shown : shown.substr(colon + 2);
}

void SpeakerRows::Choose(int channel, int slot)
{
    SpeakerChannelRow& row = rows_.at(size_t(channel));
    // A slot outside the list counts as no choice, and the name entered so far stays.
    row.chosenSlot = slot >= 0 && slot < int(slots_.size()) ? slot : -1;
    if (row.chosenSlot >= 0)
        row.setName = NameOfEntry(EntryText(row.chosenSlot));
}

void SpeakerRows::SetName(int channel, std::string name) { rows_.at(size_t(channel)).setName = std::move(name); }

StoreCheck SpeakerRows::CheckStore(int channel) const
{
    const SpeakerChannelRow& row = rows_.at(size_t(channel));
    if (row.chosenSlot < 0)
        return StoreCheck::NoChoice;
    if (row.setName.empty())
        return StoreCheck::EmptyName;
    return slots_[size_t(row.chosenSlot)].name != kEmptySlotName ? StoreCheck::ReplacesSpeaker : StoreCheck::Ready;
}

void SpeakerRows::Stored(int channel)
{
    const SpeakerChannelRow& stored = rows_.at(size_t(channel));
    const int slot = stored.chosenSlot;
    if (slot < 0)
        return;
    slots_[size_t(slot)].name = stored.setName;
    // The storing channel turns too only if it already uses this slot; storing does not change its
    // actualSlot.
    for (SpeakerChannelRow& row : rows_)
        if (row.actualSlot == slot)
            row.colour = SpeakerRowColour::UsesStoredSlot;
}

LoadCheck SpeakerRows::CheckLoad(int channel) const
{
    const SpeakerChannelRow& row = rows_.at(size_t(channel));
    if (row.chosenSlot < 0)
        return LoadCheck::NoChoice;
    return slots_[size_t(row.chosenSlot)].name == kEmptySlotName ? LoadCheck::EmptySlot : LoadCheck::Ready;
}

void SpeakerRows::Loaded(int channel)
{
    SpeakerChannelRow& row = rows_.at(size_t(channel));
    // Copied unchecked: without a choice the channel would show no speaker, so call this only
    // after CheckLoad gave Ready.
    row.actualSlot = row.chosenSlot;
    row.colour = SpeakerRowColour::Loaded;
}

} // namespace shell
