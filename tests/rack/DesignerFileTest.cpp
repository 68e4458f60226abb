// The designer document: every element kind written and read back, markup in names, values
// that are missing, damaged or extreme, unknown elements and pictures out of bounds.

#include "base/XmlReading.h"
#include "base/XmlWriter.h"
#include "pictures/PictureBounds.h"
#include "rack/ElementXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <thread>

#include <pugixml.hpp>

namespace {

using rack::BitmapData;
using rack::ElementState;
using rack::RackData;
using rack::TextLabelData;

// Records what the reader builds.
struct Sink : rack::GuiObjectsSink {
    struct Entry {
        std::string kind;
        ElementState state;
        TextLabelData text;
        RackData rack;
        BitmapData bitmap;
    };
    std::vector<Entry> entries;
    bool decodes = true;

    void AddText(const ElementState& s, const TextLabelData& d) override { entries.push_back({"text", s, d, {}, {}}); }
    void AddRack(const ElementState& s, const RackData& d) override { entries.push_back({"rack", s, {}, d, {}}); }
    bool AddBitmap(const ElementState& s, BitmapData d) override
    {
        entries.push_back({"bitmap", s, {}, {}, d});
        return decodes || d.imageBytes.empty();
    }
};

Sink Read(const std::string& document, rack::GuiObjectsReadResult* result = nullptr,
          int room = rack::kMaxLayoutElements)
{
    pugi::xml_document xml;
    EXPECT_TRUE(base::LoadXml(xml, document)) << document;
    Sink sink;
    const auto read = rack::ReadGuiObjects(xml.child("GUI-Objects"), sink, room);
    if (result)
        *result = read;
    return sink;
}

ElementState At(float left, float top, float width, float height)
{
    ElementState state;
    state.rect = {left, left + width, top, top + height};
    return state;
}

TEST(DesignerFileTest, WritesAndReadsBackEveryKind)
{
    ElementState textState = At(0.25f, 0.4826f, 3.0f, 0.8f);
    textState.locked = true;
    TextLabelData text;
    text.text = "Stage <left> & \"right\"";
    text.textColour = rack::MakeColour(255, 0, 0);
    text.backColour = rack::MakeColour(1, 2, 3);
    text.frameSize = 3;
    text.alignH = 2;
    text.alignV = 1;
    const ElementState rackState = At(1.0f, 2.0f, 0.5426f, 0.5f);
    RackData rack{"Rack A", 4};
    BitmapData bitmap{"Logo", "C:\\pics\\logo.png", std::string("\x89PNG\0\x01\xff", 7)};
    const std::string document = rack::GuiObjectsXml({rack::TextLabelXml(textState, text), "",
                                                      rack::RackXml(rackState, rack),
                                                      rack::BitmapXml(At(5, 5, 0.64f, 0.48f), bitmap)});
    EXPECT_NE(document.find("&lt;left&gt; &amp; &quot;right&quot;"), std::string::npos);
    EXPECT_NE(document.find("<RackCtrl UnitCount=\"4\">"), std::string::npos);
    EXPECT_NE(document.find("<Bild>89504e470001ff</Bild>"), std::string::npos);
    // Metres with every digit of the float: 0.4826 is held as 0.48260000348091125.
    EXPECT_NE(document.find("<PosV x=\"0.25\" y=\"0.48260000348091125\"/>"), std::string::npos) << document;
    EXPECT_NE(document.find("<ScreenSizeV cx=\"0.54259991645812988\" cy=\"0.5\"/>"), std::string::npos) << document;

    const Sink sink = Read(document);
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_EQ(sink.entries[0].text.text, text.text);
    EXPECT_EQ(sink.entries[0].text.textColour, text.textColour);
    EXPECT_EQ(sink.entries[0].text.backColour, text.backColour);
    EXPECT_EQ(sink.entries[0].text.frameSize, 3);
    EXPECT_EQ(sink.entries[0].text.alignH, 2);
    EXPECT_EQ(sink.entries[0].text.alignV, 1);
    EXPECT_EQ(sink.entries[0].state.rect, textState.rect);
    EXPECT_TRUE(sink.entries[0].state.locked);
    EXPECT_EQ(sink.entries[0].state.deviceKey, -1);
    EXPECT_EQ(sink.entries[1].rack.units, 4);
    EXPECT_EQ(sink.entries[1].rack.name, "Rack A");
    EXPECT_EQ(sink.entries[1].state.rect, rackState.rect);
    EXPECT_EQ(sink.entries[2].bitmap.name, "Logo");
    EXPECT_EQ(sink.entries[2].bitmap.fileName, bitmap.fileName);
    EXPECT_EQ(sink.entries[2].bitmap.imageBytes, bitmap.imageBytes);

    // Written again from what was read, the document is the same to the byte.
    const std::string again = rack::GuiObjectsXml(
        {rack::TextLabelXml(sink.entries[0].state, sink.entries[0].text),
         rack::RackXml(sink.entries[1].state, sink.entries[1].rack),
         rack::BitmapXml(sink.entries[2].state, sink.entries[2].bitmap)});
    EXPECT_EQ(again, document);
}

TEST(DesignerFileTest, OnlyTilesGiveAnEmptyElement)
{
    EXPECT_EQ(rack::GuiObjectsXml({"", "", ""}), "<GUI-Objects></GUI-Objects>");
    EXPECT_EQ(Read("<GUI-Objects>\n\n</GUI-Objects>").entries.size(), 0u);
}

TEST(DesignerFileTest, ReadsRackUnitsWithinOneToTwenty)
{
    const struct {
        const char* attribute;
        int units;
    } cases[] = {{" UnitCount=\"0\"", 1}, {" UnitCount=\"25\"", 20}, {"", 2}, {" UnitCount=\"7\"", 7},
                 {" UnitCount=\"x\"", 1}};
    for (const auto& c : cases) {
        const Sink sink = Read(std::string("<GUI-Objects><RackCtrl") + c.attribute + "/></GUI-Objects>");
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].rack.units, c.units) << c.attribute;
    }
}

TEST(DesignerFileTest, CommonFieldsKeepOrClampWhatIsMissingOrOutOfRange)
{
    const Sink sink = Read(
        "<GUI-Objects>"
        "<TextCtrl><Name>a</Name><ScreenSizeV cx=\"0\" cy=\"2\"/><PosV x=\"-3\" y=\"1,5\"/>"
        "<Slave>True</Slave><Locked>TRUE</Locked><devid>12abc</devid></TextCtrl>"
        "<TextCtrl><Name>b</Name><ScreenSizeV cx=\"1e300\" cy=\"nan\"/><PosV x=\"inf\"/><Locked/></TextCtrl>"
        "<TextCtrl><Name>c</Name><devid>none</devid><framesize>x</framesize><halign/></TextCtrl>"
        "<TextCtrl><Name>d</Name><framesize>11</framesize></TextCtrl>"
        "<TextCtrl><Name>e</Name><framesize>-1</framesize></TextCtrl>"
        "<TextCtrl><Name>f</Name><framesize>10</framesize></TextCtrl>"
        "</GUI-Objects>");
    ASSERT_EQ(sink.entries.size(), 6u);
    const ElementState& a = sink.entries[0].state;
    EXPECT_FLOAT_EQ(a.rect.Width(), 0.01f);
    EXPECT_FLOAT_EQ(a.rect.Height(), 2.0f);
    EXPECT_FLOAT_EQ(a.rect.left, 0.0f);
    EXPECT_FLOAT_EQ(a.rect.top, 1.5f);
    EXPECT_FALSE(a.slave); // only "TRUE" and "true" are true
    EXPECT_TRUE(a.locked);
    const ElementState& b = sink.entries[1].state;
    EXPECT_FLOAT_EQ(b.rect.Width(), rack::kMaxMetres);
    EXPECT_FLOAT_EQ(b.rect.Height(), 0.01f); // no number: the constructed size, held at the minimum
    EXPECT_FLOAT_EQ(b.rect.left, 0.0f);
    EXPECT_FALSE(b.locked);
    EXPECT_EQ(sink.entries[2].text.frameSize, 1);
    EXPECT_EQ(sink.entries[2].text.alignH, rack::kAlignCentre);
    // A frame of 0 to 10 pixels, as the text takes it from its row.
    EXPECT_EQ(sink.entries[3].text.frameSize, 1);
    EXPECT_EQ(sink.entries[4].text.frameSize, 1);
    EXPECT_EQ(sink.entries[5].text.frameSize, 10);
}

// Only device tiles carry device keys, and those are kept on their devices, not here: a key in
// a document (another program's, or a crafted one) would let the element pass for a device tile.
TEST(DesignerFileTest, TextsRacksAndBitmapsStandForNoDevice)
{
    const char* keys[] = {"7", "-5", "12abc", "none", "", "-1"};
    std::string document = "<GUI-Objects>";
    for (const char* key : keys)
        for (const char* tag : {"TextCtrl", "RackCtrl", "BitmapCtrl"})
            document += std::string("<") + tag + "><Name>n</Name><devid>" + key + "</devid></" + tag + ">";
    const Sink sink = Read(document + "</GUI-Objects>");
    ASSERT_EQ(sink.entries.size(), std::size(keys) * 3);
    for (size_t i = 0; i < sink.entries.size(); ++i) {
        const Sink::Entry& entry = sink.entries[i];
        EXPECT_EQ(entry.state.deviceKey, -1) << entry.kind << " with devid " << keys[i / 3];
        const std::string written = entry.kind == "text"   ? rack::TextLabelXml(entry.state, entry.text)
                                    : entry.kind == "rack" ? rack::RackXml(entry.state, entry.rack)
                                                           : rack::BitmapXml(entry.state, entry.bitmap);
        EXPECT_NE(written.find("<devid>-1</devid>"), std::string::npos) << written;
    }
}

// A file read onto an empty sheet, and one imported onto a sheet that holds 995 elements already.
TEST(DesignerFileTest, TakesWhatTheSheetHasRoomForAndSaysHowManyWereLeftOut)
{
    const int beyond = 7;
    std::string document = "<GUI-Objects>";
    for (int i = 0; i < rack::kMaxLayoutElements + beyond; ++i)
        document += i % 2 ? "<RackCtrl UnitCount=\"2\"/>" : "<TextCtrl><Name>t</Name></TextCtrl>";
    document += "<Foo/></GUI-Objects>";
    const struct {
        int room;
        int leftOut;
        const char* line;
    } rows[] = {{rack::kMaxLayoutElements, beyond, "the first 1000 were loaded, 7 were left out"},
                {5, 1002, "the first 5 were loaded, 1002 were left out"}};
    for (const auto& row : rows) {
        rack::GuiObjectsReadResult result;
        const Sink sink = Read(document, &result, row.room);
        EXPECT_EQ(sink.entries.size(), size_t(row.room));
        EXPECT_EQ(result.added, row.room);
        EXPECT_EQ(result.leftOut, row.leftOut) << "the unknown element is not counted";
        ASSERT_EQ(result.skipped.size(), 2u);
        EXPECT_NE(result.skipped[0].find("'Foo'"), std::string::npos);
        EXPECT_EQ(result.skipped[1],
                  std::string("The rack layout holds at most 1000 texts, racks and bitmaps: ") + row.line);
    }
}

TEST(DesignerFileTest, ReportsTheFirstLinesOneByOneAndCountsTheRest)
{
    const size_t unknown = 200000;
    std::string document = "<GUI-Objects><RackCtrl/>";
    for (size_t i = 0; i < unknown; ++i)
        document += "<SlotCtrl/>";
    rack::GuiObjectsReadResult result;
    const Sink sink = Read(document + "<TextCtrl><Name>last</Name></TextCtrl></GUI-Objects>", &result);
    EXPECT_EQ(sink.entries.size(), 2u) << "the elements after the unknown ones are still read";
    ASSERT_EQ(result.skipped.size(), rack::kMaxReportLines + 1);
    EXPECT_NE(result.skipped[0].find("'SlotCtrl'"), std::string::npos);
    EXPECT_EQ(result.skipped.back(), "... and " + std::to_string(unknown - rack::kMaxReportLines) +
                                         " more parts of the rack layout were left out");
}

TEST(DesignerFileTest, SkipsUnknownElementsAndEmptyLabelsAndSaysSo)
{
    rack::GuiObjectsReadResult result;
    const Sink sink = Read("<GUI-Objects><SlotCtrl><devid>1</devid></SlotCtrl><GroupCtrl/>"
                           "<TextCtrl/><TextCtrl><Foo/></TextCtrl><RackCtrl UnitCount=\"3\"/></GUI-Objects>",
                           &result);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, "rack");
    EXPECT_EQ(result.added, 1);
    ASSERT_EQ(result.skipped.size(), 4u);
    EXPECT_NE(result.skipped[0].find("SlotCtrl"), std::string::npos);
    EXPECT_NE(result.skipped[1].find("GroupCtrl"), std::string::npos);
}

TEST(DesignerFileTest, PicturesAreDecodedWithBounds)
{
    std::string bytes;
    EXPECT_TRUE(rack::FromHex("00FFab", bytes, 8));
    EXPECT_EQ(bytes, std::string("\x00\xff\xab", 3));
    EXPECT_FALSE(rack::FromHex("abc", bytes, 8));   // odd count
    EXPECT_FALSE(rack::FromHex("zz", bytes, 8));    // no digits
    EXPECT_FALSE(rack::FromHex("0011", bytes, 1));  // larger than the bound
    EXPECT_TRUE(bytes.empty());

    rack::GuiObjectsReadResult result;
    const std::string large(2 * pictures::kMaxImageBytes + 2, 'a');
    const Sink sink = Read("<GUI-Objects><BitmapCtrl><Name>big</Name><Bild>" + large +
                               "</Bild></BitmapCtrl><BitmapCtrl><Name>bad</Name><Bild>xy</Bild></BitmapCtrl>"
                               "<BitmapCtrl><Name>none</Name></BitmapCtrl></GUI-Objects>",
                           &result);
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_TRUE(sink.entries[0].bitmap.imageBytes.empty());
    EXPECT_TRUE(sink.entries[1].bitmap.imageBytes.empty());
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_NE(result.skipped[0].find("big"), std::string::npos);
    EXPECT_NE(result.skipped[1].find("bad"), std::string::npos);
}

// The pictures of a document read ahead of its elements, on another thread (as a system file's
// worker reads them), come out as read from their digits: bytes, bounds and damage alike.
TEST(DesignerFileTest, PicturesReadAheadAreThoseOfTheirDigits)
{
    const std::string large(2 * pictures::kMaxImageBytes + 2, 'a');
    const std::string document =
        "<GUI-Objects><TextCtrl><Name>stage</Name></TextCtrl>"
        "<BitmapCtrl><Name>logo</Name><Bild>89504e470001ff</Bild></BitmapCtrl>"
        "<BitmapCtrl><Name>big</Name><Bild>" + large + "</Bild></BitmapCtrl>"
        "<BitmapCtrl><Name>bad</Name><Bild>xy</Bild></BitmapCtrl>"
        "<BitmapCtrl><Name>none</Name></BitmapCtrl>"
        "<BitmapCtrl><Name>kept</Name><Bild>0102</Bild><Bild> </Bild></BitmapCtrl></GUI-Objects>";
    pugi::xml_document xml;
    ASSERT_TRUE(base::LoadXml(xml, document));
    rack::GuiObjectsReadResult fromDigits;
    const Sink digits = Read(document, &fromDigits);
    rack::LayoutPictures ahead;
    std::thread([&] { ahead = rack::LayoutPictures::ReadAhead(xml.child("GUI-Objects")); }).join();
    Sink taken;
    const rack::GuiObjectsReadResult fromAhead =
        rack::ReadGuiObjects(xml.child("GUI-Objects"), taken, rack::kMaxLayoutElements, &ahead);

    ASSERT_EQ(taken.entries.size(), 6u);
    const std::string expected[] = {"", std::string("\x89PNG\0\x01\xff", 7), "", "", "", "\x01\x02"};
    for (size_t i = 0; i < taken.entries.size(); ++i) {
        EXPECT_EQ(taken.entries[i].bitmap.imageBytes, expected[i]) << i;
        EXPECT_EQ(taken.entries[i].bitmap.imageBytes, digits.entries[i].bitmap.imageBytes) << i;
    }
    EXPECT_EQ(fromAhead.skipped, fromDigits.skipped);
    ASSERT_EQ(fromAhead.skipped.size(), 2u);
    EXPECT_NE(fromAhead.skipped[0].find("big"), std::string::npos);
    EXPECT_NE(fromAhead.skipped[1].find("bad"), std::string::npos);
}

// A large layout is written into one buffer: a bitmap placed there reads as its element placed in
// a document, whatever its texts hold.
TEST(DesignerFileTest, ABitmapWrittenIntoTheDocumentIsItsElementIndented)
{
    const rack::ElementState state = At(0.5f, 1.25f, 0.64f, 0.48f);
    for (const BitmapData& bitmap : {BitmapData{"Logo", "C:\\pics\\logo.png", std::string("\x89PNG\0\x01\xff", 7)},
                                     BitmapData{"<Bild>\n\t\"", "", ""}, BitmapData{}}) {
        for (int depth : {0, 1, 3}) {
            std::string placed = "<GUI-Objects>";
            base::AppendIndentedXml(placed, rack::BitmapXml(state, bitmap), depth);
            std::string appended = "<GUI-Objects>";
            rack::AppendBitmapXml(appended, depth, state, bitmap);
            EXPECT_EQ(appended, placed) << bitmap.name << " at depth " << depth;
        }
    }
    EXPECT_EQ(rack::ToHex(std::string("\x00\x7f\xff", 3)), "007fff");
}

// A document is read whole within the bound of its file: its bitmaps come whatever their pictures
// take together (the bound on the layout's pictures is for pictures that come in), each picture
// within its own bound. Nine pictures of 15 MiB take 135 MiB, past the 128 MiB of that bound.
TEST(DesignerFileTest, BitmapsAreReadWhateverTheirPicturesTakeTogether)
{
    const std::size_t each = std::size_t(15) << 20;
    const int count = 9;
    std::string document = "<GUI-Objects>";
    document.reserve(count * (2 * each + 100));
    for (int i = 0; i < count; ++i)
        document.append("<BitmapCtrl><Name>")
            .append(std::to_string(i))
            .append("</Name><Bild>")
            .append(2 * each, '7')
            .append("</Bild></BitmapCtrl>");
    document += "<RackCtrl/></GUI-Objects>";
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_buffer_inplace(document.data(), document.size()));
    // Keeps only the sizes of the pictures (copies of them would make the test slow).
    struct PictureSizes : rack::GuiObjectsSink {
        std::vector<std::size_t> sizes;
        void AddText(const ElementState&, const TextLabelData&) override {}
        void AddRack(const ElementState&, const RackData&) override {}
        bool AddBitmap(const ElementState&, BitmapData d) override
        {
            const std::string& bytes = d.imageBytes;
            sizes.push_back(bytes.front() == '\x77' && bytes.back() == '\x77' ? bytes.size() : 0);
            return true;
        }
    } sink;
    const rack::GuiObjectsReadResult result = rack::ReadGuiObjects(xml.child("GUI-Objects"), sink);
    EXPECT_EQ(result.added, count + 1);
    EXPECT_EQ(result.leftOut, 0);
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(sink.sizes, std::vector<std::size_t>(count, each));
}

// Texts are kept within their bound, cut on a whole UTF-8 character, and the cut is told and
// counted (a save over the document loses their ends).
TEST(DesignerFileTest, TextsLongerThanTheBoundAreCutAndTold)
{
    // "ü" takes two bytes: the bound falls inside the last one.
    const std::string longText = std::string(rack::kMaxElementTextBytes - 1, 'x') + "\xc3\xbc";
    EXPECT_EQ(rack::BoundedText(longText), std::string(rack::kMaxElementTextBytes - 1, 'x'));
    EXPECT_EQ(rack::BoundedText("short"), "short");
    rack::GuiObjectsReadResult result;
    const Sink sink = Read("<GUI-Objects><TextCtrl><Name>" + longText + "</Name></TextCtrl><BitmapCtrl><Name>" +
                               longText + "</Name><Filename>" + std::string(2 * rack::kMaxElementTextBytes, 'f') +
                               "</Filename></BitmapCtrl></GUI-Objects>",
                           &result);
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text.text.size(), rack::kMaxElementTextBytes - 1);
    EXPECT_EQ(sink.entries[1].bitmap.fileName.size(), rack::kMaxElementTextBytes);
    ASSERT_EQ(result.skipped.size(), 2u);
    EXPECT_EQ(result.skipped[0], "A text of the TextCtrl element was longer than 4096 bytes and was cut");
    EXPECT_EQ(result.leftOut, 0);
    EXPECT_EQ(result.cut, 3) << "the bitmap's name and file name are two";
}

// A text is cut between two characters as a reader sees them: a letter with the accents that
// follow it (U+0301 after "e"), a flag (two regional indicators), an emoji with its skin tone or
// joined to the next, a Korean syllable of three jamo go whole or not at all.
TEST(DesignerFileTest, TextsAreCutOnWholeCharactersAsTheyAreSeen)
{
    const std::size_t bound = rack::kMaxElementTextBytes;
    const std::string accent = "\xcc\x81";                                 // U+0301, 2 bytes
    const std::string flag = "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa";         // DE, 8 bytes
    const std::string thumb = "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd";        // thumbs up, skin tone, 8 bytes
    const std::string joined = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x94\xa7"; // woman mechanic, 11 bytes
    const std::string jamo = "\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab";      // "han" in three jamo, 9 bytes
    const struct {
        const char* what;
        std::size_t before; // bytes of "x" before the cluster
        std::string cluster;
        std::size_t kept;    // by hand
    } cases[] = {
        {"the accent's bytes straddle the bound", bound - 2, "e" + accent, bound - 2},
        {"the accent starts at the bound", bound - 1, "e" + accent, bound - 1},
        {"the letter and its accent end at the bound", bound - 3, "e" + accent, bound},
        {"a flag straddles the bound", bound - 4, flag, bound - 4},
        {"a skin tone straddles the bound", bound - 5, thumb, bound - 5},
        {"a joined emoji straddles the bound", bound - 7, joined, bound - 7},
        {"three jamo straddle the bound", bound - 6, jamo, bound - 6},
        {"a plain letter at the bound", bound - 1, "ab", bound},
    };
    for (const auto& c : cases) {
        const std::string text = std::string(c.before, 'x') + c.cluster + "tail";
        const std::string cut = rack::BoundedText(text);
        EXPECT_EQ(cut.size(), c.kept) << c.what;
        EXPECT_EQ(cut, text.substr(0, c.kept)) << c.what;
    }
    // Bytes that are no UTF-8 are cut where the bound falls, as they were.
    EXPECT_EQ(rack::BoundedText(std::string(bound + 10, '\xfe')).size(), bound);
    // A letter with more accents than the bound holds goes whole.
    std::string accents = "e";
    while (accents.size() < bound + 10)
        accents += accent;
    EXPECT_EQ(rack::BoundedText(accents), "");
}

// The budget's arithmetic: the most an element writes besides its picture holds for the element
// that writes most (texts at their bound of characters escaped to six bytes, the longest numbers),
// so the largest layout, its 1000 elements and its pictures as digits, stays within what the
// budget gives it; and the room beside it keeps most of a system file.
TEST(DesignerFileTest, TheLargestElementsStayWithinTheLayoutBudget)
{
    const std::string quotes(rack::kMaxElementTextBytes, '\'');
    rack::ElementState state;
    state.deviceKey = std::numeric_limits<int>::min();
    state.rect = {1.17549435e-38f, 999.999939f, 3.40282347e+38f, -1.17549435e-38f};
    rack::TextLabelData text;
    text.text = quotes;
    text.frameSize = text.alignH = text.alignV = std::numeric_limits<int>::min();
    const rack::BitmapData bitmap{quotes, quotes, std::string(1000, '\x5a')};
    const std::string element[] = {rack::TextLabelXml(state, text), rack::RackXml(state, {quotes, -2000000000}),
                                   rack::BitmapXml(state, bitmap)};
    for (const std::string& written : element) {
        const std::size_t digits = written.find("<Bild>") != std::string::npos ? 2 * bitmap.imageBytes.size() : 0;
        // Inside "GUI-Objects" every line of the element gains one tab.
        const auto lines = static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n'));
        EXPECT_LE(written.size() - digits + lines + 3, rack::kMaxElementXmlBytes) << written.substr(0, 200);
        EXPECT_GT(written.size() - digits, 2 * 6 * rack::kMaxElementTextBytes - 6 * rack::kMaxElementTextBytes)
            << "the texts are escaped to six bytes each";
    }
    // A layout of these elements at a smaller count, with the budget's share of pictures.
    const int count = 50;
    std::vector<std::string> parts;
    rack::BitmapData share = bitmap;
    share.imageBytes.assign(rack::kMaxLayoutPictureBytes / 1000, '\x5a');
    for (int i = 0; i < count; ++i)
        parts.push_back(i % 3 == 2 ? rack::BitmapXml(state, share) : element[i % 3]);
    const std::string layout = rack::GuiObjectsXml(parts);
    EXPECT_LE(layout.size(), rack::kElementFrameBytes + count * rack::kMaxElementXmlBytes +
                                 2 * (count / 3) * share.imageBytes.size());
    EXPECT_EQ(rack::MaxLayoutXmlBytes(), 2048 + 1000 * (2048 + 12 * 4096) + 2 * (std::uint64_t(128) << 20));
    EXPECT_GT(rack::kSystemRoomBesideLayout, std::uint64_t(700) << 20);
}

} // namespace
