#pragma once

// The speaker manager's content for one device as data: the device's speaker slots (number and
// name), and per output channel the slot it uses, the slot and name chosen to store it as, its
// speaker-changed mark and its row colour. A store is checked before the device is asked, and
// its slot takes the new name only once the device has stored it.
// Threading: GUI thread; a plain value.

#include <string>
#include <utility>
#include <vector>

namespace shell {

struct SpeakerSlot {
    int number = 0;
    std::string name;
};

// Row colours: dark blue for a channel whose parameters differ from its speaker, dark red for a
// channel using a slot just stored, green after a load.
enum class SpeakerRowColour { Plain, Changed, UsesStoredSlot, Loaded };

struct SpeakerChannelRow {
    int channel = 0;
    int actualSlot = -1; // "Act.Spk": the slot the channel uses, -1 none
    int chosenSlot = -1; // "Set Speaker": -1 not chosen
    std::string setName; // "Set Name"
    int mark = 0;        // "Counter Value"
    SpeakerRowColour colour = SpeakerRowColour::Plain;
};

enum class StoreCheck { NoChoice, EmptyName, ReplacesSpeaker, Ready };
enum class LoadCheck { NoChoice, EmptySlot, Ready };

class SpeakerRows {
public:
    // The name of a slot that holds no speaker.
    static constexpr const char* kEmptySlotName = "---------";

    // speakerSlots: the device's speaker list (names up to their first zero byte; an empty one stands
    // for an empty slot); channelSpeakers: (channel, speaker number); marks: one per channel
    // (missing ones are 0).
    void Fill(int outputs, int presetCount, std::vector<SpeakerSlot> speakerSlots,
              const std::vector<std::pair<int, int>>& channelSpeakers, const std::vector<int>& marks);
    // The marks anew (the device may have changed meanwhile); rows above 0 turn dark blue.
    void MarkChangedChannels(const std::vector<int>& marks);

    const std::vector<SpeakerSlot>& Slots() const { return slots_; }
    const std::vector<SpeakerChannelRow>& Rows() const { return rows_; }

    // The slot of a speaker number, -1 when the number has no slot; and back.
    int SlotOf(int number) const;
    int NumberOf(int slot) const { return firstNumber_ + slot; }
    // "%d: %s" with the slot's speaker number and name.
    std::string EntryText(int slot) const;
    // The speaker name of an entry text: cut at a zero character, without what leads up to the
    // first ": ".
    static std::string NameOfEntry(const std::string& text);

    // "Set Speaker" chosen: the slot, and its speaker's name as the name to store.
    void Choose(int channel, int slot);
    void SetName(int channel, std::string name);

    StoreCheck CheckStore(int channel) const;
    // The device stored the channel as its chosen slot: the slot takes the name, and every
    // channel using that slot turns dark red.
    void Stored(int channel);
    LoadCheck CheckLoad(int channel) const;
    // "Load": the channel shows its chosen slot as its speaker and turns green.
    void Loaded(int channel);

private:
    std::vector<SpeakerSlot> slots_;
    std::vector<SpeakerChannelRow> rows_;
    int firstNumber_ = 1;
};

} // namespace shell
