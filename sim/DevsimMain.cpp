// devsim: runs simulated devices on loopback addresses until it is stopped (Ctrl+C).
#include "IOCP/IOCPConstants.h"
#include "comm/DiscoveryProtocol.h"
#include "discovery/DiscoveryResponder.h"
#include "platform/Ipv4Address.h"
#include "sim/DescriptionObjects.h"
#include "sim/DeviceModel.h"
#include "sim/ObjectFile.h"
#include "sim/ProbeIdentity.h"
#include "sim/Simulator.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <poll.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <chrono>
#include <vector>

namespace {

// Set by the signal handler and read by the waiting loop in main. A volatile sig_atomic_t is a
// type the language lets a handler write, and volatile makes the loop read it anew on each pass.
volatile std::sig_atomic_t stopRequested = 0;

// Does no more than set the flag, because printing, locking or stopping threads is not allowed in
// a signal handler. The orderly stop is left to main, which leaves its loop once it sees the flag.
void OnSignal(int)
{
    stopRequested = 1;
}

// One set of values for the whole run: ParseOptions fills it, and main applies it alike to every
// device. The initial values stand for a switch that was not given. Where 0 is a meaningful value,
// as with --module or --push-count, -1 marks "not given"; the parser refuses negative numbers, so
// the command line cannot produce that mark.
struct Options {
    std::string address = "127.0.0.2";
    int port = iocp::kDefaultPort;
    int type = 110;
    int count = 1;
    std::string objects;
    std::string description = SONVARD_DATA_DIR "/dspobj.xml$";
    bool refuseStores = false;
    bool refuseLoad = false;
    bool refuseWrites = false;
    int extraId = -1; // objects (extraId, 0) to (extraId, extraCount - 1) beyond the description
    // While this stays 0, main's loop over the extra objects does not run, so the -1 in extraId is
    // never cast to a 16-bit id.
    int extraCount = 0;
    bool wrongToken = false;
    bool silent = false;
    bool keepAliveOnly = false;
    bool objectZeroOnly = false;
    int writeTimeMs = 0;
    int emptyFrameMs = 0;
    int lateMs = 0;
    int paceMs = 0;
    int lagGrowthMs = 0;
    int pushId = 0;
    int pushSid = 0;
    int pushMs = 0;
    bool pushNewObjects = false;
    int pushObjects = 1;
    std::vector<sim::ObjectList::Object> pushAlso;
    int pushForMs = 0;
    int pushBeginsWith = sim::PushWithLink;
    int pushFirstMs = -1;
    int pushPauseMs = 0;
    int pushCount = -1;
    int pushReadObjectsMs = 0;
    bool ackLoadLast = false;
    bool errors = false;
    int garbage = sim::GarbageNone;
    int dropAfter = 0;
    bool dropMidFrame = false;
    bool discovery = false;
    // With 0 the discovery ports are still looked up for manufacturer 0, the discovery identity
    // keeps its own default id, and the probe identity is given 1.
    int manufacturer = 0;
    std::string mac;
    std::string typeName;
    int module = -1;
    int rebindDelayMs = 0;
    bool netnsOk = false;
    bool untilEof = false;
    bool identity = false;
    int firstSerial = 1000;
    std::string firmware; // "version.revision"; empty: the one the description was made for
    int seed = 1;
};

// Goes to stdout for --help and to stderr after an unknown option, there as the argument of a %s,
// so a percent sign in this text would print as it stands. Nothing ties it to ParseOptions: a
// switch added or changed there has to be changed here too.
const char* const kUsage =
    "Usage: devsim [options]\n"
    "Runs simulated devices, each on its own loopback address, until stopped (Ctrl+C).\n"
    "\n"
    "Options:\n"
    "  --address A       first device address (default 127.0.0.2; loopback only,\n"
    "                    see --netns-ok)\n"
    "  --port P          TCP port of every device (default 2101; 0 picks free ports)\n"
    "  --type T          device type (default 110)\n"
    "  --count N         number of devices, on consecutive addresses (default 1)\n"
    "  --description F   device description file, plain or enciphered (name ending in '$')\n"
    "                    (default: the enciphered one of the build tree's program folder)\n"
    "  --objects FILE    the same objects for every type from FILE instead of a description;\n"
    "                    lines: '<id> <sid> int|float <values...>' or '<id> <sid> text <chars>'\n"
    "  --help            this text\n"
    "\n"
    "Discovery:\n"
    "  --discovery       answer UDP discovery for every device; a change of address moves\n"
    "                    the device's TCP listener to the new address\n"
    "  --manufacturer N  manufacturer id: discovery ports and reply form (default 0)\n"
    "  --mac HEX12       MAC of the first device, further devices count up\n"
    "                    (default 0200 followed by the device address in hex)\n"
    "  --type-name NAME  type name in discovery replies (default: the description's name of\n"
    "                    the type, else SIM-<type>)\n"
    "  --module N        module number in discovery replies (default none)\n"
    "  --rebind-delay MS a change of address takes effect MS milliseconds later; the\n"
    "                    device answers no discovery meanwhile (a slow re-bind)\n"
    "  --identity        answer the program's scan probe with identity objects (serial\n"
    "                    1000 + n, user name SIM-<n + 1>, the firmware the description was\n"
    "                    made for); the probe uses port 2000\n"
    "  --serial S        with --identity: serial numbers S + n and user names SIM-<S + n>\n"
    "                    (several simulators then give distinct devices)\n"
    "  --firmware V.R    with --identity: the firmware version and revision the devices\n"
    "                    report (the program's own release of a type is one revision newer\n"
    "                    than its description's)\n"
    "  --seed N          seed of the programme the devices play (default 1; each device\n"
    "                    mixes it with its address)\n"
    "  --extra-objects ID:N  also hold objects (ID, 0) to (ID, N - 1), one integer each,\n"
    "                    that the description does not name (a newer firmware's); a load of\n"
    "                    all values sends them in their place\n"
    "\n"
    "Test harness switches:\n"
    "  --netns-ok        allow addresses outside 127.0.0.0/8; only inside a network\n"
    "                    namespace made for tests\n"
    "  --until-eof       also stop when standard input ends\n"
    "\n"
    "Fault switches (apply to every device):\n"
    "  --silent          take requests, answer nothing\n"
    "  --late MS         answer MS milliseconds late (answers stay in order)\n"
    "  --pace MS         answer one packet each MS milliseconds, each in a frame of its\n"
    "                    own (a device slower than it is asked; answers stay in order)\n"
    "  --lag-growth MS   answer MS milliseconds later for every second the link has run\n"
    "                    (a device falling ever further behind; answers stay in order)\n"
    "  --push ID:SID:MS  send the value of object (ID, SID) unasked each MS milliseconds,\n"
    "                    ahead of the answers waiting to leave\n"
    "  --push-new-objects  each push names the next object, SID, SID + 1 and on; one the\n"
    "                    device does not hold goes as one 32-bit 0\n"
    "  --push-objects N  otherwise each push names the next of N objects, SID to\n"
    "                    SID + N - 1, in turn\n"
    "  --push-also ID:SID[,ID:SID...]  each push also sends these objects, in the same\n"
    "                    frame (--push 9:2:500 --push-also 48:100,48:101,48:102,48:103,\n"
    "                    48:104: every object the live cycle reads, every 500 ms)\n"
    "  --push-with WHAT  the pushes on a link begin with: link (at once, the default),\n"
    "                    write (the first write the device receives), load (its load\n"
    "                    command: pushes from the start of a load)\n"
    "  --push-first MS   the first push MS milliseconds after the pushes began (default:\n"
    "                    one period after)\n"
    "  --push-for MS     the pushes on a link stop MS milliseconds after they began on it\n"
    "  --push-pause MS   pushes in bursts: once stopped (--push-for), they begin again MS\n"
    "                    milliseconds later, or with the next write or load command after\n"
    "                    that (--push-with)\n"
    "  --push-count N    push N times in all, then no more (1: once, a period after the\n"
    "                    first link came up)\n"
    "  --push-read-objects MS  send the value of each object read once more, unasked,\n"
    "                    MS milliseconds after its answer left\n"
    "  --errors          answer every request with an error\n"
    "  --garbage         send bad bytes before every answer frame\n"
    "  --garbage-only    send bad bytes instead of every answer frame\n"
    "  --drop-after N    drop the link after N received frames\n"
    "  --drop-mid-frame  when dropping, send half an answer frame first\n"
    "  --refuse-stores   answer the preset and speaker store commands with an error\n"
    "  --refuse-load     answer the load command (1 to (1, 100)) with an error, send nothing\n"
    "  --refuse-writes   answer every write with an error, when done with it (--write-time),\n"
    "                    store nothing; reads are answered as before\n"
    "  --wrong-token     report another daisy-chain token than the one received\n"
    "  --keepalive-only  answer the link's keep-alive only, no other request; the pushes\n"
    "                    go on (a device hung behind a live network side)\n"
    "  --object-zero-only  answer reads of object 0 only (with an error), no other request;\n"
    "                    the pushes go on\n"
    "  --write-time MS   work MS milliseconds on each write, one after the other; each\n"
    "                    write is answered when it is done, the requests behind it then\n"
    "  --ack-load-last   acknowledge the load command (1 to (1, 100)) after its values,\n"
    "                    not before them\n"
    "  --empty-frames MS send an empty frame on every link each MS milliseconds, also\n"
    "                    with --silent\n";

// Accepts text that is one decimal number from its first character to its last. A leading minus is
// read, so callers check the range themselves; a plus sign, a leading space, empty text or a
// number beyond int gives false. Use value only after true, since it may have been changed before
// a refusal.
bool ParseInt(const char* text, int& value)
{
    const std::string_view word(text);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Both tests are needed: for "12x" from_chars reports success with value 12 and end at the x,
    // and only the comparison of end with the end of the text refuses it.
    return ec == std::errc() && end == word.data() + word.size();
}

// "version.revision", each fitting the 16 bits a device reports it in.
bool IsFirmwareText(const std::string& text)
{
    // Splits at the first dot, so "1.2.3" leaves "2.3" as the revision, which ParseInt refuses.
    // "1." fails on its empty second half, and text without a dot fails before either half is
    // parsed.
    const size_t dot = text.find('.');
    int version = -1;
    int revision = -1;
    return dot != std::string::npos && ParseInt(text.substr(0, dot).c_str(), version) &&
           ParseInt(text.substr(dot + 1).c_str(), revision) && version >= 0 && version <= 0xFFFF && revision >= 0 &&
           revision <= 0xFFFF;
}

// "id:sid:ms", each a non-negative number (ids and sub-ids of 16 bits).
bool ParsePush(const std::string& text, Options& options)
{
    const size_t first = text.find(':');
    // Without a first colon, second takes over npos instead of searching on: npos + 1 wraps to 0
    // and would start the search at the beginning again. That way the single test of second below
    // covers both missing colons.
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    int id = -1;
    int sid = -1;
    int ms = -1;
    // For "9:2:500" the colons are at 1 and 3, so the parts are "9", then one character from
    // position 2, "2", and the rest, "500". A third colon ends up in the last part and makes it
    // fail. A period of 0 is accepted.
    if (!ParseInt(text.substr(0, first).c_str(), id)
        || !ParseInt(text.substr(first + 1, second - first - 1).c_str(), sid)
        || !ParseInt(text.substr(second + 1).c_str(), ms) || id < 0 || id > 0xFFFF || sid < 0 || sid > 0xFFFF
        || ms < 0)
        return false;
    // Written only after all three parts have passed, so refused text leaves the options as they
    // were.
    options.pushId = id;
    options.pushSid = sid;
    options.pushMs = ms;
    return true;
}

// "id:sid[,id:sid...]", ids and sub-ids of 16 bits.
bool ParseObjectList(const std::string& text, std::vector<sim::ObjectList::Object>& objects)
{
    // A repeated --push-also therefore replaces the earlier list instead of adding to it. After a
    // false return the list may hold the items before the bad one; ParseOptions gives up then, so
    // they are not used.
    objects.clear();
    std::size_t begin = 0;
    for (;;) {
        // The last item has no comma after it, and min turns the npos of that search into the end
        // of the text. In "48:100,48:101" the first end is 6 and the next begin 7; the second
        // search finds nothing, so end becomes 13, the size, and the loop finishes after that
        // item.
        const std::size_t end = std::min(text.find(',', begin), text.size());
        const std::string item = text.substr(begin, end - begin);
        const std::size_t colon = item.find(':');
        int id = -1;
        int sid = -1;
        // Empty items are refused here because they have no colon. That covers empty text, two
        // commas in a row and a trailing comma: after "48:100," begin equals the size, where
        // substr still gives an empty string rather than throwing.
        if (colon == std::string::npos || !ParseInt(item.substr(0, colon).c_str(), id)
            || !ParseInt(item.substr(colon + 1).c_str(), sid) || id < 0 || id > 0xFFFF || sid < 0 || sid > 0xFFFF)
            return false;
        objects.emplace_back(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(sid));
        if (end == text.size())
            return true;
        begin = end + 1;
    }
}

// "id:count", an object id of 16 bits and how many sub-ids from 0 (at most 65536).
bool ParseExtraObjects(const std::string& text, Options& options)
{
    const size_t colon = text.find(':');
    int id = -1;
    int count = -1;
    // The limit for count is one higher than the one for id because it is a number of objects:
    // with 65536 of them the last sub-id is 65535, which still fits the 16 bits main casts it to.
    if (colon == std::string::npos || !ParseInt(text.substr(0, colon).c_str(), id)
        || !ParseInt(text.substr(colon + 1).c_str(), count) || id < 0 || id > 0xFFFF || count < 0 || count > 0x10000)
        return false;
    options.extraId = id;
    options.extraCount = count;
    return true;
}

// 0 run, 1 help shown, -1 bad arguments.
int ParseOptions(int argc, char** argv, Options& options)
{
    // Works from left to right, so a switch given twice keeps its last value. A branch that takes
    // a value steps i on to it, and the loop's own step then passes over it. --help ends the
    // parsing where it stands, so a bad option before it is still reported and one after it is not
    // looked at.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // Each branch that needs a value also asks for this. When such a switch is the last word,
        // its branch is passed by and it lands in the final else, which is why the message there
        // says "unknown or incomplete".
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--errors") {
            options.errors = true;
        } else if (arg == "--garbage") {
            // --garbage and --garbage-only set the same field, so they exclude each other and the
            // later one on the command line counts.
            options.garbage = sim::GarbagePrefix;
        } else if (arg == "--garbage-only") {
            options.garbage = sim::GarbageReplace;
        } else if (arg == "--drop-mid-frame") {
            options.dropMidFrame = true;
        } else if (arg == "--refuse-stores") {
            options.refuseStores = true;
        } else if (arg == "--refuse-load") {
            options.refuseLoad = true;
        } else if (arg == "--refuse-writes") {
            options.refuseWrites = true;
        } else if (arg == "--push-with" && hasValue) {
            const std::string_view what(argv[++i]);
            if (what == "link")
                options.pushBeginsWith = sim::PushWithLink;
            else if (what == "write")
                options.pushBeginsWith = sim::PushWithWrite;
            else if (what == "load")
                options.pushBeginsWith = sim::PushWithLoad;
            else {
                std::fprintf(stderr, "devsim: bad value for --push-with (link, write or load)\n");
                return -1;
            }
        } else if (arg == "--extra-objects" && hasValue) {
            if (!ParseExtraObjects(argv[++i], options)) {
                std::fprintf(stderr, "devsim: bad value for --extra-objects (id:count)\n");
                return -1;
            }
        } else if (arg == "--wrong-token") {
            options.wrongToken = true;
        } else if (arg == "--keepalive-only") {
            options.keepAliveOnly = true;
        } else if (arg == "--object-zero-only") {
            options.objectZeroOnly = true;
        } else if (arg == "--push-new-objects") {
            options.pushNewObjects = true;
        } else if (arg == "--ack-load-last") {
            options.ackLoadLast = true;
        } else if (arg == "--push-also" && hasValue) {
            if (!ParseObjectList(argv[++i], options.pushAlso)) {
                std::fprintf(stderr, "devsim: bad value for --push-also (id:sid[,id:sid...])\n");
                return -1;
            }
        } else if (arg == "--discovery") {
            options.discovery = true;
        } else if (arg == "--netns-ok") {
            options.netnsOk = true;
        } else if (arg == "--until-eof") {
            options.untilEof = true;
        } else if (arg == "--identity") {
            options.identity = true;
        } else if (arg == "--mac" && hasValue) {
            options.mac = argv[++i];
            // Checked while parsing, so that a bad MAC ends the program with the usage exit code
            // before any device exists, and StartDiscovery can pass the text on without a check of
            // its own.
            if (!comm::IsHexMac(options.mac)) {
                std::fprintf(stderr, "devsim: bad value for --mac\n");
                return -1;
            }
        } else if (arg == "--firmware" && hasValue) {
            options.firmware = argv[++i];
            if (!IsFirmwareText(options.firmware)) {
                std::fprintf(stderr, "devsim: bad value for --firmware (version.revision, each 0 to 65535)\n");
                return -1;
            }
        } else if (arg == "--push" && hasValue) {
            if (!ParsePush(argv[++i], options)) {
                std::fprintf(stderr, "devsim: bad value for --push (id:sid:ms)\n");
                return -1;
            }
        } else if (arg == "--type-name" && hasValue) {
            options.typeName = argv[++i];
        } else if (arg == "--address" && hasValue) {
            options.address = argv[++i];
        } else if (arg == "--objects" && hasValue) {
            options.objects = argv[++i];
        } else if (arg == "--description" && hasValue) {
            options.description = argv[++i];
        } else if (hasValue && (arg == "--port" || arg == "--type" || arg == "--count"
                                || arg == "--late" || arg == "--pace" || arg == "--lag-growth" || arg == "--drop-after"
                                || arg == "--manufacturer" || arg == "--module" || arg == "--serial"
                                || arg == "--rebind-delay" || arg == "--empty-frames"
                                || arg == "--seed" || arg == "--write-time" || arg == "--push-objects"
                                || arg == "--push-for" || arg == "--push-count" || arg == "--push-read-objects"
                                || arg == "--push-first" || arg == "--push-pause")) {
            // The switches with a plain number share one parse and one refusal of negative values;
            // what differs is only the field that receives the number.
            int value = 0;
            if (!ParseInt(argv[++i], value) || value < 0) {
                // The parse above has already moved i to the value, so the switch to name in the
                // message is the word before it.
                std::fprintf(stderr, "devsim: bad value for %s\n", argv[i - 1]);
                return -1;
            }
            // These names have to match the list in the condition above. The closing else belongs
            // to --drop-after, so a switch added to that list but not to this chain would silently
            // set dropAfter.
            if (arg == "--port")
                options.port = value;
            else if (arg == "--type")
                options.type = value;
            else if (arg == "--count")
                options.count = value;
            else if (arg == "--late")
                options.lateMs = value;
            else if (arg == "--pace")
                options.paceMs = value;
            else if (arg == "--lag-growth")
                options.lagGrowthMs = value;
            else if (arg == "--manufacturer")
                options.manufacturer = value;
            else if (arg == "--module")
                options.module = value;
            else if (arg == "--rebind-delay")
                options.rebindDelayMs = value;
            else if (arg == "--serial")
                options.firstSerial = value;
            else if (arg == "--seed")
                options.seed = value;
            else if (arg == "--write-time")
                options.writeTimeMs = value;
            else if (arg == "--empty-frames")
                options.emptyFrameMs = value;
            else if (arg == "--push-objects")
                options.pushObjects = value;
            else if (arg == "--push-for")
                options.pushForMs = value;
            else if (arg == "--push-count")
                options.pushCount = value;
            else if (arg == "--push-read-objects")
                options.pushReadObjectsMs = value;
            else if (arg == "--push-first")
                options.pushFirstMs = value;
            else if (arg == "--push-pause")
                options.pushPauseMs = value;
            else
                options.dropAfter = value;
        } else {
            std::fprintf(stderr, "devsim: unknown or incomplete option %s\n%s", argv[i], kUsage);
            return -1;
        }
    }
    return 0;
}

// Carries the fault options over into one device. Main calls it for every device before the
// simulator starts, so the faults hold from the first link on. The other options do not pass
// through here: main, PutIdentity and StartDiscovery use them directly. A new fault switch that is
// parsed but not copied here has no effect.
void ApplyFaults(sim::SimDevice& device, const Options& options)
{
    sim::DeviceFaults& faults = device.Faults();
    faults.silent = options.silent;
    faults.answerDelayMs = options.lateMs;
    faults.answerPaceMs = options.paceMs;
    faults.lagGrowthMsPerSecond = options.lagGrowthMs;
    // The casts to 16 bits lose nothing, since ParsePush lets no id or sub-id above 65535 through
    // and the default is 0.
    faults.pushId = static_cast<std::uint16_t>(options.pushId);
    faults.pushSid = static_cast<std::uint16_t>(options.pushSid);
    faults.pushPeriodMs = options.pushMs;
    faults.pushNewObjects = options.pushNewObjects;
    faults.pushObjects = options.pushObjects;
    faults.pushAlso.Set(options.pushAlso);
    faults.pushForMs = options.pushForMs;
    faults.pushBeginsWith = options.pushBeginsWith;
    faults.pushFirstMs = options.pushFirstMs;
    faults.pushPauseMs = options.pushPauseMs;
    faults.pushesLeft = options.pushCount;
    faults.pushReadObjectsMs = options.pushReadObjectsMs;
    faults.ackLoadAfterValues = options.ackLoadLast;
    faults.errorAnswers = options.errors;
    faults.garbage = options.garbage;
    faults.dropAfterFrames = options.dropAfter;
    faults.dropMidFrame = options.dropMidFrame;
    faults.refuseStores = options.refuseStores;
    faults.refuseLoadAll = options.refuseLoad;
    faults.refuseWrites = options.refuseWrites;
    faults.wrongChainToken = options.wrongToken;
    faults.keepAliveOnly = options.keepAliveOnly;
    faults.objectZeroOnly = options.objectZeroOnly;
    faults.writeTimeMs = options.writeTimeMs;
    faults.emptyFramePeriodMs = options.emptyFrameMs;
}

// Stores in the device the objects that answer the program's scan probe. It starts from the
// default identity for the index and changes serial number and user name only when --serial asks
// for others. Main has filled in the type name by then, so the SIM- name built here serves only a
// caller that has not.
void PutIdentity(sim::SimDevice& device, int index, const Options& options, const sim::DescribedFirmware& firmware)
{
    const std::string typeName = options.typeName.empty() ? "SIM-" + std::to_string(options.type) : options.typeName;
    const std::uint32_t address = platform::ParseIpv4(device.Address()).value_or(0);
    sim::ProbeIdentity identity = sim::DefaultProbeIdentity(index, address, typeName,
                                                            options.manufacturer != 0 ? options.manufacturer : 1,
                                                            firmware);
    // Taking the index off the device's serial gives the first serial of the default series, 1000
    // by the usage text. With --serial 5000, the device at index 2 gets 5002 and the name
    // SIM-5002. With --serial 1000 the series are equal, and the default user names, counted from
    // 1, stay as they are.
    if (options.firstSerial != identity.serial - index) {
        identity.serial = options.firstSerial + index;
        identity.userName = "SIM-" + std::to_string(identity.serial);
    }
    sim::PutProbeIdentity(device.Store(), identity);
}

// Builds a responder that announces every device, and returns null when it cannot start. Its
// callback for a change of address keeps a reference to the simulator, so the simulator has to
// outlive the responder; main declares the simulator first and stops the responder before it.
std::unique_ptr<sim::DiscoveryResponder> StartDiscovery(sim::Simulator& simulator, const Options& options)
{
    const comm::DiscoveryPorts ports = comm::DiscoveryPortsFor(options.manufacturer);
    auto responder = std::make_unique<sim::DiscoveryResponder>(ports.first, ports.second);
    // Devices are added in the simulator's order because the callbacks below get the responder's
    // device number and use it as the simulator's index. Skipping or reordering one here would
    // move the wrong device.
    for (int i = 0; i < simulator.DeviceCount(); ++i) {
        sim::SimDeviceIdentity identity;
        identity.typeName = options.typeName;
        identity.address = platform::ParseIpv4(simulator.Device(i).Address()).value_or(0);
        identity.mac = sim::DeviceMac(identity.address, i, options.mac);
        // Module and manufacturer are set only when given, so that otherwise the identity keeps
        // its own defaults. Module 0 counts as given, manufacturer 0 does not.
        if (options.module >= 0)
            identity.moduleNumber = options.module;
        if (options.manufacturer != 0)
            identity.manufacturerId = options.manufacturer;
        // Has to come before AddDevice, which is handed the identity by move; its strings cannot
        // be relied on afterwards.
        std::printf("device %d: discovery as %s, MAC %s\n", i, identity.typeName.c_str(), identity.mac.c_str());
        const size_t added = responder->AddDevice(std::move(identity));
        responder->SetRebindDelay(added, std::chrono::milliseconds(options.rebindDelayMs));
    }
    // The result tells the responder whether the device really moved: false when the simulator
    // could not take the new address, with the reason on stderr. Address and port are asked from
    // the device again after the move, so the line shows where it can now be reached.
    responder->SetWhenChangeIp([&simulator](std::size_t device, std::uint32_t address) {
        std::string error;
        const int index = static_cast<int>(device);
        if (!simulator.MoveDevice(index, platform::FormatIpv4(address), error)) {
            std::fprintf(stderr, "devsim: device %d: change of address refused: %s\n", index, error.c_str());
            return false;
        }
        std::printf("device %d: moved to %s:%d\n", index, simulator.Device(index).Address().c_str(),
                    simulator.Device(index).Port());
        // When stdout is a pipe or a file it is buffered in blocks, and without the flush a test
        // reading along would not see the move until much later.
        std::fflush(stdout);
        return true;
    });
    responder->SetWhenNotify([](std::size_t device) {
        std::printf("device %zu: notify\n", device);
        std::fflush(stdout);
    });
    // Started last, when the devices and both callbacks are in place, so no request meets a
    // half-prepared responder.
    if (!responder->Start())
        return nullptr;
    return responder;
}

// The objects of the devices: an object file for every type, or the description's types.
std::unique_ptr<sim::ObjectSource> LoadSource(const Options& options, std::string& error)
{
    // An object file takes precedence: when one is named, the description is not opened, not even
    // for type names.
    if (!options.objects.empty()) {
        auto file = std::make_unique<sim::ObjectFile>();
        if (!file->Load(options.objects, error))
            return nullptr;
        return file;
    }
    auto description = std::make_unique<sim::DescriptionObjects>();
    if (!description->Load(options.description, error))
        return nullptr;
    // Only a warning, because such a device can still be run: it keeps its address and link and
    // can hold the identity or extra objects of the command line.
    if (!description->Describes(options.type))
        std::fprintf(stderr, "devsim: type %d is not in %s; it has no described objects\n",
                     options.type, options.description.c_str());
    return description;
}

// Waits up to 100 ms; true when standard input ended.
bool InputEnded()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // Covers both the timeout (0) and an interrupted wait (-1). A Ctrl+C during the wait thus
    // comes back as "not ended", and main's loop finds the stop flag on its next test.
    if (poll(&input, 1, 100) <= 0)
        return false;
    char chunk[256];
    // What was typed or piped in is read and dropped; left unread, it would make poll return at
    // once every time and hide the end behind it. A closed pipe gives 0, and a read error also
    // counts as the end. Input longer than the buffer is taken up by the next calls.
    return read(STDIN_FILENO, chunk, sizeof chunk) <= 0;
}

} // namespace

// Sets everything up before anything is served: options, object source, devices, then their faults
// and extra objects, and only then the simulator and discovery. After that it just waits for a
// signal or, with --until-eof, the end of input. The exit code is 0 after help or an orderly stop,
// 2 for bad arguments, and 1 when the objects, the devices or the discovery ports could not be set
// up.
int main(int argc, char** argv)
{
    Options options;
    const int parsed = ParseOptions(argc, argv, options);
    if (parsed != 0)
        return parsed > 0 ? 0 : 2;

    std::string error;
    // Declared before the simulator, which is built on a reference to it, so that it is destroyed
    // after the simulator.
    std::unique_ptr<sim::ObjectSource> source = LoadSource(options, error);
    if (!source) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    sim::Simulator simulator(*source);
    // The devices follow the type name they announce (the RWB family's counts depend on it).
    simulator.SetProgrammeSeed(std::uint32_t(options.seed));
    // Gets the type name exactly as typed, empty without --type-name. The fallback name is filled
    // in only below; moving that block up would hand the models a name the user did not give.
    simulator.UseDeviceModels(options.typeName);
    if (options.typeName.empty()) {
        // From here on the type name is not empty: it is the one given, else the description's,
        // else one made from the number, such as SIM-110 for type 110. Discovery and the probe
        // identity rely on this.
        const std::string described = source->ProfileOf(options.type).name;
        options.typeName = described.empty() ? "SIM-" + std::to_string(options.type) : described;
    }
    // Comes before AddDevices, since that call already receives the first address.
    if (options.netnsOk)
        simulator.AllowNonLoopback();
    if (!simulator.AddDevices(options.address, options.port, options.type, options.count, error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < simulator.DeviceCount(); ++i) {
        ApplyFaults(simulator.Device(i), options);
        // Each extra object holds its own sub-id as its value: --extra-objects 200:3 puts 0, 1 and
        // 2 into (200, 0), (200, 1) and (200, 2), so a value that arrives shows which object it
        // came from.
        for (int sid = 0; sid < options.extraCount; ++sid)
            simulator.Device(i).Store().Put(sim::SimObject::Ints(static_cast<std::uint16_t>(options.extraId),
                                                                 static_cast<std::uint16_t>(sid), {sid}));
        // The described type name is paired with the text of --firmware or, without it, with the
        // release named in the description; the switch changes the release alone.
        if (options.identity)
            PutIdentity(simulator.Device(i), i, options,
                        {source->ProfileOf(options.type).name,
                         options.firmware.empty() ? source->ProfileOf(options.type).software : options.firmware});
        const sim::DeviceModel* model = simulator.Model(i);
        // The port is asked from the device because --port 0 leaves the choice open, and this line
        // is where a user or test learns it. The temporary string around the label lives until
        // printf has returned, so its c_str stays valid for the call.
        std::printf("device %d: type %d (%s) on %s:%d", i, options.type,
                    model && model->Family() ? std::string(model->Family()->label).c_str() : "no model family",
                    simulator.Device(i).Address().c_str(), simulator.Device(i).Port());
        if (model && model->LinkId() != 0)
            std::printf(", daisy-chain link %d", model->LinkId());
        std::printf("\n");
    }

    // Installed before the start, so that a Ctrl+C during start-up is kept in the flag and ends
    // the loop below on its first test instead of killing the process.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    simulator.Start();
    std::unique_ptr<sim::DiscoveryResponder> responder;
    // The responder is created only with --discovery; otherwise the pointer stays null and the
    // stop below passes it by. It follows the simulator's start because a discovery request may
    // ask to move a device's listener.
    if (options.discovery && !(responder = StartDiscovery(simulator, options))) {
        std::fprintf(stderr, "devsim: cannot open the discovery ports\n");
        return 1;
    }
    // Pushes out the device lines before the wait. A test that reads them through a pipe then
    // knows that the simulator, and discovery if asked for, has been started.
    std::fflush(stdout);
    // Either way of waiting takes about 100 ms at most, which bounds how long a stop request goes
    // unnoticed without keeping the processor busy.
    while (!stopRequested) {
        if (!options.untilEof)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        else if (InputEnded())
            break;
    }
    // Discovery goes first, since its callback moves devices of the simulator and should find it
    // still running.
    if (responder)
        responder->Stop();
    simulator.Stop();
    return 0;
}
