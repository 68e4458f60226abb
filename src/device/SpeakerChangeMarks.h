#pragma once

// The speaker-change marks of a device: per output, how many changes of its speaker settings (the
// user's, or a preset or setting file loaded into the device) came since its speaker was loaded or
// the device confirmed it. Values the program publishes from a stored set (a system file's entry
// of the device, a library entry written into the device's slots) are the settings they were
// stored with, no change against the speaker: while a thread writes them, its changes are not
// counted.
// Threading: every member on any thread; a stored write's scope ends on the thread that began it.

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace device {

class SpeakerChangeMarks {
public:
    // Marks the calling thread as writing stored values until it goes out of scope.
    class StoredWrite {
    public:
        explicit StoredWrite(SpeakerChangeMarks& marks);
        StoredWrite(const StoredWrite&) = delete;
        StoredWrite& operator=(const StoredWrite&) = delete;
        ~StoredWrite();

    private:
        SpeakerChangeMarks& marks_;
    };

    [[nodiscard]] StoredWrite WritingStoredValues() { return StoredWrite(*this); }

    // One mark per output, each 0.
    void Size(int outputs);
    // A change of a speaker setting of the output; an output beyond the marks gets one too.
    void Count(int output);
    void Clear(int output);
    int Get(int output) const;

private:
    mutable std::mutex lock_;
    std::vector<int> marks_;
    std::vector<std::thread::id> storedWriters_; // a thread may nest its stored writes
};

} // namespace device
