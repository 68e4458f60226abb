#pragma once

// Every fixed fact of the eleven model families in one table: one row per family, read by the
// shared handler code wherever the families differ (counts, object ids, the steps of the state
// machine, answer routes, live reads, muting, presets, system-file entry, beam arrays). A new
// family is a new row; a new difference is a new column.
// Threading: the table is immutable; any thread may read it.

#include "models/ModelFamily.h"

#include <span>
#include <string_view>

namespace models {

struct ClipboardChannels {
    int inputs = 0;
    int outputs = 0;
    int buses = 0;
};

// A set of device types of a family: none, all, the types whose HasSpeakers answers true (asked
// with its warnings), or the listed ones.
struct TypeSet {
    enum Kind { None, All, AskHasSpeakers, Listed };
    Kind kind = None;
    std::span<const int> types{};
};

// A step of the reads and writes a connection starts with.
struct PreambleStep {
    char kind; // 'R' read request, 'W' single int write
    int id;
    int sid;
    int value = 0;
};

// The reads and writes a connection starts with: the steps, then R(8, 10c + 20) and
// R(8, 10c + 22) for the first outputLevels outputs, then the closing steps.
struct Preamble {
    std::span<const PreambleStep> steps{};
    int outputLevels = 0;
    std::span<const PreambleStep> closing{};
};

// Initialisation after construction (InitDevice).
struct InitTraits {
    bool presetNames = true;
    TypeSet speakerNames{};
    bool sevenReset = false;
    int outputResets = 0;        // -1: the output count
    bool stepDown = false;
    bool stepDownFirst = false;  // before the output resets (beam models)
    int arrayBase = 0;           // B of the array setup; 0: no array setup
    int arraySpeakers = -1;      // fixed speaker count of the array; -1: from the type name
    TypeSet speakerChoices{};    // closing step
    bool clearSpeakerCountWithoutChoices = false;
    std::span<const int> groupSlots{}; // InitGroupSlots arguments; empty: none
    bool linkAfterBase = false;  // LinkSlaveDevices after the base step
    bool linkAfterGroups = false;
};

// The mute objects (22, first..last); last -1: up to the output count. The beam models mute
// their two inputs and clear (22, first..last) when unmuting.
struct MuteTraits {
    int first = 0;
    int last = 0;
    bool beamInputs = false;
};

// A layout rule of a live value block: the count (exactly n, or at least n) and its layout.
struct LiveBlockRule {
    bool exact;
    int n;
    int inputs;
    int outputs;
};

// A range of status objects (id, first..last) the live-data cycle reads.
struct LiveRead {
    int id;
    int first;
    int last;
};

// The float readings of (48, 104): with count values, outputs readings from value first on.
struct LiveReadings {
    int count = 0;
    int first = 0;
    int outputs = 0;
};

// The bit layout of the second status word (48, 103).
enum class Status2Layout { Plain, Kelo12, Kelo4x, Kelo2S, KELO3 };

// Which error answers a family drops without a log line.
enum class ErrorDrops { None, Id18, BeamObjects };

// How a name answer (9, sid) is published.
enum class TextRoute { Notify, NotifyAndData, Data };

// What the status answers (6, 85) and (6, 86) add.
enum class Status6Rule { None, PairMaximum, ArrayTemperature };

// The packed selector snapshot a family keeps.
enum class SelectorKind { None, Kelo, Kelo88 };

// How a connection's load end publishes the linked-unit signal (60001, 60).
enum class LinkedSignal { None, Own, OfLinkedKey };

// The device types whose merge runs plainly and those that end with the output-preset command;
// unchecked: every type merges plainly.
struct MergeTypes {
    bool checked = false;
    std::span<const int> plain{};
    std::span<const int> withCommand{};
};

// A beam array's role decided from the model name.
struct RoleByName {
    std::string_view name;
    int role;
};

// The beam-array side of a beam family.
struct BeamTraits {
    int beamId;          // B: object of the beam parameters
    bool usesOffset;     // the offset (B, 14) / (B, 24) slides the taper and steers
    double delayRate;    // samples per second of the output delays; 0: no delays are written
    float gainFloor;     // published for an element whose gain is not above 0
    float spacing;       // element spacing, metres
    int maxUnits;        // linked units at most
    int outputsPerUnit;  // outputs of one unit; 0: writes are not passed on
    // The GLL configuration export: header line, box type and file name prefixes, menu text.
    const char* gllHeader;
    const char* gllBoxPrefix;
    const char* gllFilePrefix;
    const char* gllMenuText;
    bool steersOnDeviceData = false;          // values from the device recompute the steering too
    bool linksUnits = false;                  // the master finds its units and passes writes on
    std::span<const std::string_view> unitTypes{}; // model names of the linked units
    int fixedUnitCount = 0;           // units looked for; 0: the reported count
    bool unitTakesLinkedKey = false;  // a linked unit learns its master's key
    int floatUnits = 1;               // units the float objects 70 and 71 go to
    bool ownIntWrite = false;         // single int writes skip the array route
    bool reportsRole = false;         // (15, 1) and (15, 2) answers set the role and unit count
    bool republishesTotal = false;    // the element total (15, 21) is published again as derived
    std::string_view fourOfEight{};   // a model that reports 8 elements but has 4
    bool sids18And28LimitBeam2 = false; // (B, 18) and (B, 28) set the second beam's width limits
    std::span<const RoleByName> roles{}; // the role decided on (60001, 60) = 2
};

struct FamilyTraits {
    ModelFamily family;
    const char* className;
    std::span<const int> deviceTypes;

    // Counts. RWB's follow its model name (modelNameCounts).
    int inputs = 0;
    int outputs = 0;
    ClipboardChannels clipboard{};
    int speakerMarks = 0;
    std::string_view modelNameCounts{}; // the model name with the large counts
    ClipboardChannels largeCounts{};
    ClipboardChannels smallCounts{};
    int resetOutputs = 0;               // channels of a reset of all outputs
    int limiterId = 0;                  // 0: no limiter block
    const BeamTraits* beam = nullptr;
    bool mixerLayout = false;           // RWB's own object layout (buses, compressors, selections)

    // Speakers and presets.
    std::span<const int> speakerTypes{};
    TypeSet constructorSpeakers{};
    bool speakersAfterPresets = true;
    bool speakerChoices = true;         // the speaker drop list exists
    int speakerExportChannels = 0;
    bool storesSpeakerToDisk = true;
    int speakerAnswerChannels = 0;      // speaker answers (5, 100 + k) taken
    bool clearsSpeakerMarks = false;
    bool speakerAnswersToo = false;     // the speaker answer is kept under its own sub-id as well
    bool presetAnswersDefault = false;  // other preset answers take the default route
    bool renamesPresets = false;
    bool translatesEmptyName = false;
    const char* invalidPresetLogClass = nullptr; // null: the own class name
    SelectorKind selectors = SelectorKind::None;

    // Connection state machine.
    bool variant1 = false;
    bool loadedShowsPresetsOnly = false;
    bool addressOnLoaded = false;
    int outputSumsOnLoaded = 0;
    bool reconnectWrites = false;
    bool choicesOnReload = false;
    bool logsZeroSerial = false;
    LinkedSignal linkedSignal = LinkedSignal::None;
    Preamble preamble{};
    InitTraits init{};
    MuteTraits mute{};
    bool answersDaisyChain = false;

    // Answers.
    ErrorDrops errorDrops = ErrorDrops::None;
    bool dropsAnswersWhileRemoving = false;
    bool tracesAnswers = false;
    bool inputNamesAsText = false;
    bool modePublications = false;
    bool mirrorsLevel10 = false;
    TextRoute textRoute = TextRoute::Notify;
    Status6Rule status6 = Status6Rule::None;
    ClipboardChannels rangeChannels{4, 4, 0};
    bool rangesAsLevels = false;

    // The device object callback and writes.
    bool linkA = true;
    bool linkB = false;
    std::span<const int> levelIds{};
    int speakerTestValues = 8;
    int speakerTestChannels = 8;
    int groupChannels = 4;
    int levelBlockChannels = 4;         // 0: the level block is not taken
    int thresholdGuardFrom = 0;         // limiter thresholds (id..29, x0) are not written; 0: none
    int thresholdGuardLog = 0;
    bool stopsOnEmptyValues = false;
    bool logsCharWrites = false;

    // Merge and system file.
    MergeTypes merge{};
    bool mergeLogsOwnId = false;
    bool misspeltMergeError = false;
    bool baseSystemEntry = false;
    bool checksOwnTypes = false;
    bool emptySlotsTail = false;

    // Live data.
    std::span<const LiveRead> longReads{};
    std::span<const LiveRead> shortReads{};
    std::span<const LiveBlockRule> valueRules{};
    std::span<const LiveBlockRule> levelRules{};
    bool combinedLevels = false;
    int statusBits = 8;
    int statusHigh = 8;
    Status2Layout status2 = Status2Layout::Plain;
    LiveReadings readings{12, 8, 4};
};

// The channel counts of one handler (RWB's follow its model name).
struct HandlerCounts {
    int inputs = 0;
    int outputs = 0;
    ClipboardChannels clipboard{};
    int speakerMarks = 0;
};

// The row of a family.
const FamilyTraits& TraitsOf(ModelFamily family);
// The family serving a device type; false when none does.
bool FamilyOfType(int deviceType, ModelFamily& family);
// Whether type is one of the set (speakers is HasSpeakers' answer, asked only when needed).
template <typename AskHasSpeakers>
bool Contains(const TypeSet& set, int type, AskHasSpeakers&& hasSpeakers)
{
    switch (set.kind) {
    case TypeSet::None:
        return false;
    case TypeSet::All:
        return true;
    case TypeSet::AskHasSpeakers:
        return hasSpeakers();
    case TypeSet::Listed:
        for (int listed : set.types)
            if (listed == type)
                return true;
        return false;
    }
    return false;
}
// Whether type is in the list.
bool IsListed(std::span<const int> types, int type);
// The counts of a handler of the family with the model name.
HandlerCounts CountsOf(const FamilyTraits& traits, std::string_view modelName);

} // namespace models
