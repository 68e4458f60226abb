/*
 * Checks the XML text form of typed value objects in both directions. Tables of element texts go
 * through ParseXML and ReadObjectValue, the writers are compared with exact strings, and RoundTrip
 * joins the halves by reading written text into a fresh object. Ints of some dtypes hold tenths,
 * hundredths or thousandths, so the text shows a decimal number and the reader must be given the
 * scale that fits the writer's dtype.
 */
#include "model/ObjectXml.h"

#include "base/NumberText.h"
#include "base/XmlReading.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

namespace {

using model::ObjectT;

// The node returned is a handle into document, so the caller's document must outlive it. A failed
// load is recorded with its text but does not stop the test.
pugi::xml_node Element(pugi::xml_document& document, const std::string& xml)
{
    EXPECT_TRUE(base::LoadXml(document, xml)) << xml;
    return document.document_element();
}

template <typename T>
int ReadInto(ObjectT<T>& object, const std::string& xml, int scale = 1)
{
    // Lives until ParseXML has returned, because the node points into it.
    pugi::xml_document document;
    return model::ParseXML(object, Element(document, xml), scale);
}

// Writes the object and reads the text into a fresh object of the same kind.
template <typename T>
ObjectT<T> RoundTrip(const ObjectT<T>& object)
{
    ObjectT<T> back(0, 0);
    back.dtype = object.dtype;
    // The scale is an argument of the read, so it is derived from the dtype that was written: a
    // gain of -35 is written as -3.5, and scale 10 makes it -35 again.
    EXPECT_EQ(ReadInto(back, model::ToXML(object, true, false), model::ScaleOfDtype(object.dtype)), 0);
    return back;
}

TEST(ObjectXmlTest, ValueListFormsFillTheArray)
{
    struct Row {
        std::string children;
        // One value per slot of the array. A 9 marks a slot that the list did not reach, or one
        // that took the def.
        std::vector<int> expected; // def 9
    };
    // In the third row 1 fills the first slot, the multiple puts the init value 7 into the next
    // two, and the fourth keeps the def 9. Without an init element, init itself falls back to the
    // def. Values past the count are dropped, a string gives one value per character, and a
    // multiple with no count or a negative one writes nothing. A second initial starts again at
    // the first slot. An empty int in the list repeats the value before it, while the blank one
    // inside a multiple gives 0.
    const Row rows[] = {
        {"", {9, 9, 9, 9}},
        {"<count>4</count><initial><int>1</int><multiple count='2'><init/></multiple></initial>", {1, 9, 9, 9}},
        {"<count>4</count><init><int>7</int></init><initial><int>1</int><multiple count='2'><init/></multiple></initial>",
         {1, 7, 7, 9}},
        {"<count>2</count><initial><int>1</int><int>2</int><int>3</int></initial>", {1, 2}},
        {"<count>4</count><min><int>-1</int></min><max><int>8</int></max><initial><min/><max/><def/><init/></initial>",
         {-1, 8, 9, 9}},
        {"<count>5</count><initial><string>AB</string><int>3</int><multiple><int>4</int></multiple></initial>",
         {65, 66, 3, 9, 9}},
        {"<count>5</count><initial><multiple count='2'><junk/><string>xy</string></multiple></initial>",
         {'x', 'y', 'x', 'y', 9}},
        {"<count>3</count><initial><int>4</int><int/><multiple count='2'><int> </int></multiple></initial>", {4, 4, 0}},
        {"<count>3</count><initial><int>1</int></initial><initial><int>2</int><int>3</int></initial>", {2, 3, 9}},
        {"<count>3</count><initial><multiple count='-2'><int>5</int></multiple><unknown/><int>6</int></initial>",
         {6, 9, 9}},
    };
    for (const auto& row : rows) {
        ObjectT<int> object(1, 0);
        object.def = 9;
        // Four old values that appear in no expected row, so any left over would show. The row
        // without children keeps the size of four but still has them replaced by the def.
        object.data = {5, 5, 5, 5};
        ASSERT_EQ(ReadInto(object, "<object>" + row.children + "</object>"), 0) << row.children;
        EXPECT_EQ(object.data, row.expected) << row.children;
    }
}

TEST(ObjectXmlTest, ScalarTextsConvertToEveryKind)
{
    struct Row {
        std::string element;
        // Handed to the int read alone; the char and float reads below use their default scale.
        int scale;
        int asInt;
        char asChar;
        float asFloat;
    };
    // Scaled ints are cut towards zero: -3.45 times 10 is -34.5 and gives -34. A comma counts as a
    // decimal point, so 1,5 is 1.5. A char keeps the low byte, 300 - 256 = 44, and 4294967295
    // wraps to -1. Text that is no number, or is out of range like 1e30, gives INT_MIN as an int.
    // A single character in a char element is its code, so A at scale 10 is 650, while 12, 0x41
    // and the backslash forms are read as numbers or escapes.
    const Row rows[] = {
        {"<float>-3.45</float>", 10, -34, -3, -3.45f},
        {"<int>3</int>", 10, 30, 3, 3.0f},
        {"<char>A</char>", 10, 650, 'A', 65.0f},
        {"<float>0.707</float>", 1000, 707, 0, 0.707f},
        {"<float>1,5</float>", 1, 1, 1, 1.5f},
        {"<int>300</int>", 1, 300, 44, 300.0f},
        {"<int>4294967295</int>", 1, -1, -1, -1.0f},
        {"<int>abc</int>", 1, INT_MIN, 0, static_cast<float>(INT_MIN)},
        {"<float>abc</float>", 1, INT_MIN, 0, -std::numeric_limits<float>::infinity()},
        {"<float>1e30</float>", 1, INT_MIN, 0, 1e30f},
        {"<char>12</char>", 1, 12, 12, 12.0f},
        {"<char>0x41</char>", 1, 65, 'A', 65.0f},
        {"<char>\\x41</char>", 1, 65, 'A', 65.0f},
        {"<char>\\n</char>", 1, 10, '\n', 10.0f},
        {"<char>\\xff</char>", 1, -1, '\xff', -1.0f},
        {"<temp>25.3</temp>", 10, 253, 25, 25.3f},
    };
    for (const auto& row : rows) {
        pugi::xml_document document;
        const auto element = Element(document, row.element);
        // Fresh zeros for each row, so no result can be carried over from the row before.
        int i = 0;
        char c = 0;
        float f = 0;
        EXPECT_EQ(model::ReadObjectValue(element, i, row.scale), 0);
        model::ReadObjectValue(element, c);
        model::ReadObjectValue(element, f);
        EXPECT_EQ(i, row.asInt) << row.element;
        EXPECT_EQ(c, row.asChar) << row.element;
        EXPECT_EQ(f, row.asFloat) << row.element;
    }
    pugi::xml_document document;
    int kept = 5;
    // An element name that is no value kind is refused with -1, while a known kind with blank text
    // is accepted with 0. Both leave the target alone, so kept is still 5 at the end.
    EXPECT_EQ(model::ReadObjectValue(Element(document, "<double>1</double>"), kept), -1);
    EXPECT_EQ(model::ReadObjectValue(Element(document, "<int> </int>"), kept), 0);
    EXPECT_EQ(kept, 5);
}

TEST(ObjectXmlTest, WrittenValuesReadBackUnchanged)
{
    // Every char, including the blank and the bytes above 127 that are written in hex.
    ObjectT<char> chars(1, 0);
    chars.data.clear();
    // The counter is an int because a signed char could never reach the end value 128. The loop
    // pushes all 256 byte values.
    for (int c = -128; c < 128; ++c)
        chars.data.push_back(static_cast<char>(c));
    EXPECT_EQ(RoundTrip(chars).data, chars.data);

    struct Row {
        uint16_t dtype;
        int from;
        int to;
    };
    // Each range is walked in steps of one, since decimal fractions have no exact binary form. 707
    // is written as 0.707, and a read that lands just below 707 and cuts would give 706.
    const Row rows[] = {{model::DtypeGain, -1500, 1500},   {model::DtypeQuali, 0, 30000},
                        {model::DtypeTemp, -400, 1500},    {model::DtypeVoltage, 0, 50000},
                        {model::DtypePlain, INT_MIN, INT_MIN + 3}};
    for (const auto& row : rows) {
        ObjectT<int> object(2, 0);
        object.dtype = row.dtype;
        // The int limits have to survive each dtype's scale as well. They have ten digits, more
        // than a float can keep in general.
        object.min = INT_MIN;
        object.max = INT_MAX;
        object.data.clear();
        // The upper end of a row must stay below INT_MAX, or ++v would overflow before the loop
        // could end.
        for (int v = row.from; v <= row.to; ++v)
            object.data.push_back(v);
        const auto back = RoundTrip(object);
        for (std::size_t i = 0; i < object.data.size(); ++i)
            if (back.data[i] != object.data[i]) {
                ADD_FAILURE() << "dtype " << row.dtype << " value " << object.data[i] << " came back as " << back.data[i];
                // One report per dtype is enough; the voltage row alone has 50001 values.
                break;
            }
        EXPECT_EQ(back.min, object.min) << row.dtype;
        EXPECT_EQ(back.max, object.max) << row.dtype;
    }

    ObjectT<int> named(4, 0);
    // The name is written as an attribute, where an XML parser turns raw tabs and line breaks into
    // blanks. It comes back unchanged only if the writer escapes them along with the quotes, & and
    // <. The last two bytes are one UTF-8 character.
    named.name = "Tab\there\r\nand \"quotes\" & <more> \xc3\xa9";
    EXPECT_EQ(RoundTrip(named).name, named.name);

    ObjectT<float> reals(3, 0);
    // Compared for exact equality, so the text needs enough digits to find the same float again.
    // Nine significant digits do for a float; the writer gives up to fifteen, as 0.100000001490116
    // shows below.
    reals.data = {0.1f, -2.5e-7f, 3.4e38f, 1.0f / 3.0f, 0.0f};
    EXPECT_EQ(RoundTrip(reals).data, reals.data);
}

TEST(ObjectXmlTest, WriterTextsOfValuesAndRuns)
{
    struct Row {
        std::string text;
        std::string expected;
    };
    // The dtype decides where the decimal point goes: 707 over 1000 is 0.707, 1250 over 100 is
    // 12.50, and -34 over 10 is -3.4. A blank is written as \x20 because an element holding only a
    // blank reads as having no value.
    const Row rows[] = {
        {model::ObjectValueToText(707, model::DtypeQuali), "<float>0.707</float>"},
        {model::ObjectValueToText(1250, model::DtypeVoltage), "<float>12.50</float>"},
        {model::ObjectValueToText(-34, model::DtypeGain), "<float>-3.4</float>"},
        {model::ObjectValueToText(253, model::DtypeTemp), "<float>25.3</float>"},
        {model::ObjectValueToText(INT_MIN), "<int>-2147483648</int>"},
        {model::ObjectValueToText(0.1f), "<float>0.100000001490116</float>"},
        {model::ObjectValueToText('A'), "<char>A</char>"},
        {model::ObjectValueToText('<'), "<char>&lt;</char>"},
        {model::ObjectValueToText('\n'), "<char>\\n</char>"},
        {model::ObjectValueToText('\0'), "<char>\\x00</char>"},
        {model::ObjectValueToText(' '), "<char>\\x20</char>"},
        {model::ObjectValueToText('\xff'), "<char>\\xff</char>"},
        {model::ObjectValueToText('\xc8'), "<char>\\xc8</char>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, row.expected);

    ObjectT<int> runs(4, 0);
    // The run of four is gathered into a multiple, the run of two is written out singly. The full
    // layout test below shows that a run of three is gathered too.
    runs.data = {5, 5, 5, 5, 7, 7};
    EXPECT_EQ(model::ValuesToXML(runs),
              "<initial>\r\n\t<multiple count=\"4\">\r\n\t\t<int>5</int>\r\n\t</multiple>\r\n\t<int>7</int>\r\n\t<int>7</int>\r\n</initial>");
    runs.data.clear();
    EXPECT_EQ(model::ValuesToXML(runs), "<initial></initial>");
}

TEST(ObjectXmlTest, TextObjectsWriteTheirCharactersUpToTheFirstNul)
{
    ObjectT<char> text(5, 0);
    text.dtype = model::DtypeString;
    // Only the four characters of Main are written. The count of 16 is what lets the reader
    // restore the full length.
    text.data = model::StringToFixedBytes("Main", 16);
    const std::string xml = model::ToXML(text, false, false);
    EXPECT_NE(xml.find("<count>16</count>"), std::string::npos);
    EXPECT_NE(xml.find("<string>Main</string>"), std::string::npos);
    const auto back = RoundTrip(text);
    EXPECT_EQ(back.data, model::StringToFixedBytes("Main", 16));
    // An empty text object writes no initial element at all, unlike the empty int object above,
    // which writes an empty one.
    text.data.clear();
    EXPECT_EQ(model::ValuesToXML(text), "");
    EXPECT_EQ(model::ToXML(text, true, false).find("<min>"), std::string::npos);
}

TEST(ObjectXmlTest, HeaderFieldsFlagsAndKeys)
{
    ObjectT<int> object(1, 1);
    // Old contents that show what a read replaces: the element has no name, so the name is
    // cleared, but the preset flag stays and readable is added to it.
    object.name = "old name";
    object.flags = model::ObjectFlag::preset;
    // Numbers too large for their field are cut to its width: id 70000 - 65536 = 4464, mark 261 -
    // 256 = 5, channel 130 - 128 = 2, inc_sid 300 - 256 = 44. The opt element is passed over
    // without failing the read.
    ASSERT_EQ(ReadInto(object, "<object id='70000' sid='3'><readable/><mark m='261'/><in/><ch c='130'/>"
                               "<spk inc_id='-1' inc_sid='300'/><fn>gain</fn><fn>mute</fn><fn>GAIN</fn>"
                               "<maxcount>8</maxcount><opt>x</opt></object>"),
              0);
    EXPECT_EQ(object.id, 4464);
    EXPECT_EQ(object.sid, 3);
    EXPECT_EQ(object.name, "");
    EXPECT_EQ(object.GetObjectFlags(), model::ObjectFlag::preset | model::ObjectFlag::readable);
    EXPECT_EQ(object.GetMark(), 5);
    EXPECT_TRUE(object.IsInput());
    EXPECT_EQ(object.GetChannel(), 2);
    EXPECT_EQ(object.inc_id, -1);
    EXPECT_EQ(object.inc_sid, 44);
    // The last fn does not simply win: gain alone is 1, yet the three elements together give 3,
    // and the spelling in capitals is accepted.
    EXPECT_EQ(object.GetFunc(), 3);
    EXPECT_EQ(object.maxdatacount, 8);

    ObjectT<int> channel(110, 0);
    channel.SetChannel(2);
    channel.inc_id = 5;
    // With the last argument true the id is written as that of channel 0: 110 - 2 * 5 = 100. With
    // it false, or with an inc_id of 0, the id stays 110.
    EXPECT_NE(model::ToXML(channel, false, true).find("id=\"100\""), std::string::npos);
    EXPECT_NE(model::ToXML(channel, false, false).find("id=\"110\""), std::string::npos);
    channel.inc_id = 0;
    EXPECT_NE(model::ToXML(channel, false, true).find("id=\"110\""), std::string::npos);

    channel.SetFunc(49);
    channel.maxdatacount = 4;
    const std::string full = model::ToXML(channel, true, false);
    EXPECT_NE(full.find("<fn>firelm</fn>"), std::string::npos);
    // The reader takes a maxcount, but the writer leaves it out even in the full form.
    EXPECT_EQ(full.find("maxcount"), std::string::npos);
    EXPECT_EQ(model::ToXML(model::ObjectO(1, 1), true, false), "");
}

// The whole element with every child the writer has, in its nested form, and the same element
// read back.
TEST(ObjectXmlTest, FullElementLayoutReadsBackEqual)
{
    ObjectT<int> gain(20, 12);
    gain.name = "Out <1>";
    gain.dtype = model::DtypeGain;
    gain.flags = model::ObjectFlag::readable | model::ObjectFlag::writeable | model::ObjectFlag::preset;
    gain.SetMark(1);
    gain.SetChannel(1);
    gain.inc_sid = 2;
    gain.SetFunc(1);
    gain.min = -800;
    gain.max = 120;
    gain.def = 0;
    gain.init = -35;
    // Three equal values and a different one, so the expected text holds both a multiple and a
    // single value, one nesting level deeper than in a bare ValuesToXML.
    gain.data = {-35, -35, -35, 5};
    const std::string text = model::ToXML(gain, true, false);
    EXPECT_EQ(text,
              "<object name=\"Out &lt;1&gt;\" id=\"20\" sid=\"12\" dtype=\"gain\">\r\n"
              "\t<readable/>\r\n\t<writeable/>\r\n\t<preset/>\r\n"
              "\t<mark m=\"1\"/>\r\n\t<out/>\r\n\t<ch c=\"1\"/>\r\n\t<spk inc_id=\"0\" inc_sid=\"2\"/>\r\n"
              "\t<fn>gain</fn>\r\n\t<count>4</count>\r\n"
              "\t<min>\r\n\t\t<float>-80.0</float>\r\n\t</min>\r\n"
              "\t<max>\r\n\t\t<float>12.0</float>\r\n\t</max>\r\n"
              "\t<def>\r\n\t\t<float>0.0</float>\r\n\t</def>\r\n"
              "\t<init>\r\n\t\t<float>-3.5</float>\r\n\t</init>\r\n"
              "\t<initial>\r\n\t\t<multiple count=\"3\">\r\n\t\t\t<float>-3.5</float>\r\n\t\t</multiple>\r\n"
              "\t\t<float>0.5</float>\r\n\t</initial>\r\n"
              "</object>");
    ObjectT<int> back(0, 0);
    ASSERT_EQ(ReadInto(back, text, model::kGainScale), 0);
    back.dtype = model::DtypeGain;
    // The flags of gain were assigned without dirty, so it is masked off here; otherwise the state
    // of the object, not the text, could make the two dumps differ.
    back.flags &= ~model::ObjectFlag::dirty;
    EXPECT_EQ(back.Dump(), gain.Dump());
}

TEST(ObjectXmlTest, CountsThatAreNoSizeFailTheElement)
{
    // A negative count, text that is no number, a count that fits an int but is too large, and one
    // beyond 32 bits. Each must fail the whole element.
    for (const char* count : {"-1", "abc", "1048577", "99999999999"}) {
        ObjectT<int> object(1, 0);
        EXPECT_EQ(ReadInto(object, std::string("<object><count>") + count + "</count></object>"), -1) << count;
        // The refused count must not have resized the array first.
        EXPECT_LE(object.GetCount(), 1);
    }
    for (int count : {10, 11}) {
        // Made anew for each count, so the second read does not start with what the first one
        // left. A count of 10 may use up the whole budget of 10, while 11 fails.
        model::XmlReadBudget budget;
        budget.valuesLeft = 10;
        ObjectT<int> object(1, 0);
        pugi::xml_document document;
        const std::string xml = "<object><count>" + std::to_string(count) + "</count></object>";
        EXPECT_EQ(model::ParseXML(object, Element(document, xml), 1, &budget), count <= 10 ? 0 : -1);
    }
}

} // namespace
