/*
 * Tests reading object lists and maps of lists from XML and writing them back. Small documents are
 * put together from text, parsed into a list or map, and checked by value, by dump or by writing
 * them out again. Three rules run through the tests: mask and create decide which elements take
 * effect, a reading returns 0 or fails with -1, and a failed reading leaves its target as it was.
 * Most of them use kTwoObjects, one fixed-point and one float object, so its ids, flags and values
 * are repeated in many expectations.
 */
#include "model/ObjectListXml.h"

#include "base/NumberText.h"
#include "base/XmlReading.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using model::ObjectFlag::dirty;
using model::ObjectList;
using model::ObjectT;

// As a mask, -1 has every bit set, so any flag an object carries matches.
constexpr int kAll = -1;

std::string Document(const std::string& content) { return "<?xml version=\"1.0\"?><root>" + content + "</root>"; }

// Both arguments are inserted as raw XML, so callers must escape special characters themselves.
std::string ListElement(const std::string& body, const std::string& head = "")
{
    return "<objectlist><desc>x</desc><head>" + head + "</head><body>" + body + "</body></objectlist>";
}

int ReadList(ObjectList& list, const std::string& objectlist, int mask = kAll, bool create = true)
{
    // The document is gone when this returns, so whatever the list keeps must be its own copy.
    pugi::xml_document document;
    EXPECT_TRUE(base::LoadXml(document, objectlist));
    // The objectlist is the document element here, without a root around it; only the functions
    // that take whole documents insist on one.
    return model::ParseXML(list, document.document_element(), mask, create);
}

// Object 10 is a preset with two values and only a def, so both become -1.5, held as -15 in
// tenths. Object 11 with sid 1 is readable but no preset, which lets a preset mask tell the two
// apart.
const std::string kTwoObjects = "<object name='Gain' id='10' sid='0' dtype='gain'><preset/><count>2</count>"
                                "<def><float>-1.5</float></def></object>"
                                "<object name='Level' id='11' sid='1' dtype='float'><readable/><count>1</count>"
                                "<initial><float>0.25</float></initial></object>";

TEST(ObjectListXmlTest, ReadsHeadAndObjectsOfEveryKind)
{
    ObjectList list;
    // The name inside deviceinfo goes to list.name and the one directly in the head to
    // list.listname. The element other is not known and is passed over.
    const std::string head = "<deviceinfo><type>4101</type><name>Amp</name><swrev>1.2</swrev><hwrev>B</hwrev>"
                             "<guityp>AMP</guityp><uid>-7</uid><usermode>User</usermode><other>x</other></deviceinfo>"
                             "<version>2</version><author>me</author><comment>c</comment><name>Preset 1</name>";
    // Objects in a group join the same flat list at their place in the file, giving 2 + 2 + 4 = 8
    // objects; note and unknown add nothing.
    const std::string body = kTwoObjects
        + "<objectgroup name='g'><object id='12' dtype='string'><count>4</count><initial><string>ab</string></initial>"
          "</object><object id='13' dtype='char'/><note/></objectgroup>"
          "<object id='14' dtype='quali'><initial><float>0.707</float></initial></object>"
          "<object id='15' dtype='temp'><initial><float>25.3</float></initial></object>"
          "<object id='16' dtype='voltage'><initial><float>12.5</float></initial></object>"
          "<object id='17' dtype='int'><initial><int>-3</int></initial></object><unknown/>";
    ASSERT_EQ(ReadList(list, ListElement(body, head)), 0);
    EXPECT_EQ(list.type, 4101);
    EXPECT_EQ(list.name, "Amp");
    EXPECT_EQ(list.swver, "1.2");
    EXPECT_EQ(list.hwver, "B");
    EXPECT_EQ(list.guityp, "AMP");
    EXPECT_EQ(list.uid, -7);
    EXPECT_EQ(list.usermode, "User");
    EXPECT_EQ(list.version, "2");
    EXPECT_EQ(list.author, "me");
    EXPECT_EQ(list.comment, "c");
    EXPECT_EQ(list.listname, "Preset 1");
    ASSERT_EQ(list.GetCount(), 8);

    struct Row {
        uint32_t key;
        std::string typeName;
        uint16_t dtype;
    };
    // Fixed-point kinds are held as int and strings as char, with the kind kept in dtype; plain
    // int, float and char have dtype 0. The shift binds tighter than the bar, so 11 | 1u << 16 is
    // key 65547, id 11 with sid 1.
    const Row rows[] = {{10, "int", model::DtypeGain},  {11 | 1u << 16, "float", 0},  {12, "char", model::DtypeString},
                        {13, "char", 0},                {14, "int", model::DtypeQuali}, {15, "int", model::DtypeTemp},
                        {16, "int", model::DtypeVoltage}, {17, "int", 0}};
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(list.GetKey(i), rows[i].key);
        EXPECT_EQ(list[i].GetTypeName(), rows[i].typeName) << i;
        EXPECT_EQ(list[i].dtype, rows[i].dtype) << i;
        // Reading marks the objects dirty, which is why later tests clear the flag before they
        // look for changes.
        EXPECT_TRUE(list[i].IsDirty()) << i;
    }
    EXPECT_EQ(list.FindObjectT<int>(10)->data, (std::vector<int>{-15, -15}));
    // The two characters are padded with zero bytes up to the count of 4.
    EXPECT_EQ(list.FindObjectT<char>(12)->data, (std::vector<char>{'a', 'b', 0, 0}));
    // The scale depends on the kind: quali holds thousandths (0.707 gives 707), temp tenths (25.3
    // gives 253) and voltage hundredths (12.5 gives 1250).
    EXPECT_EQ(list.FindObjectT<int>(14)->data[0], 707);
    EXPECT_EQ(list.FindObjectT<int>(15)->data[0], 253);
    EXPECT_EQ(list.FindObjectT<int>(16)->data[0], 1250);
}

TEST(ObjectListXmlTest, HeadTextsAndNumbers)
{
    struct Row {
        std::string deviceinfo;
        int type;
        std::string name;
    };
    // Text that is no number, or one beyond 32 bits, gives INT_MIN, while an empty element leaves
    // the old value. 4294967295 still fits into 32 bits and is taken as the bit pattern of -1. A
    // blank name is ignored, but blanks around a real name are kept.
    const Row rows[] = {
        {"<type>abc</type>", INT_MIN, "kept"},
        {"<type></type><name> </name>", 3, "kept"},
        {"<type>4294967295</type><name> x </name>", -1, " x "},
        {"<type>4294967296</type>", INT_MIN, "kept"},
    };
    for (const auto& row : rows) {
        ObjectList list;
        // Values set beforehand tell an element that was ignored from one that was read.
        list.type = 3;
        list.name = "kept";
        ASSERT_EQ(ReadList(list, ListElement("", "<deviceinfo>" + row.deviceinfo + "</deviceinfo>")), 0);
        EXPECT_EQ(list.type, row.type) << row.deviceinfo;
        EXPECT_EQ(list.name, row.name) << row.deviceinfo;
    }
    ObjectList list;
    // Head and body are both optional; without them the reading succeeds and changes nothing.
    EXPECT_EQ(ReadList(list, "<objectlist><desc>only</desc></objectlist>"), 0);
    EXPECT_EQ(list.type, -1);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ObjectListXmlTest, MaskAndCreateDecideWhichElementsAreRead)
{
    ObjectList list;
    ASSERT_EQ(ReadList(list, ListElement(kTwoObjects)), 0);
    // With dirty cleared, the flag shows afterwards which objects the next reading touched.
    list.SetDirty(kAll, 0);
    // Known keys are updated only when they match the mask; new keys need create.
    const std::string update = "<object id='10' dtype='gain'><count>1</count><initial><float>3</float></initial></object>"
                               "<object id='11' sid='1' dtype='float'><count>1</count><initial><float>9</float></initial></object>"
                               "<object id='99' dtype='nonsense'/><object id='98'/>";
    ASSERT_EQ(ReadList(list, ListElement(update), model::ObjectFlag::preset, false), 0);
    // The new count of 1 shrinks the object from two values to one, and 3 becomes 30 in tenths.
    EXPECT_EQ(list.FindObjectT<int>(10)->data, std::vector<int>{30});
    EXPECT_TRUE(list.FindObject(10)->IsDirty());
    EXPECT_EQ(list.FindObjectT<float>(11 | 1u << 16)->data, std::vector<float>{0.25f});
    EXPECT_FALSE(list.FindObject(11 | 1u << 16)->IsDirty());
    EXPECT_EQ(list.GetCount(), 2);

    // A new object is added only when its flags share a bit with the mask.
    ASSERT_EQ(ReadList(list, ListElement("<object id='20' dtype='int'><readable/></object>"
                                         "<object id='21' dtype='int'><preset/></object>"),
                       model::ObjectFlag::preset, true),
              0);
    EXPECT_EQ(list.Find(20), -1);
    EXPECT_NE(list.Find(21), -1);
    // A fixed-point element over a float object is skipped.
    ASSERT_EQ(ReadList(list, ListElement("<object id='11' sid='1' dtype='gain'><count>5</count></object>")), 0);
    EXPECT_EQ(list.FindObjectT<float>(11 | 1u << 16)->GetCount(), 1);
}

TEST(ObjectListXmlTest, ReadingTwiceUpdatesInPlaceCopiesIncluded)
{
    // The second object takes its element type from object 30 and its key and name from its own
    // elements. Flags may follow the copy element, as writeable does here.
    const std::string body = "<object name='Src' id='30' dtype='float'><readable/><preset/><count>2</count>"
                             "<def><float>0.5</float></def><initial><float>1</float><float>2</float></initial></object>"
                             "<object id='31' sid='2' dtype='copy'><copy id='30' sid='0' name='Copy'/><writeable/></object>";
    ObjectList list;
    ASSERT_EQ(ReadList(list, ListElement(body)), 0);
    // The second reading finds both keys in the list and must update them, the copy included,
    // instead of adding them again.
    ASSERT_EQ(ReadList(list, ListElement(body)), 0);
    ASSERT_EQ(list.GetCount(), 2);
    const auto* copy = list.FindObjectT<float>(31 | 2u << 16);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Copy");
    EXPECT_EQ(copy->id, 31);
    EXPECT_EQ(copy->sid, 2);
    // The copy is filled with the def value 0.5, not with the source's initial values 1 and 2.
    EXPECT_EQ(copy->data, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_TRUE(copy->HasAny(model::ObjectFlag::readable | model::ObjectFlag::writeable));
    // Id 31 with sid 2 gives 31 + 2 * 65536 = 131103.
    EXPECT_EQ(list.GetKey(1), 31u | 2u << 16);
}

TEST(ObjectListXmlTest, FailedElementsLeaveTheListAsItWas)
{
    // Each body starts with a new object 40 that is fine by itself, so a partial result would
    // show. The failures are a missing dtype, a dtype in the wrong case, a copy of an absent
    // object, a flag placed before the copy element, a negative count on an existing object, and
    // an unknown dtype within a group.
    const std::string failing[] = {
        "<object id='40' dtype='int'/><object id='41'/>",
        "<object id='40' dtype='int'/><object id='41' dtype='Int'/>",
        "<object id='40' dtype='int'/><object id='41' dtype='copy'><copy id='77'/></object>",
        "<object id='40' dtype='int'/><object id='41' dtype='copy'><readable/><copy id='40'/></object>",
        "<object id='40' dtype='int'/><object id='10' dtype='gain'><count>-4</count></object>",
        "<objectgroup><object id='40' dtype='int'/><object id='42' dtype='what'/></objectgroup>",
    };
    for (const auto& body : failing) {
        ObjectList list;
        ASSERT_EQ(ReadList(list, ListElement(kTwoObjects)), 0);
        list.SetDirty(kAll, 0);
        // The written text serves as a snapshot of the list before the failing reading.
        const std::string before = model::DescriptionToXML(list, kAll, true, false);
        EXPECT_EQ(ReadList(list, ListElement(body, "<deviceinfo><type>5</type></deviceinfo>")), -1) << body;
        EXPECT_EQ(model::DescriptionToXML(list, kAll, true, false), before) << body;
        // The head of the failing document asked for type 5, so the head has to be taken back
        // along with the objects.
        EXPECT_EQ(list.type, -1);
        EXPECT_FALSE(list[0].IsDirty());
    }
}

// Reading over the objects of a list without creating any (as a system file does): a failure
// takes back what earlier elements changed, and objects outside the mask stay untouched.
TEST(ObjectListXmlTest, FailedReadingOverExistingObjectsLeavesThemAsTheyWere)
{
    // Both elements are valid and would turn object 10 into 30, 40 and object 11 into 9, so there
    // are real changes to undo when the element after them fails.
    const std::string changeBoth = "<object id='10' sid='0' dtype='gain'><count>2</count>"
                                   "<initial><float>3</float><float>4</float></initial></object>"
                                   "<object id='11' sid='1' dtype='float'><count>1</count>"
                                   "<initial><float>9</float></initial></object>";
    // The third row asks for the int object 10 to become a copy of the float object 11 before it
    // fails, so restoring values alone might not be enough. In the last row the mask excludes
    // object 11, but the bad element names object 10, which is a preset and therefore still read.
    const struct {
        std::string failing;
        int mask;
    } rows[] = {
        {changeBoth + "<object id='11' sid='1' dtype='Int'/>", kAll},
        {changeBoth + "<object id='10' sid='0' dtype='copy'><copy id='77'/></object>", kAll},
        {changeBoth + "<object id='10' sid='0' dtype='copy'><copy id='11' sid='1'/></object><object id='10' dtype='x'/>",
         kAll},
        {changeBoth + "<object id='10' sid='0' dtype='what'/>", model::ObjectFlag::preset},
    };
    for (const auto& row : rows) {
        ObjectList list;
        ASSERT_EQ(ReadList(list, ListElement(kTwoObjects)), 0);
        list.SetDirty(kAll, 0);
        list.author = "kept";
        const std::string before = model::DescriptionToXML(list, kAll, true, false);
        EXPECT_EQ(ReadList(list, ListElement(row.failing, "<author>new</author>"), row.mask, false), -1) << row.failing;
        EXPECT_EQ(model::DescriptionToXML(list, kAll, true, false), before) << row.failing;
        EXPECT_EQ(list.author, "kept");
        // The flag must be restored too, or an object whose change was taken back would still pass
        // for changed.
        for (const auto& object : list)
            EXPECT_FALSE(object.IsDirty()) << row.failing;
        EXPECT_EQ(list.FindObject(10), &list[0]) << "the index finds the restored objects";
    }
    // And a reading that succeeds keeps its changes.
    ObjectList list;
    ASSERT_EQ(ReadList(list, ListElement(kTwoObjects)), 0);
    const std::vector<int> gainBefore = list.FindObjectT<int>(10)->data;
    // Same elements without a failing one: object 10 is a preset and changes, object 11 is not and
    // keeps 0.25.
    ASSERT_EQ(ReadList(list, ListElement(changeBoth), model::ObjectFlag::preset, false), 0);
    EXPECT_NE(list.FindObjectT<int>(10)->data, gainBefore);
    EXPECT_EQ(list.FindObjectT<float>(11 | 1u << 16)->data, std::vector<float>{0.25f}) << "outside the mask";
}

TEST(ObjectListXmlTest, CopiesCountAgainstTheLimitsOfOneReading)
{
    // One element with a large count and sixteen short copies of it ask for 17 * 1048576 =
    // 17825792 values. The copies have to be counted as well, because their own text gives no hint
    // of their size.
    std::string body = "<object id='1' dtype='int'><count>1048576</count></object>";
    for (int i = 0; i < 16; ++i)
        body += "<object id='" + std::to_string(2 + i) + "' dtype='copy'><copy id='1'/></object>";
    ObjectList list;
    EXPECT_EQ(ReadList(list, ListElement(body)), -1);
    // Even the objects that came before the limit was reached are not added.
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(ObjectListXmlTest, WrittenListsReadBackEqual)
{
    ObjectList list;
    // The third object brings the harder parts: escaped characters in name and value, a mark, a
    // channel, negative speaker numbers, and a string shorter than its count.
    ASSERT_EQ(ReadList(list, ListElement(kTwoObjects + "<object name='T &amp; &lt;x&gt;' id='12' sid='3' dtype='string'>"
                                                       "<storable/><mark m='32'/><in/><ch c='3'/><spk inc_id='2' inc_sid='-1'/>"
                                                       "<fn>grpname</fn><count>8</count><initial><string>a&quot;b</string>"
                                                       "</initial></object>",
                                         "<deviceinfo><type>7</type><name>N &amp; M</name></deviceinfo><name>L</name>")),
              0);
    // The smallest int has no positive counterpart, so writing it by negating the value would
    // overflow.
    list.uid = INT_MIN;
    ObjectList back;
    ASSERT_EQ(ReadList(back, model::DescriptionToXML(list, kAll, true, false)), 0);
    ASSERT_EQ(back.GetCount(), list.GetCount());
    // Comparing the full dumps covers the head and every object at once.
    EXPECT_EQ(back.Dump(true), list.Dump(true));

    const std::string presetsOnly = model::DescriptionToXML(list, model::ObjectFlag::preset, false, false);
    EXPECT_NE(presetsOnly.find("id=\"10\""), std::string::npos);
    EXPECT_EQ(presetsOnly.find("id=\"11\""), std::string::npos);
    EXPECT_EQ(presetsOnly.find("<readable/>"), std::string::npos);
    // Mask 0 matches no object, yet the list element and its empty body are still written.
    EXPECT_NE(model::DescriptionToXML(list, 0, true, false).find("<body></body>"), std::string::npos);
    EXPECT_NE(presetsOnly.find("<desc>Automatically generated</desc>"), std::string::npos);
}

TEST(ObjectListXmlTest, SingleListDocuments)
{
    ObjectList list;
    // The search starts at 1 to skip the tag at position 0, so the text is split at the second
    // object. Each half gets its own list element, and loading gathers both into one list.
    const std::string two = Document("<note/>" + ListElement(kTwoObjects.substr(0, kTwoObjects.find("<object", 1)))
                                     + ListElement(kTwoObjects.substr(kTwoObjects.find("<object", 1))));
    ASSERT_EQ(model::LoadXML(list, two, kAll, true), 0);
    EXPECT_EQ(list.GetCount(), 2);

    ObjectList back;
    ASSERT_EQ(model::LoadXML(back, model::ToXML(list, kAll, true, false), kAll, true), 0);
    EXPECT_EQ(back.Dump(true), list.Dump(true));
    // A search from the end limited to position 0 can only match at the start, so this tests the
    // exact beginning of the document, line ends included.
    EXPECT_EQ(model::ToXML(list, kAll, false, false).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n<root>", 0), 0u);

    // In turn: a list without a root element, a document cut off in the middle, one with unclosed
    // elements, and an empty text.
    for (const std::string& bad : {ListElement(kTwoObjects), Document(ListElement(kTwoObjects)).substr(0, 100),
                                  std::string("<root><objectlist><body><object id='1' dtype='int'/></body>"), std::string("")}) {
        ObjectList untouched;
        EXPECT_EQ(model::LoadXML(untouched, bad, kAll, true), -1) << bad;
        EXPECT_EQ(untouched.GetCount(), 0);
    }
    ObjectList empty;
    // A root without lists is not an error; it leaves the list empty.
    EXPECT_EQ(model::LoadXML(empty, "<root/>", kAll, true), 0);
}

TEST(ObjectListXmlTest, MapDocuments)
{
    model::DeviceObjectMap map;
    map.comment = "kept";
    // The last of the two titles wins, and the blank comment leaves the old one in place. The type
    // of each list becomes its key, and the two lists of type 5 are both kept in file order.
    const std::string doc = Document("<head><title>old</title><title>A &amp; &lt;B&gt;</title><intern_version>LIB_A</intern_version><comment> </comment></head>"
                                     + ListElement(kTwoObjects, "<deviceinfo><type>5</type></deviceinfo><name>first</name>")
                                     + ListElement("", "<deviceinfo><type>5</type></deviceinfo><name>second</name>")
                                     + ListElement("", "<deviceinfo><type>6</type></deviceinfo>"));
    ASSERT_EQ(model::ParseXML(map, doc, kAll, nullptr, true), 0);
    ASSERT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.FindList(5)->listname, "first");
    EXPECT_EQ(map[map.FindNext(map.Find(5))].listname, "second");
    EXPECT_EQ(map.title, "A & <B>");
    EXPECT_EQ(map.intern_version, "LIB_A");
    EXPECT_EQ(map.comment, "kept");

    model::DeviceObjectMap back;
    // Writing the map and reading the text into an empty one must give the same lists, with the
    // title escaped and restored on the way.
    ASSERT_EQ(model::ParseXML(back, model::ToXML(map, kAll, true), kAll, nullptr, true), 0);
    EXPECT_EQ(back.Dump(), map.Dump());
    EXPECT_EQ(back.title, map.title);

    // A failing list discards everything this reading would have added.
    const std::string failing = Document("<head><title>new</title></head>" + ListElement(kTwoObjects)
                                         + ListElement("<object id='1' dtype='bad'/>"));
    EXPECT_EQ(model::ParseXML(map, failing, kAll, nullptr, true), -1);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.title, "A & <B>");
    // A map document needs the root element as well; a bare list is refused.
    EXPECT_EQ(model::ParseXML(map, ListElement(kTwoObjects), kAll, nullptr, true), -1);
    EXPECT_EQ(model::ParseXML(map, "<root/>", kAll, nullptr, true), 0);
    EXPECT_EQ(map.GetCount(), 3);
}

TEST(ObjectListXmlTest, ManyListsKeepTheirFileOrderAndOneFailureDiscardsAll)
{
    // No failure, then one in the first, a middle and the last list, so the position must not
    // matter.
    for (int failing : {-1, 0, 7, 15}) {
        std::string lists;
        for (int type = 0; type < 16; ++type) {
            const std::string object = type == failing ? "<object id='1' dtype='broken'/>" : kTwoObjects;
            // Types fall from 100 to 85, so an ordering by key would turn the file order around
            // and be noticed.
            lists += ListElement(object, "<deviceinfo><type>" + std::to_string(100 - type) + "</type></deviceinfo>");
        }
        model::DeviceObjectMap map;
        ASSERT_EQ(model::ParseXML(map, Document(lists), kAll, nullptr, true), failing < 0 ? 0 : -1) << failing;
        if (failing >= 0) {
            // The lists before the broken one are dropped too, and so are those after it.
            EXPECT_EQ(map.GetCount(), 0);
            continue;
        }
        ASSERT_EQ(map.GetCount(), 16);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(map.GetKey(i), static_cast<uint32_t>(100 - i));
            EXPECT_EQ(map[i].GetCount(), 2);
        }
    }
}

TEST(ObjectListXmlTest, LibraryListsStartFromTheBaseList)
{
    ObjectList base;
    ASSERT_EQ(ReadList(base, ListElement(kTwoObjects, "<deviceinfo><type>5</type><name>Amp</name></deviceinfo>")), 0);
    model::DeviceObjectMap library;
    // The list names no type of its own; it is found under 5 only because it starts as a copy of
    // the base. It updates object 10, adds object 50 and does not mention object 11.
    const std::string doc = Document(ListElement("<object id='10' dtype='gain'><count>1</count><initial><float>2</float></initial></object>"
                                                 "<object id='50' dtype='int'/>",
                                                 "<name>Entry</name>"));
    ASSERT_EQ(model::ParseXML(library, doc, kAll, &base, true), 0);
    ObjectList* entry = library.FindList(5);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "Amp");
    EXPECT_EQ(entry->listname, "Entry");
    EXPECT_TRUE(entry->FindObject(10)->IsDirty());
    EXPECT_EQ(entry->FindObjectT<int>(10)->data, std::vector<int>{20});
    // The base objects are dirty from their own reading, yet in the entry the flag marks only what
    // the entry itself changes.
    EXPECT_FALSE(entry->FindObject(11 | 1u << 16)->IsDirty());
    EXPECT_EQ(entry->FindObjectT<float>(11 | 1u << 16)->data, std::vector<float>{0.25f});
    EXPECT_NE(entry->Find(50), -1);
    // The update to 20 went into the entry's own object; the base keeps its values.
    EXPECT_EQ(base.FindObjectT<int>(10)->data, (std::vector<int>{-15, -15}));
}

} // namespace
