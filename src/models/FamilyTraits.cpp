/*
 * Holds what differs between the model families as a constant table with one row per family, and
 * answers look-ups in it. FamilyOfType leads from a device type to its family, TraitsOf from the
 * family to its row, and CountsOf from a row and a model name to the channel counts. The rows
 * refer to the small arrays defined above the table. Table and arrays are constants with static
 * storage, so a row handed out stays valid for the whole run and can be read on any thread.
 */
#include "models/FamilyTraits.h"

#include "base/Log.h"

#include <algorithm>

namespace models {

namespace {

// Device types ----------------------------------------------------------------------------------
constexpr int kKelo12Types[] = {110};
// A type stands in one family list only. FamilyOfType takes the first row that lists it, so a type
// entered twice would go to whichever family comes earlier in the table.
constexpr int kKelo44Types[] = {120, 121};
// Of these four types only 114 is also in kKeloSpeakerTypes, while both Kelo44 types are. The two
// rows share that list, so a change to it reaches both families.
constexpr int kKelo24Types[] = {112, 114, 118, 126};
constexpr int kKelo2STypes[] = {99, 104, 105, 111};
constexpr int kJuvTypes[] = {106};
// The three kKelo3Speaker lists below pick different parts of these six types: 107 and 108 are in
// each of them, 109 and 113 in none.
constexpr int kKelo3Types[] = {107, 108, 109, 113, 117, 122};
constexpr int kKelo88Types[] = {123, 124};
constexpr int kZ6Types[] = {101, 102};
constexpr int kMorraTypes[] = {115};
constexpr int kVorqTypes[] = {125};
constexpr int kRwbTypes[] = {116, 119};

// Speaker types and the type lists of initialisation and merging ---------------------------------
constexpr int kKeloSpeakerTypes[] = {114, 120, 121};
// Type 117 is here and among the choices but not among the names; type 122 is among the names and
// the choices but not here. The three lists therefore cannot be folded into one.
constexpr int kKelo3SpeakerTypes[] = {107, 108, 117};
constexpr int kKelo3SpeakerNames[] = {107, 108, 122};
constexpr int kKelo3SpeakerChoices[] = {107, 108, 117, 122};
// The KELO88 row uses this one list for its speaker types, the constructor's count, the speaker
// names, the speaker choices and the second merge list. Adding a type here changes all five.
constexpr int kType124[] = {124};
// Serves the speaker names of the Z6 row alone; its other speaker settings and its second merge
// list use kZ6SpeakerTypes.
constexpr int kType102[] = {102};
constexpr int kZ6SpeakerTypes[] = {102, 108};

// The merge lists are separate from the family lists: 112 is a Kelo24 type, yet it stands here in
// the Kelo44 row's list as well as in the Kelo24 row's own.
constexpr int kMergeKelo44Plain[] = {112};
constexpr int kMergeKelo44Command[] = {120, 121};
// Together with kMergeKelo24Command this covers the four types of kKelo24Types, each in one of the
// two lists. A type added to the family does not enter either of them by itself.
constexpr int kMergeKelo24Plain[] = {112, 126};
constexpr int kMergeKelo24Command[] = {114, 118};
// With kMergeKelo3Command this names 107, 108, 109 and 122; the family's types 113 and 117 are in
// neither list.
constexpr int kMergeKelo3Plain[] = {109};
constexpr int kMergeKelo3Command[] = {107, 108, 122};
constexpr int kMergeKelo88Plain[] = {123};
constexpr int kMergeZ6Plain[] = {101, 103};
constexpr int kMergeRwbPlain[] = {116, 119};

// In each row that names a slot list, the first number equals the row's clipboard inputs, not
// always its inputs: KELO3JUV has 4 inputs but 2 on the clipboard, and takes kSlots2. Keep the two
// in step when a row changes.
constexpr int kSlots1[] = {1, 5, 5, 10};
constexpr int kSlots2[] = {2, 5, 10, 10};
constexpr int kSlots4[] = {4, 5, 10, 10};
constexpr int kSlots8[] = {8, 5, 10, 10};

constexpr int kLevelIds[] = {25, 28, 29, 61034};
// The same list without 29, used by the Kelo24 row alone.
constexpr int kKelo24LevelIds[] = {25, 28, 61034};

// Preambles ------------------------------------------------------------------------------------
constexpr PreambleStep kProcessorSteps[] = {{'R', 5, 1},  {'R', 5, 4},      {'R', 5, 5},       {'R', 100, 0},
                                            {'R', 24, 1}, {'R', 24, 2},     {'W', 10, 9, 0},   {'W', 10, 15, 1},
                                            {'R', 8, 1},  {'R', 8, 2},      {'R', 8, 3}};
// Kept apart from the steps because a row puts a number between the two: 2 for Kelo12, 4 for
// Kelo44, Kelo24 and Kelo2S. The rows of kEightOutputSteps and kRwbSteps have 0 there, and those
// lists carry the same two writes at their own end.
constexpr PreambleStep kProcessorClosing[] = {{'W', 6, 1, 1}, {'W', 18, 1, 0}};
// The steps of kProcessorSteps in the same order, with the two writes to 23 put in after the read
// of (100, 0) and a read of (8, 10) added at the end. Its row has no closing steps.
constexpr PreambleStep kKelo3Steps[] = {{'R', 5, 1},     {'R', 5, 4},     {'R', 5, 5},  {'R', 100, 0},
                                        {'W', 23, 10, 0}, {'W', 23, 11, 1}, {'R', 24, 1}, {'R', 24, 2},
                                        {'W', 10, 9, 0},  {'W', 10, 15, 1}, {'R', 8, 1},  {'R', 8, 2},
                                        {'R', 8, 3},      {'R', 8, 10}};
// Starts with the same thirteen steps as kKelo3Steps, up to the read of (8, 3), then goes its own
// way and ends with two reads of the array's id 15. A change to the common start has to be made in
// each list.
constexpr PreambleStep kJuvSteps[] = {{'R', 5, 1},      {'R', 5, 4},      {'R', 5, 5},   {'R', 100, 0},
                                      {'W', 23, 10, 0}, {'W', 23, 11, 1}, {'R', 24, 1},  {'R', 24, 2},
                                      {'W', 10, 9, 0},  {'W', 10, 15, 1}, {'R', 8, 1},   {'R', 8, 2},
                                      {'R', 8, 3},      {'R', 8, 100},    {'R', 8, 101}, {'R', 8, 102},
                                      {'R', 8, 110},    {'R', 8, 111},    {'R', 15, 1},  {'R', 15, 2}};
// Shared by the Morra and VORQ rows. It has the same first thirteen steps as kKelo3Steps, followed
// by three reads of the array's id 15, the last of them (15, 11).
constexpr PreambleStep kArraySteps[] = {{'R', 5, 1},      {'R', 5, 4},      {'R', 5, 5},  {'R', 100, 0},
                                        {'W', 23, 10, 0}, {'W', 23, 11, 1}, {'R', 24, 1}, {'R', 24, 2},
                                        {'W', 10, 9, 0},  {'W', 10, 15, 1}, {'R', 8, 1},  {'R', 8, 2},
                                        {'R', 8, 3},      {'R', 15, 1},     {'R', 15, 2}, {'R', 15, 11}};
// Shared by the KELO88 and Z6 rows; unlike the lists above it has no reads of ids 24 and 8.
constexpr PreambleStep kEightOutputSteps[] = {{'R', 5, 1},      {'R', 5, 4},      {'R', 5, 5},     {'R', 100, 0},
                                              {'W', 23, 10, 0}, {'W', 23, 11, 1}, {'W', 10, 9, 0}, {'W', 10, 15, 1},
                                              {'W', 6, 1, 1},   {'W', 18, 1, 0}};
constexpr PreambleStep kRwbSteps[] = {{'R', 5, 1},     {'R', 5, 4},    {'R', 100, 0}, {'W', 10, 9, 0},
                                      {'W', 10, 15, 1}, {'W', 6, 1, 1}, {'W', 18, 1, 0}};

// Live reads and block layouts ----------------------------------------------------------------
constexpr LiveRead kStateRead[] = {{6, 4, 4}};
constexpr LiveRead kKeloLongReads[] = {{6, 80, 88}, {6, 4, 4}};
// The numbers 12 to 19 span eight sub-ids, as many as the row's outputs to reset. In the same way
// kKelo12ShortReads spans two and kKeloShortReads four.
constexpr LiveRead kJuvLongReads[] = {{6, 80, 88}, {8, 12, 19}, {6, 4, 4}};
// Split in two so that 82 is left out; 80 and the read of (6, 4), which the other long lists have,
// are missing as well.
constexpr LiveRead kArrayLongReads[] = {{6, 81, 81}, {6, 83, 88}, {8, 10, 10}};
constexpr LiveRead kKelo12ShortReads[] = {{8, 12, 13}};
constexpr LiveRead kKeloShortReads[] = {{6, 90, 90}, {8, 12, 15}};

// The first member of a block rule says how its size is compared. In each rule below, the two
// numbers after the size add up to it: Kelo12's 3 is 1 and 2, the family's one input and two
// outputs.
constexpr bool kExactly = true;
constexpr bool kAtLeast = false;
constexpr LiveBlockRule kKelo12Blocks[] = {{kAtLeast, 3, 1, 2}};
// A block of 8 meets the rules for at least 8 and at least 6 alike, with the different splits 4
// and 4 or 2 and 4, so the larger size stands first. Exactly 4 overlaps neither, so its other
// place in kKelo44Levels makes no difference.
constexpr LiveBlockRule kKelo44Values[] = {{kAtLeast, 8, 4, 4}, {kAtLeast, 6, 2, 4}, {kExactly, 4, 2, 2}};
constexpr LiveBlockRule kKelo44Levels[] = {{kAtLeast, 8, 4, 4}, {kExactly, 4, 2, 2}, {kAtLeast, 6, 2, 4}};
constexpr LiveBlockRule kKelo24Blocks[] = {{kAtLeast, 6, 2, 4}, {kExactly, 4, 2, 2}};
constexpr LiveBlockRule kKelo2SBlocks[] = {{kAtLeast, 6, 2, 4}};
constexpr LiveBlockRule kJuvValues[] = {{kExactly, 10, 2, 8}};
// Sizes between the rules match none of them: 7 and 9 to 11 here, 9 to 15 in kKelo88Values.
constexpr LiveBlockRule kKelo3Values[] = {{kExactly, 6, 2, 4}, {kExactly, 8, 4, 4}, {kAtLeast, 12, 4, 8}};
constexpr LiveBlockRule kKelo88Values[] = {{kExactly, 8, 4, 4}, {kAtLeast, 16, 8, 8}};
// Used for the values and levels of Z6 and for the levels of KELO88. The KELO88 values have a list
// of their own, because their larger block is split 8 and 8 instead of 4 and 8.
constexpr LiveBlockRule kEightBlocks[] = {{kExactly, 8, 4, 4}, {kAtLeast, 12, 4, 8}};
constexpr LiveBlockRule kMorraValues[] = {{kExactly, 10, 2, 8}, {kExactly, 18, 2, 16}};
// Sizes are exact, so 11 or 19 matches nothing. The first rule is for a block of two whose second
// part is empty.
constexpr LiveBlockRule kVorqValues[] = {
    {kExactly, 2, 2, 0}, {kExactly, 10, 2, 8}, {kExactly, 18, 2, 16}, {kExactly, 20, 2, 18}};

// Beam arrays ----------------------------------------------------------------------------------
constexpr std::string_view kJuvUnits[] = {"QEM8"};
// These are the two names that have role 2 in kMorraRoles; a new unit name belongs in both lists.
constexpr std::string_view kMorraUnits[] = {"SWUX816", "SWUX1632"};
constexpr RoleByName kMorraRoles[] = {{"SWUX816", 2}, {"SWUX1632", 2}, {"WUX2448", 1},
                                      {"WUX3264", 1}, {"WUX816", 0},   {"WUX1632", 0}};
constexpr RoleByName kVorqRoles[] = {{"VORQ8.4", 0}, {"VORQ8.2", 0}};

// Members left out here and in the rows keep the defaults of their type, and those given must stay
// in the order in which the type declares them. Here maxUnits times outputsPerUnit is 6 times 8,
// or 48 outputs, within BeamArray::kMaxElements of 64.
constexpr BeamTraits kJuvBeam{
    .beamId = 14,
    .usesOffset = true,
    .delayRate = 96000.0,
    .gainFloor = 0.032f,
    .spacing = 0.1f,
    .maxUnits = 6,
    .outputsPerUnit = 8,
    .gllHeader = R"("Used System", "QEM Series", "QEM Series", "LA", 0.40, "Ostevin")",
    .gllBoxPrefix = "QEM",
    .gllFilePrefix = "Qem",
    .gllMenuText = "Export GLC Setting",
    .steersOnDeviceData = true,
    .linksUnits = true,
    .unitTypes = kJuvUnits,
    .floatUnits = 6,
    .ownIntWrite = true,
    .reportsRole = true,
    .republishesTotal = true,
    .fourOfEight = "QEM4",
};
// The beamId is 16 here and 14 in the two other beam traits. In each of the three rows it equals
// init.arrayBase, so the two numbers have to change together. Two units of 16 outputs make 32.
constexpr BeamTraits kMorraBeam{
    .beamId = 16,
    .usesOffset = false,
    .delayRate = 48000.0,
    .gainFloor = 1.0f,
    .spacing = 0.1075f,
    .maxUnits = 2,
    .outputsPerUnit = 16,
    .gllHeader = R"("Used System", "WUX-Series", "WUX-Series", "LA", 1.00, "Morra Akustik GmbH")",
    .gllBoxPrefix = "WUX",
    .gllFilePrefix = "WUX",
    .gllMenuText = "Export XGLC Setting",
    .linksUnits = true,
    .unitTypes = kMorraUnits,
    .fixedUnitCount = 1,
    .unitTakesLinkedKey = true,
    .sids18And28LimitBeam2 = true,
    .roles = kMorraRoles,
};
// Without linksUnits and unitTypes, and with maxUnits 1, this describes an array of a single
// device. Having no outputs per unit, it leaves the output numbers to the row.
constexpr BeamTraits kVorqBeam{
    .beamId = 14,
    .usesOffset = false,
    .delayRate = 0.0,
    .gainFloor = 1.0f,
    .spacing = 0.1075f,
    .maxUnits = 1,
    .outputsPerUnit = 0,
    .gllHeader = R"("Used System", "VORQ-Series", "VORQ-Series", "LA", 1.00, "JUV Direct GmbH")",
    .gllBoxPrefix = "VORQ",
    .gllFilePrefix = "VORQ",
    .gllMenuText = "Export XGLC Setting",
    .sids18And28LimitBeam2 = true,
    .roles = kVorqRoles,
};

constexpr TypeSet kAll{TypeSet::All};
// Leaves the answer to the handler's HasSpeakers instead of a list. The Kelo44 and Kelo24 rows use
// it for the constructor's speakers, where their handlers return 72 or 0 by the same question.
constexpr TypeSet kAskHasSpeakers{TypeSet::AskHasSpeakers};
// The set refers to the caller's array, so it must be given one that lives as long as the set, as
// the constants above do, and not a temporary list.
constexpr TypeSet Listed(std::span<const int> types) { return {TypeSet::Listed, types}; }

// The two log levels of thresholdGuardLog: the KELO3 row takes this one, the KELO3JUV, Morra and
// VORQ rows the debug level.
constexpr int kLogInfo = base::LogInfo;
constexpr int kLogDebug = base::LogDebug;

// The table ------------------------------------------------------------------------------------
constexpr FamilyTraits kFamilies[] = {
    {
        .family = ModelFamily::Kelo12,
        .className = "CKelo12DeviceHandler",
        .deviceTypes = kKelo12Types,
        .inputs = 1, .outputs = 2, .clipboard = {1, 2, 0}, .speakerMarks = 2, .resetOutputs = 2, .limiterId = 28,
        .speakersAfterPresets = false, .speakerChoices = false, .storesSpeakerToDisk = false,
        .presetAnswersDefault = true, .invalidPresetLogClass = "Z6DeviceHandler",
        .variant1 = true, .loadedShowsPresetsOnly = true, .reconnectWrites = true,
        .preamble = {kProcessorSteps, 2, kProcessorClosing},
        .init = {.outputResets = 2, .groupSlots = kSlots1},
        .mute = {10, 10}, .answersDaisyChain = true,
        .errorDrops = ErrorDrops::Id18, .dropsAnswersWhileRemoving = true,
        .levelIds = kLevelIds, .speakerTestValues = 4, .speakerTestChannels = 4, .groupChannels = 1,
        .levelBlockChannels = 2, .logsCharWrites = true,
        .mergeLogsOwnId = true, .baseSystemEntry = true,
        .longReads = kStateRead, .shortReads = kKelo12ShortReads, .valueRules = kKelo12Blocks,
        .levelRules = kKelo12Blocks, .statusBits = 2, .statusHigh = 4, .status2 = Status2Layout::Kelo12,
        .readings = {6, 4, 2},
    },
    {
        .family = ModelFamily::Kelo44,
        .className = "CKelo44DeviceHandler",
        .deviceTypes = kKelo44Types,
        .inputs = 4, .outputs = 4, .clipboard = {4, 4, 0}, .speakerMarks = 4, .resetOutputs = 4, .limiterId = 28,
        .speakerTypes = kKeloSpeakerTypes, .constructorSpeakers = kAskHasSpeakers, .speakerExportChannels = 4,
        .speakerAnswerChannels = 4, .clearsSpeakerMarks = true, .speakerAnswersToo = true, .renamesPresets = true,
        .selectors = SelectorKind::Kelo,
        .variant1 = true, .addressOnLoaded = true, .reconnectWrites = true,
        .preamble = {kProcessorSteps, 4, kProcessorClosing},
        .init = {.speakerNames = kAll, .sevenReset = true, .outputResets = 4, .speakerChoices = kAskHasSpeakers,
                 .groupSlots = kSlots4},
        .mute = {10, 13}, .answersDaisyChain = true,
        .errorDrops = ErrorDrops::Id18, .mirrorsLevel10 = true, .textRoute = TextRoute::NotifyAndData,
        .status6 = Status6Rule::PairMaximum,
        .linkB = true, .levelIds = kLevelIds, .speakerTestValues = 4, .speakerTestChannels = 4,
        .logsCharWrites = true,
        .merge = {true, kMergeKelo44Plain, kMergeKelo44Command},
        .longReads = kKeloLongReads, .shortReads = kKeloShortReads, .valueRules = kKelo44Values,
        .levelRules = kKelo44Levels, .statusBits = 4, .statusHigh = 4, .status2 = Status2Layout::Kelo4x,
    },
    {
        .family = ModelFamily::Kelo24,
        .className = "CKelo24DeviceHandler",
        .deviceTypes = kKelo24Types,
        .inputs = 2, .outputs = 4, .clipboard = {2, 4, 0}, .speakerMarks = 4, .resetOutputs = 4, .limiterId = 28,
        .speakerTypes = kKeloSpeakerTypes, .constructorSpeakers = kAskHasSpeakers, .speakerExportChannels = 4,
        .speakerAnswerChannels = 4, .clearsSpeakerMarks = true, .renamesPresets = true,
        .selectors = SelectorKind::Kelo,
        .variant1 = true, .addressOnLoaded = true, .reconnectWrites = true,
        .preamble = {kProcessorSteps, 4, kProcessorClosing},
        .init = {.speakerNames = kAll, .sevenReset = true, .outputResets = 4, .speakerChoices = kAskHasSpeakers,
                 .groupSlots = kSlots2},
        .mute = {10, 11}, .answersDaisyChain = true,
        .errorDrops = ErrorDrops::Id18, .mirrorsLevel10 = true, .status6 = Status6Rule::PairMaximum,
        .rangeChannels = {2, 4, 0},
        .levelIds = kKelo24LevelIds, .speakerTestValues = 4, .speakerTestChannels = 4, .groupChannels = 2,
        .logsCharWrites = true,
        .merge = {true, kMergeKelo24Plain, kMergeKelo24Command}, .emptySlotsTail = true,
        .longReads = kKeloLongReads, .shortReads = kKeloShortReads, .valueRules = kKelo24Blocks,
        .levelRules = kKelo24Blocks, .statusBits = 4, .statusHigh = 4, .status2 = Status2Layout::Kelo4x,
    },
    {
        .family = ModelFamily::Kelo2S,
        .className = "CKelo2SDeviceHandler",
        .deviceTypes = kKelo2STypes,
        .inputs = 2, .outputs = 4, .clipboard = {2, 4, 0}, .speakerMarks = 4, .resetOutputs = 4, .limiterId = 28,
        .speakersAfterPresets = false, .speakerChoices = false, .storesSpeakerToDisk = false,
        .presetAnswersDefault = true, .invalidPresetLogClass = "Z6DeviceHandler",
        .variant1 = true, .loadedShowsPresetsOnly = true, .reconnectWrites = true,
        .preamble = {kProcessorSteps, 4, kProcessorClosing},
        .init = {.outputResets = 4, .groupSlots = kSlots2},
        .mute = {14, 17},
        .levelIds = kLevelIds, .speakerTestValues = 4, .speakerTestChannels = 4, .groupChannels = 2,
        .mergeLogsOwnId = true, .baseSystemEntry = true,
        .longReads = kStateRead, .valueRules = kKelo2SBlocks, .levelRules = kKelo2SBlocks, .statusBits = 4,
        .statusHigh = 4, .status2 = Status2Layout::Kelo2S,
    },
    {
        .family = ModelFamily::KELO3JUV,
        .className = "KELO3JUVDeviceHandler",
        .deviceTypes = kJuvTypes,
        .inputs = 4, .outputs = 4, .clipboard = {2, 8, 0}, .speakerMarks = 8, .resetOutputs = 8, .limiterId = 29,
        .beam = &kJuvBeam,
        .speakerExportChannels = 4, .speakerAnswerChannels = 8, .translatesEmptyName = true,
        .invalidPresetLogClass = "Z6DeviceHandler",
        .addressOnLoaded = true, .outputSumsOnLoaded = 8, .linkedSignal = LinkedSignal::Own,
        .preamble = {kJuvSteps, 8, {}},
        .init = {.outputResets = 8, .stepDown = true, .stepDownFirst = true, .arrayBase = 14, .groupSlots = kSlots2,
                 .linkAfterGroups = true},
        .mute = {14, 21, true},
        .errorDrops = ErrorDrops::BeamObjects, .textRoute = TextRoute::Data, .status6 = Status6Rule::PairMaximum,
        .rangeChannels = {2, 8, 0},
        .levelIds = kLevelIds, .levelBlockChannels = 8, .thresholdGuardFrom = 29, .thresholdGuardLog = kLogDebug,
        .stopsOnEmptyValues = true,
        .longReads = kJuvLongReads, .valueRules = kJuvValues,
    },
    {
        .family = ModelFamily::KELO3,
        .className = "KELO3DeviceHandler",
        .deviceTypes = kKelo3Types,
        .inputs = 4, .outputs = 4, .clipboard = {4, 4, 0}, .speakerMarks = 4, .resetOutputs = 4, .limiterId = 28,
        .speakerTypes = kKelo3SpeakerTypes, .constructorSpeakers = kAskHasSpeakers, .speakerExportChannels = 4,
        .speakerAnswerChannels = 4, .clearsSpeakerMarks = true, .renamesPresets = true,
        .invalidPresetLogClass = "Z6DeviceHandler", .selectors = SelectorKind::Kelo,
        .addressOnLoaded = true, .choicesOnReload = true,
        .preamble = {kKelo3Steps, 4, {}},
        .init = {.speakerNames = Listed(kKelo3SpeakerNames), .sevenReset = true, .outputResets = 4, .stepDown = true,
                 .speakerChoices = Listed(kKelo3SpeakerChoices), .groupSlots = kSlots4},
        .mute = {14, 17}, .answersDaisyChain = true,
        .errorDrops = ErrorDrops::Id18, .mirrorsLevel10 = true, .textRoute = TextRoute::Data,
        .status6 = Status6Rule::PairMaximum, .rangesAsLevels = true,
        .linkB = true, .levelIds = kLevelIds, .thresholdGuardFrom = 28, .thresholdGuardLog = kLogInfo,
        .merge = {true, kMergeKelo3Plain, kMergeKelo3Command}, .checksOwnTypes = true,
        .longReads = kKeloLongReads, .shortReads = kKeloShortReads, .valueRules = kKelo3Values,
        .combinedLevels = true, .statusBits = 4, .statusHigh = 4, .status2 = Status2Layout::KELO3,
    },
    {
        .family = ModelFamily::KELO88,
        .className = "KELO88Handler",
        .deviceTypes = kKelo88Types,
        .inputs = 8, .outputs = 8, .clipboard = {8, 8, 0}, .speakerMarks = 8, .resetOutputs = 8, .limiterId = 29,
        .speakerTypes = kType124, .constructorSpeakers = Listed(kType124), .speakerExportChannels = 8,
        .speakerAnswerChannels = 8, .clearsSpeakerMarks = true, .renamesPresets = true,
        .selectors = SelectorKind::Kelo88,
        .reconnectWrites = true, .choicesOnReload = true, .logsZeroSerial = true,
        .preamble = {kEightOutputSteps, 0, {}},
        .init = {.speakerNames = Listed(kType124), .outputResets = 8, .speakerChoices = Listed(kType124),
                 .clearSpeakerCountWithoutChoices = true, .groupSlots = kSlots8},
        .mute = {14, 21},
        .modePublications = true, .rangesAsLevels = true,
        .linkB = true, .levelIds = kLevelIds, .levelBlockChannels = 8,
        .merge = {true, kMergeKelo88Plain, kType124}, .misspeltMergeError = true, .baseSystemEntry = true,
        .valueRules = kKelo88Values, .levelRules = kEightBlocks, .readings = {24, 16, 8},
    },
    {
        .family = ModelFamily::Z6,
        .className = "Z6DeviceHandler",
        .deviceTypes = kZ6Types,
        .inputs = 4, .outputs = 8, .clipboard = {4, 8, 0}, .speakerMarks = 8, .resetOutputs = 8, .limiterId = 28,
        .speakerTypes = kZ6SpeakerTypes, .constructorSpeakers = Listed(kZ6SpeakerTypes), .speakerExportChannels = 8,
        .speakerAnswerChannels = 8, .clearsSpeakerMarks = true, .renamesPresets = true,
        .reconnectWrites = true, .choicesOnReload = true, .logsZeroSerial = true,
        .preamble = {kEightOutputSteps, 0, {}},
        .init = {.speakerNames = Listed(kType102), .outputResets = 8, .speakerChoices = Listed(kZ6SpeakerTypes),
                 .clearSpeakerCountWithoutChoices = true, .groupSlots = kSlots4},
        .mute = {14, 21},
        .modePublications = true, .rangesAsLevels = true,
        .linkB = true, .levelIds = kLevelIds, .levelBlockChannels = 8,
        .merge = {true, kMergeZ6Plain, kZ6SpeakerTypes}, .misspeltMergeError = true, .baseSystemEntry = true,
        .valueRules = kEightBlocks, .levelRules = kEightBlocks, .readings = {24, 16, 8},
    },
    {
        .family = ModelFamily::Morra,
        .className = "TARVI_MorraBeamDeviceHandler",
        .deviceTypes = kMorraTypes,
        .inputs = 4, .outputs = 4, .clipboard = {2, 16, 0}, .speakerMarks = 16, .resetOutputs = 16, .limiterId = 29,
        .beam = &kMorraBeam,
        .speakerExportChannels = 4, .speakerAnswerChannels = 8, .invalidPresetLogClass = "Z6DeviceHandler",
        .addressOnLoaded = true, .outputSumsOnLoaded = 16, .linkedSignal = LinkedSignal::OfLinkedKey,
        .preamble = {kArraySteps, 0, {}},
        .init = {.outputResets = 16, .stepDown = true, .stepDownFirst = true, .arrayBase = 16, .linkAfterBase = true},
        .mute = {14, 29, true},
        .errorDrops = ErrorDrops::BeamObjects, .tracesAnswers = true, .inputNamesAsText = true,
        .textRoute = TextRoute::Data, .status6 = Status6Rule::ArrayTemperature, .rangeChannels = {2, 16, 0},
        .levelIds = kLevelIds, .speakerTestValues = 16, .levelBlockChannels = 0, .thresholdGuardFrom = 29,
        .thresholdGuardLog = kLogDebug,
        .longReads = kArrayLongReads, .valueRules = kMorraValues,
    },
    {
        .family = ModelFamily::VORQ,
        .className = "TARVI_VORQDeviceHandler",
        .deviceTypes = kVorqTypes,
        .inputs = 4, .outputs = 18, .clipboard = {2, 16, 0}, .speakerMarks = 18, .resetOutputs = 16, .limiterId = 29,
        .beam = &kVorqBeam,
        .speakerExportChannels = 4, .speakerAnswerChannels = 8, .invalidPresetLogClass = "Z6DeviceHandler",
        .addressOnLoaded = true, .outputSumsOnLoaded = 16, .linkedSignal = LinkedSignal::OfLinkedKey,
        .preamble = {kArraySteps, 0, {}},
        .init = {.outputResets = 16, .stepDown = true, .stepDownFirst = true, .arrayBase = 14, .arraySpeakers = 8},
        .mute = {14, 29, true},
        .errorDrops = ErrorDrops::BeamObjects, .tracesAnswers = true, .inputNamesAsText = true,
        .textRoute = TextRoute::Data, .status6 = Status6Rule::ArrayTemperature, .rangeChannels = {2, 16, 0},
        .levelIds = kLevelIds, .speakerTestValues = 16, .levelBlockChannels = 0, .thresholdGuardFrom = 29,
        .thresholdGuardLog = kLogDebug,
        .longReads = kArrayLongReads, .valueRules = kVorqValues,
    },
    {
        .family = ModelFamily::RWB,
        .className = "RWBxxxDeviceHandler",
        .deviceTypes = kRwbTypes,
        .modelNameCounts = "RWB200", .largeCounts = {24, 12, 8}, .smallCounts = {12, 6, 4},
        .mixerLayout = true,
        .speakerExportChannels = 8, .storesSpeakerToDisk = false, .renamesPresets = true,
        .reconnectWrites = true, .choicesOnReload = true, .logsZeroSerial = true,
        .preamble = {kRwbSteps, 0, {}},
        .init = {.outputResets = -1},
        .mute = {40, -1},
        .modePublications = true,
        .linkA = false, .levelBlockChannels = 8,
        .merge = {true, kMergeRwbPlain, {}}, .misspeltMergeError = true,
    },
};

} // namespace

const FamilyTraits& TraitsOf(ModelFamily family)
{
    for (const FamilyTraits& row : kFamilies)
        if (row.family == family)
            return row;
    // A family without a row gets the first one, Kelo12, so the reference is always valid but does
    // not tell that the family was unknown. The order of the table matters here: another first row
    // would change this answer.
    return kFamilies[0];
}

// Inherits that fallback: a family without a row is given Kelo12's class name.
std::string_view ClassName(ModelFamily family) { return TraitsOf(family).className; }

// Sets family only when it returns true: 126 gives Kelo24, while 103, which is in no family list,
// returns false and leaves the caller's variable as it was.
bool FamilyOfType(int deviceType, ModelFamily& family)
{
    for (const FamilyTraits& row : kFamilies)
        if (IsListed(row.deviceTypes, deviceType)) {
            family = row.family;
            return true;
        }
    return false;
}

// An empty list holds no type, so a row that leaves its list out answers false for every device.
// The search is linear and the lists need no order.
bool IsListed(std::span<const int> types, int type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The counts of a handler and of its clipboard can differ: KELO3JUV has 4 inputs and 4 outputs but
// 2 and 8 on the clipboard, with 8 speaker marks. ClipboardChannelsOf takes just the clipboard
// part.
HandlerCounts CountsOf(const FamilyTraits& traits, std::string_view modelName)
{
    // An empty modelNameCounts means that the counts are fixed by the row, and the model name is
    // not looked at. The RWB row is the one that sets it.
    if (traits.modelNameCounts.empty())
        return {traits.inputs, traits.outputs, traits.clipboard, traits.speakerMarks};
    // The name must match exactly: "RWB200" gives 24 inputs, 12 outputs and 8 buses; another name,
    // an empty or longer one included, gives 12, 6 and 4.
    const ClipboardChannels& c = modelName == traits.modelNameCounts ? traits.largeCounts : traits.smallCounts;
    // The clipboard counts serve as the handler's counts too, and the speaker marks follow the
    // outputs: 12 for the large model, 6 for the small one.
    return {c.inputs, c.outputs, c, c.outputs};
}

} // namespace models
