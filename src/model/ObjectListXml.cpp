/*
 * Reads object lists and device maps from XML trees and writes them back as text. A full reading
 * descends from the root through each objectlist to its head and body, and CreateObjectByDtype
 * then updates, copies or creates one object per element. An XmlReadBudget goes along to limit
 * objects and values. After a failure a list is restored from a copy or from clones of the objects
 * within reach, while a map is filled only at the end or, in the reading up to a fault, keeps what
 * came before.
 */
#include "model/ObjectListXml.h"

#include "base/Log.h"
#include "base/XmlReading.h"
#include "base/XmlWriter.h"
#include "model/XmlIntText.h"
#include "platform/Processors.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace model {
namespace {

constexpr int kEveryObjectMask = -1;
// Reading lists in parallel pays off from a few lists per thread.
constexpr std::size_t kListsPerWorker = 2;
constexpr std::size_t kMaxWorkers = 8;
constexpr std::string_view kGeneratedDescription = "Automatically generated";

template <std::size_t N>
bool Is(pugi::xml_node node, const char (&name)[N])
{
    return base::NameIs(node.name(), name);
}

// An object whose flag word is 0 shares no bit with any mask, not even with -1.
bool Shares(const ObjectO& object, int mask) { return object.HasAny(static_cast<uint32_t>(mask)); }

// A missing or blank element leaves the field alone, so a list started from a base keeps the
// base's text there.
void ReadText(pugi::xml_node node, std::string& field)
{
    if (const char* text = base::NonBlankText(node))
        field = text;
}

void ReadInt(pugi::xml_node node, int32_t& field)
{
    if (const char* text = base::NonBlankText(node))
        field = ScanXmlInt(text);
}

void ReadDeviceInfo(listinfo& list, pugi::xml_node deviceinfo)
{
    for (pugi::xml_node child : deviceinfo.children()) {
        if (Is(child, "type"))
            ReadInt(child, list.type);
        else if (Is(child, "uid"))
            ReadInt(child, list.uid);
        else if (Is(child, "name"))
            ReadText(child, list.name);
        else if (Is(child, "swrev"))
            ReadText(child, list.swver);
        else if (Is(child, "hwrev"))
            ReadText(child, list.hwver);
        else if (Is(child, "guityp"))
            ReadText(child, list.guityp);
        else if (Is(child, "usermode"))
            ReadText(child, list.usermode);
    }
}

void ReadHead(listinfo& list, pugi::xml_node head)
{
    // Two different names meet here: the one inside deviceinfo goes to name, the one directly
    // under the head to listname.
    for (pugi::xml_node child : head.children()) {
        if (Is(child, "deviceinfo"))
            ReadDeviceInfo(list, child);
        else if (Is(child, "comment"))
            ReadText(child, list.comment);
        else if (Is(child, "author"))
            ReadText(child, list.author);
        else if (Is(child, "version"))
            ReadText(child, list.version);
        else if (Is(child, "name"))
            ReadText(child, list.listname);
    }
}

void ReadMapHeadChild(DeviceObjectMap& map, pugi::xml_node child)
{
    if (Is(child, "title"))
        ReadText(child, map.title);
    else if (Is(child, "version"))
        ReadText(child, map.version);
    else if (Is(child, "comment"))
        ReadText(child, map.comment);
    else if (Is(child, "intern_version"))
        ReadText(child, map.intern_version);
}

void ReadMapHead(DeviceObjectMap& map, pugi::xml_node head)
{
    for (pugi::xml_node child : head.children())
        ReadMapHeadChild(map, child);
}

// Gain, Quali, Temp and Voltage are all stored as scaled integers. Copy is no value type at all
// but refers to another object.
enum class Kind { Unknown, Int, Float, Char, String, Gain, Quali, Temp, Voltage, Copy };

Kind KindOf(const char* dtype)
{
    if (!dtype)
        return Kind::Unknown;
    // The first letter leaves at most two candidates to compare. An empty text has the terminating
    // zero as its first character and falls to the default.
    auto is = [dtype](const auto& candidate) { return base::NameIs(dtype, candidate); };
    switch (dtype[0]) {
    case 'i': return is("int") ? Kind::Int : Kind::Unknown;
    case 'f': return is("float") ? Kind::Float : Kind::Unknown;
    case 'c': return is("char") ? Kind::Char : is("copy") ? Kind::Copy : Kind::Unknown;
    case 's': return is("string") ? Kind::String : Kind::Unknown;
    case 'g': return is("gain") ? Kind::Gain : Kind::Unknown;
    case 'q': return is("quali") ? Kind::Quali : Kind::Unknown;
    case 't': return is("temp") ? Kind::Temp : Kind::Unknown;
    case 'v': return is("voltage") ? Kind::Voltage : Kind::Unknown;
    default: return Kind::Unknown;
    }
}

uint16_t FixedDtype(Kind kind)
{
    switch (kind) {
    case Kind::Gain: return DtypeGain;
    case Kind::Quali: return DtypeQuali;
    case Kind::Temp: return DtypeTemp;
    case Kind::Voltage: return DtypeVoltage;
    // DtypePlain doubles as the answer for kinds without a scale, which is what IsFixed tests for.
    default: return DtypePlain;
    }
}

bool IsFixed(Kind kind) { return FixedDtype(kind) != DtypePlain; }

// Reads an element over an existing object by its own class (plain reading).
int ReadByOwnClass(ObjectO& object, pugi::xml_node element, const ObjectAttributes& attributes, XmlReadBudget& budget)
{
    if (auto* c = dynamic_cast<ObjectT<char>*>(&object))
        return ParseXML(*c, element, attributes, 1, &budget);
    if (auto* i = dynamic_cast<ObjectT<int>*>(&object))
        return ParseXML(*i, element, attributes, 1, &budget);
    if (auto* f = dynamic_cast<ObjectT<float>*>(&object))
        return ParseXML(*f, element, attributes, 1, &budget);
    return -1;
}

// The default branch serves Int and the four fixed-point kinds, told apart by dtype alone. Unknown
// and Copy would come out as plain integers here, so CreateObjectByDtype has to deal with them
// before.
std::unique_ptr<ObjectO> MakeObject(Kind kind)
{
    switch (kind) {
    case Kind::Float: return std::make_unique<ObjectT<float>>(0, 0);
    case Kind::Char: return std::make_unique<ObjectT<char>>(0, 0);
    case Kind::String: {
        auto text = std::make_unique<ObjectT<char>>(0, 0);
        text->dtype = DtypeString;
        return text;
    }
    default: {
        auto number = std::make_unique<ObjectT<int>>(0, 0);
        number->dtype = FixedDtype(kind);
        return number;
    }
    }
}

int ReadNewObject(ObjectO& object, Kind kind, pugi::xml_node element, const ObjectAttributes& attributes,
                  XmlReadBudget& budget)
{
    if (auto* number = dynamic_cast<ObjectT<int>*>(&object))
        return ParseXML(*number, element, attributes, IsFixed(kind) ? ScaleOfDtype(FixedDtype(kind)) : 1, &budget);
    return ReadByOwnClass(object, element, attributes, budget);
}

std::int64_t ValueCount(const ObjectO& object)
{
    if (const auto* c = dynamic_cast<const ObjectT<char>*>(&object))
        return c->GetCount();
    if (const auto* i = dynamic_cast<const ObjectT<int>*>(&object))
        return i->GetCount();
    if (const auto* f = dynamic_cast<const ObjectT<float>*>(&object))
        return f->GetCount();
    return 0;
}

// Copies count against the limits too: a file must not multiply a large object or list.
bool TakeBudget(XmlReadBudget& budget, std::int64_t objects, std::int64_t values)
{
    // The amounts are subtracted even when they do not fit, so a spent budget stays spent: asking
    // for 3 objects with 2 left leaves -1, and later requests fail as well.
    budget.objectsLeft -= objects;
    budget.valuesLeft -= values;
    return budget.objectsLeft >= 0 && budget.valuesLeft >= 0;
}

bool TakeListBudget(XmlReadBudget& budget, const ObjectList& list)
{
    // Charged for every list made from the base: with 300 objects of 4 values each, one list costs
    // 300 objects and 1200 values before its own element is read.
    std::int64_t values = 0;
    for (const ObjectO& object : list)
        values += ValueCount(object);
    return TakeBudget(budget, list.GetCount(), values);
}

// A new object made from one already in the list, then read over by the element's children.
int ReadCopy(ObjectList& list, pugi::xml_node element, const ObjectAttributes& attributes, int mask,
             int existingPosition, XmlReadBudget& budget)
{
    // The copy child has to be the first element inside the object; comments and text before it do
    // not matter.
    const pugi::xml_node copy = element.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    if (!copy || !Is(copy, "copy"))
        return -1;
    // Only objects already in the list can be found, so within a document a source must stand
    // before its copies. The budget is charged before the clone takes any memory.
    const ObjectO* source = list.FindObject(ReadObjectAttributes(copy).Key());
    if (!source || !TakeBudget(budget, 1, ValueCount(*source)))
        return -1;
    std::unique_ptr<ObjectO> made = source->Clone();
    int result;
    // The dtype of the element says only that this is a copy, so the scale comes from the dtype
    // the clone brought along.
    if (auto* number = dynamic_cast<ObjectT<int>*>(made.get()))
        result = ParseXML(*number, element, attributes, ScaleOfDtype(number->dtype), &budget);
    else
        result = ReadByOwnClass(*made, element, attributes, budget);
    if (result < 0)
        return -1;
    // Set after the element has been read, so the name in the copy child has the last word.
    // Without that attribute the name becomes empty.
    made->name = copy.attribute("name").value();
    // Tested on the finished object, as reading may have changed its flags. A copy outside the
    // mask is dropped without failing the document.
    if (!Shares(*made, mask))
        return 0;
    // A copy onto a key already in the list takes that object's place, as reading any other
    // element over an existing key updates it instead of adding a second object.
    if (existingPosition >= 0)
        list.Set(existingPosition, std::move(made));
    else
        list.Add(std::move(made));
    return 0;
}

int ReadBody(ObjectList& list, pugi::xml_node body, int mask, bool create, XmlReadBudget& budget)
{
    // Groups are looked into one level deep, and their members land in the list like ungrouped
    // objects. Elements of other names are ignored.
    for (pugi::xml_node child : body.children()) {
        if (Is(child, "object")) {
            if (CreateObjectByDtype(list, child, mask, create, budget) < 0)
                return -1;
        } else if (Is(child, "objectgroup")) {
            for (pugi::xml_node member : child.children("object"))
                if (CreateObjectByDtype(list, member, mask, create, budget) < 0)
                    return -1;
        }
    }
    return 0;
}

int ReadObjectList(ObjectList& list, pugi::xml_node objectlist, int mask, bool create, XmlReadBudget& budget)
{
    // Stops at the first failure with the head and earlier objects already changed. Undoing that
    // is left to the callers, which differ in what they keep for it.
    for (pugi::xml_node child : objectlist.children()) {
        if (Is(child, "head")) {
            ReadHead(list, child);
        } else if (Is(child, "body")) {
            if (ReadBody(list, child, mask, create, budget) < 0)
                return -1;
        }
    }
    return 0;
}

pugi::xml_node RootOf(const pugi::xml_document& document)
{
    const pugi::xml_node root = document.document_element();
    // A missing root and one of another name both give a null node, so callers need a single test.
    return root && Is(root, "root") ? root : pugi::xml_node();
}

std::string TextElement(const char* name, std::string_view text) { return base::XmlTag(name).Text(text) + '\n'; }

// long long takes both the unsigned type and the signed uid: a type of -1, cast to uint32_t by
// DescriptionHead, is written as 4294967295.
std::string NumberText(long long value)
{
    return std::to_string(value);
}

std::string Document(const std::string& content)
{
    return base::XmlHeader() + base::XmlDocType("root") + base::XmlTag("root").Nested(content);
}

int LogParseFailure(const char* where, const std::string& error)
{
    SV_LOG(base::LogWarning, where, ": <ERROR> XML not readable: ", error);
    // The constant result lets a caller log and return in one statement.
    return -1;
}

void ReplaceIfSet(std::string& field, const std::string& read)
{
    if (!read.empty())
        field = read;
}

// One new list per element, starting from the base list when there is one.
int ReadNewList(std::unique_ptr<ObjectList>& list, pugi::xml_node element, int mask, const ObjectList* base, bool create,
                XmlReadBudget& budget)
{
    // After a failure this may hold a half-read list, so callers must discard it instead of adding
    // it to a map.
    list = std::make_unique<ObjectList>();
    if (base) {
        if (!TakeListBudget(budget, *base))
            return -1;
        *list = *base;
        // Clears the marks inherited from the base, so that the dirty bits set while reading tell
        // which objects this element wrote.
        list->SetDirty(kEveryObjectMask, 0);
    }
    return ReadObjectList(*list, element, mask, create, budget);
}

// Lists are independent of each other and the document is only read, so large files are read
// by several threads, each with its share of the reading's limits. Results keep file order.
int ReadLists(const std::vector<pugi::xml_node>& elements, std::vector<std::unique_ptr<ObjectList>>& lists, int mask,
              const ObjectList* base, bool create)
{
    // As many threads as the processors the process may run on, not the machine's count.
    const std::size_t workers = std::min<std::size_t>(
        {elements.size() / kListsPerWorker, static_cast<std::size_t>(platform::UsableProcessorCount()), kMaxWorkers});
    // Up to 3 lists are read on the calling thread, since 3 / 2 gives one worker. With 10 lists
    // and 4 usable processors the smallest of 5, 4 and 8 makes 4 workers.
    if (workers < 2) {
        XmlReadBudget budget;
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (ReadNewList(lists[i], elements[i], mask, base, create, budget) < 0)
                return -1;
        return 0;
    }
    std::atomic<bool> failed{false};
    {
        // The vector's scope ends before failed is read: destroying a jthread joins it, so by then
        // all workers are done and their lists are visible here.
        std::vector<std::jthread> threads;
        for (std::size_t w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] {
                XmlReadBudget budget;
                // Rounding down keeps the sum of the shares within one full budget. A single large
                // list can therefore use only its worker's share, not the whole limit.
                budget.valuesLeft /= static_cast<std::int64_t>(workers);
                budget.objectsLeft /= static_cast<std::int64_t>(workers);
                // Worker 1 of 3 takes lists 1, 4, 7 and so on. No two workers touch the same slot
                // of lists, which is why it needs no lock. The flag carries no data and only ends
                // the loops early, so relaxed loading is enough.
                for (std::size_t i = w; i < elements.size() && !failed.load(std::memory_order_relaxed); i += workers)
                    if (ReadNewList(lists[i], elements[i], mask, base, create, budget) < 0)
                        failed = true;
            });
        }
    }
    return failed ? -1 : 0;
}

} // namespace

int CreateObjectByDtype(ObjectList& list, pugi::xml_node element, int mask, bool create, XmlReadBudget& budget)
{
    const ObjectAttributes attributes = ReadObjectAttributes(element);
    const uint32_t key = attributes.Key();
    const int position = list.Find(key);
    ObjectO* existing = position >= 0 ? &list[position] : nullptr;
    // Elements outside the mask, or new ones when create is off, are passed over with 0. This
    // comes before the dtype check, so an unknown dtype in such an element does not fail the
    // reading.
    if (existing ? !Shares(*existing, mask) : !create)
        return 0;
    const Kind kind = KindOf(attributes.dtype);
    if (kind == Kind::Unknown) {
        // The key is shown as its two 16-bit halves, the lower first: 0x00020005 appears as 5/2.
        SV_LOG(base::LogWarning, "ObjectList::CreateObjectByDtype: <ERROR> unknown dtype of object ", key & 0xFFFF, "/",
               key >> 16);
        return -1;
    }
    if (kind == Kind::Copy)
        return ReadCopy(list, element, attributes, mask, position, budget);
    if (existing) {
        int result;
        if (IsFixed(kind)) {
            auto* number = dynamic_cast<ObjectT<int>*>(existing);
            if (!number) {
                SV_LOG(base::LogWarning, "ObjectList::CreateObjectByDtype: fixed-point element for object ", key & 0xFFFF,
                       "/", key >> 16, " of another kind skipped");
                // A mismatch of this sort costs only the one element; returning -1 would make the
                // callers undo the whole reading.
                return 0;
            }
            // The scale follows the dtype of the element, not the one stored in the object.
            result = ParseXML(*number, element, attributes, ScaleOfDtype(FixedDtype(kind)), &budget);
        } else {
            // Here the class of the object decides, not the element: an int element over an
            // ObjectT<float> is read as floats.
            result = ReadByOwnClass(*existing, element, attributes, budget);
        }
        existing->flags |= ObjectFlag::dirty;
        return result < 0 ? -1 : 0;
    }
    // Taken before anything is allocated, so even elements without values use up the budget.
    if (!TakeBudget(budget, 1, 1))
        return -1;
    std::unique_ptr<ObjectO> made = MakeObject(kind);
    if (ReadNewObject(*made, kind, element, attributes, budget) < 0)
        return -1;
    // Set before the mask is tested, so with a mask of -1 a new object is kept even if it has no
    // other flag.
    made->flags |= ObjectFlag::dirty;
    if (Shares(*made, mask))
        list.Add(std::move(made));
    return 0;
}

int ParseXML(ObjectList& list, pugi::xml_node objectlist, int mask, bool create)
{
    XmlReadBudget budget;
    if (create) {
        // New objects may be appended in this mode, which clones of the existing ones could not
        // undo, so the whole list is kept.
        ObjectList before(list);
        if (ReadObjectList(list, objectlist, mask, create, budget) < 0) {
            list = std::move(before);
            return -1;
        }
        return 0;
    }
    // Without create a reading changes the head and, in place, the objects sharing a bit with
    // mask, nothing else: only they are kept for going back (a system file reads a few hundred
    // devices this way).
    const listinfo head = list;
    // Positions are enough to find the objects again, because without create nothing is added or
    // removed; even a copy element only replaces an object in its place.
    std::vector<std::pair<int, std::unique_ptr<ObjectO>>> touchable;
    for (int i = 0; i < list.GetCount(); ++i)
        if (Shares(list[i], mask))
            touchable.emplace_back(i, list[i].Clone());
    if (ReadObjectList(list, objectlist, mask, create, budget) < 0) {
        // The cast assigns the head alone and leaves the objects to the loop below. That loop puts
        // clones in place, so pointers to those objects taken before a failed reading are no
        // longer valid.
        static_cast<listinfo&>(list) = head;
        for (auto& [position, object] : touchable)
            list.Set(position, std::move(object));
        return -1;
    }
    return 0;
}

namespace {
// The `desc` and `head` elements of a description.
std::string DescriptionHead(const listinfo& info)
{
    const std::string deviceinfo = base::XmlTag("deviceinfo").Nested(
        TextElement("type", NumberText(static_cast<uint32_t>(info.type))) + TextElement("name", info.name)
        + TextElement("swrev", info.swver) + TextElement("hwrev", info.hwver) + TextElement("guityp", info.guityp)
        + TextElement("uid", NumberText(info.uid)) + TextElement("usermode", info.usermode));
    return TextElement("desc", kGeneratedDescription)
           + base::XmlTag("head").Nested(deviceinfo + '\n' + TextElement("version", info.version)
                                         + TextElement("author", info.author) + TextElement("comment", info.comment)
                                         + TextElement("name", info.listname));
}
} // namespace

void AppendDescriptionXML(std::string& out, const listinfo& info, const ObjectList& list,
                          const std::function<bool(const ObjectO&)>& keep, int mask, bool full, bool base_keys,
                          int depth)
{
    // info is separate from list so that objects can be written under another head. An empty keep
    // accepts every object, and the mask applies in either case.
    const std::string head = DescriptionHead(info);
    base::XmlTag("objectlist").AppendNested(out, depth, [&](std::string& content) {
        base::AppendIndentedXml(content, head, depth + 1);
        base::AppendXmlLineBreak(content, depth + 1);
        base::XmlTag("body").AppendNested(content, depth + 1, [&](std::string& objects) {
            // Turns false only once an element has been written, so objects left out, or giving no
            // text, cause no blank lines.
            bool first = true;
            for (const ObjectO& object : list) {
                const bool kept = !keep || keep(object);
                if (!kept || !Shares(object, mask))
                    continue;
                const std::string element = ToXML(object, full, base_keys);
                if (element.empty())
                    continue;
                if (!first)
                    base::AppendXmlLineBreak(objects, depth + 2);
                base::AppendIndentedXml(objects, element, depth + 2);
                first = false;
            }
        });
    });
}

std::string DescriptionToXML(const ObjectList& list, int mask, bool full, bool base_keys)
{
    std::string out;
    AppendDescriptionXML(out, list, list, nullptr, mask, full, base_keys, 0);
    return out;
}

int LoadXML(ObjectList& list, const pugi::xml_document& document, int mask, bool create)
{
    const pugi::xml_node root = RootOf(document);
    if (!root)
        return -1;
    // One copy and one budget cover all objectlist elements: if the third fails, the changes of
    // the first two are undone as well. A root without any such element succeeds and changes
    // nothing.
    ObjectList before(list);
    XmlReadBudget budget;
    for (pugi::xml_node child : root.children("objectlist")) {
        if (ReadObjectList(list, child, mask, create, budget) < 0) {
            list = std::move(before);
            return -1;
        }
    }
    return 0;
}

int LoadXML(ObjectList& list, std::string_view text, int mask, bool create)
{
    pugi::xml_document document;
    if (const auto loaded = base::LoadXml(document, text); !loaded)
        return LogParseFailure("ObjectList::LoadXML", loaded.error);
    return LoadXML(list, document, mask, create);
}

std::string ToXML(const ObjectList& list, int mask, bool full, bool base_keys)
{
    return Document(DescriptionToXML(list, mask, full, base_keys));
}

int ParseXML(DeviceObjectMap& map, const pugi::xml_document& document, int mask, const ObjectList* base, bool create)
{
    const pugi::xml_node root = RootOf(document);
    if (!root)
        return -1;
    // Head texts are gathered in locals and lists in a vector, so map is not touched until
    // everything has been read.
    std::string title = map.title;
    std::string version = map.version;
    std::string comment = map.comment;
    std::string internVersion = map.intern_version;
    std::vector<pugi::xml_node> elements;
    for (pugi::xml_node child : root.children()) {
        if (Is(child, "head")) {
            // A scratch map, used only for its four texts. With several heads, the last non-empty
            // text of each sort wins.
            DeviceObjectMap head;
            ReadMapHead(head, child);
            // Only texts the element holds replace the earlier ones.
            ReplaceIfSet(title, head.title);
            ReplaceIfSet(version, head.version);
            ReplaceIfSet(comment, head.comment);
            ReplaceIfSet(internVersion, head.intern_version);
        } else if (Is(child, "objectlist")) {
            elements.push_back(child);
        }
    }
    std::vector<std::unique_ptr<ObjectList>> lists(elements.size());
    if (ReadLists(elements, lists, mask, base, create) < 0)
        return -1;
    for (auto& list : lists) {
        // Read before the pointer is moved away. Lists are added, not merged: if the type is
        // already in the map, FindList goes on giving the earlier list.
        const auto type = static_cast<uint32_t>(list->type);
        map.Add(type, std::move(list));
    }
    map.title = std::move(title);
    map.version = std::move(version);
    map.comment = std::move(comment);
    map.intern_version = std::move(internVersion);
    return 0;
}

int ParseHeadsXML(const pugi::xml_document& document, const listinfo* base, DeviceObjectMap& head,
                  std::vector<listinfo>& lists)
{
    const pugi::xml_node root = RootOf(document);
    if (!root)
        return -1;
    for (pugi::xml_node child : root.children()) {
        if (Is(child, "head")) {
            ReadMapHead(head, child);
        } else if (Is(child, "objectlist")) {
            // Each objectlist yields an entry even if it has no head, so the entries added follow
            // the elements of the file one to one. Objects are not looked at, hence no mask and no
            // budget.
            listinfo info = base ? *base : listinfo();
            for (pugi::xml_node part : child.children())
                if (Is(part, "head"))
                    ReadHead(info, part);
            lists.push_back(std::move(info));
        }
    }
    return 0;
}

int ParseXML(DeviceObjectMap& map, std::string_view text, int mask, const ObjectList* base, bool create)
{
    pugi::xml_document document;
    if (const auto loaded = base::LoadXml(document, text); !loaded)
        return LogParseFailure("DeviceObjectMap::ParseXML", loaded.error);
    return ParseXML(map, document, mask, base, create);
}

namespace {
// Whether a parse that failed may have cut the node: the elements still open where it stopped
// are the last child of each of their ancestors. A last element closed just before the fault
// counts as cut too, which loses it rather than take something half read.
bool CutByFault(pugi::xml_node node)
{
    // If the fault lies in the third objectlist, that element is the last child of the root and
    // counts as cut, while the second has a sibling after it and counts as whole.
    for (; node && node.parent(); node = node.parent())
        if (node != node.parent().last_child())
            return false;
    return true;
}

// Only texts the element holds replace the earlier ones; a part the fault cut is left out.
void ReadHeadUpToFault(DeviceObjectMap& map, pugi::xml_node head, bool whole)
{
    DeviceObjectMap read;
    for (pugi::xml_node child : head.children()) {
        // The test climbs past the head too, so when another element follows the head, all of its
        // children are taken as whole.
        if (!whole && CutByFault(child))
            break;
        ReadMapHeadChild(read, child);
    }
    ReplaceIfSet(map.title, read.title);
    ReplaceIfSet(map.version, read.version);
    ReplaceIfSet(map.comment, read.comment);
    ReplaceIfSet(map.intern_version, read.intern_version);
}
} // namespace

int ParseXMLUpToFault(DeviceObjectMap& map, std::string_view text, int mask, const ObjectList* base, bool create)
{
    pugi::xml_document document;
    const auto loaded = base::LoadXml(document, text);
    const bool whole = static_cast<bool>(loaded);
    // The result is not returned yet, because the tree built up to the fault is still to be read.
    if (!whole)
        LogParseFailure("DeviceObjectMap::ParseXML", loaded.error);
    const pugi::xml_node root = RootOf(document);
    if (!root)
        return -1;
    // Lists are read one after another on a single budget and go into the map at once, so those
    // before a failure stay there.
    XmlReadBudget budget;
    for (pugi::xml_node child : root.children()) {
        if (Is(child, "head")) {
            ReadHeadUpToFault(map, child, whole);
        } else if (Is(child, "objectlist")) {
            if (!whole && CutByFault(child))
                break;
            std::unique_ptr<ObjectList> list;
            if (ReadNewList(list, child, mask, base, create, budget) < 0)
                return -1;
            const auto type = static_cast<uint32_t>(list->type);
            map.Add(type, std::move(list));
        }
    }
    // A damaged text gives -1 even when lists were taken from it, so the caller must look at the
    // map as well to see what was gained.
    return whole ? 0 : -1;
}

std::string ToXML(const DeviceObjectMap& map, int mask, bool full)
{
    std::string content = base::XmlTag("head").Nested(TextElement("title", map.title) + TextElement("version", map.version)
                                                      + TextElement("comment", map.comment)
                                                      + TextElement("intern_version", map.intern_version));
    content += '\n';
    // The mask filters objects, not lists: a list without a matching object is still written with
    // its head and an empty body.
    for (int i = 0; i < map.GetCount(); ++i)
        content += DescriptionToXML(map[i], mask, full, false);
    return Document(content);
}

} // namespace model
