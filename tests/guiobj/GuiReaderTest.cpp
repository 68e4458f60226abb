// Reading GUI description files into template pages: failures and their codes, what a read
// builds, and writing pages back.
#include "GuiPageFixture.h"

#include "guiobj/GuiDescription.h"
#include "guiobj/GuiReaderCodes.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <atomic>
#include <cstddef>

namespace guitest {
namespace {

using guiobj::CBase;
using guiobj::CFactory;

// Parameter (1,0) is a plain int in the type's list, so this control builds on kTestType.
const std::string kGoodControl = R"(<control name="a" id="1" sid="0" type="LABEL"><left a="1" size="2"/></control>)";

// The bytes the XML parser takes from the heap while work runs: a parse takes a copy of its text
// and the nodes it builds, so the sum tells how much text was parsed, however fast the machine is.
template <typename Work>
std::size_t ParserBytesTaken(Work work)
{
    // pugixml takes plain function pointers, so the lambda below can capture nothing and reaches
    // its counter and the previous allocator through statics.
    static std::atomic<std::size_t> taken;
    static pugi::allocation_function allocate;
    struct Counting {
        // The deallocator stays the one already set: memory still comes from the previous
        // allocator, so it must go back through its partner.
        Counting() : release(pugi::get_memory_deallocation_function())
        {
            allocate = pugi::get_memory_allocation_function();
            // The counter outlives a call, so it starts again from zero each time.
            taken = 0;
            pugi::set_memory_management_functions(
                [](std::size_t size) {
                    taken += size;
                    return allocate(size);
                },
                release);
        }
        // Puts the previous allocator back even if work throws, so later parses are not counted.
        ~Counting() { pugi::set_memory_management_functions(allocate, release); }
        pugi::deallocation_function release;
    };
    {
        const Counting counting;
        work();
    }
    return taken;
}

std::string CutAfter(const std::string& text, const std::string& marker)
{
    // The marker must occur in text: otherwise find gives npos, and adding the marker's size wraps
    // round, so a marker of three characters would leave only two of the text.
    return text.substr(0, text.find(marker) + marker.size());
}

TEST_F(GuiPageTest, MalformedFilesFailWithTheirCodesAndAddNoPage)
{
    // One good page goes in first, so the count of 1 checked after each row shows that a failing
    // file neither adds a page nor drops an earlier one.
    ASSERT_EQ(pages.ParseXML(FileXml(PageXml(kGoodControl)), 1, 0, ""), 0);
    struct Row {
        const char* what;
        std::string file;
        int code;
        std::string logged;
    };
    // For an unknown control type the ret number in the log depends on the parameter: -5 when the
    // list has none, here id 9, -6 for the gain, -7 for the quali, -8 for the plain int, -9 for
    // float and -10 for char. A control that is cut off or has a mismatched tag gives -18.
    // ParseXML itself returns kErrPageFailed for these, and kErrXml when the fault lies outside a
    // control. A control without sid is looked up with sid 0. The head has to precede the body, or
    // the device type is still -1 when the controls need it.
    const Row rows[] = {
        {"first element not root", "<?xml version=\"1.0\"?><other/>", guiobj::kErrXml, "Error reading the input file!"},
        {"empty file", "", guiobj::kErrXml, "Error reading the input file!"},
        {"cut off in head", "<root><guilist><head><deviceinfo><type>100", guiobj::kErrXml, "Error reading"},
        {"cut off in a control", CutAfter(FileXml(PageXml(kGoodControl)), "<le"), guiobj::kErrPageFailed,
         "ret= -18"},
        {"mismatched tag in a control",
         FileXml(PageXml(R"(<control name="a" id="1" sid="0" type="LABEL"><left a="1"></control>)")),
         guiobj::kErrPageFailed, "Error parsing control ret= -18"},
        {"unknown type in body", FileXml(PageXml(R"(<control id="1" sid="0" type="slider"/>)")),
         guiobj::kErrPageFailed, "Error parsing control ret= -8"},
        {"unknown type, missing parameter", FileXml(PageXml(R"(<control id="9" sid="0" type="NOPE"/>)")),
         guiobj::kErrPageFailed, "ret= -5"},
        {"unknown type on a gain", FileXml(PageXml(R"(<control id="2" type="NOPE"/>)")), guiobj::kErrPageFailed,
         "ret= -6"},
        {"unknown type on a quali", FileXml(PageXml(R"(<control id="3" type="NOPE"/>)")), guiobj::kErrPageFailed,
         "ret= -7"},
        {"unknown type on a float", FileXml(PageXml(R"(<control id="4" type="NOPE"/>)")), guiobj::kErrPageFailed,
         "ret= -9"},
        {"unknown type on a char", FileXml(PageXml(R"(<control id="5" type="NOPE"/>)")), guiobj::kErrPageFailed,
         "ret= -10"},
        {"unknown type in a controlgroup",
         FileXml(PageXml(kGoodControl + R"(<controlgroup><control id="1" type="NOPE"/></controlgroup>)")),
         guiobj::kErrPageFailed, "Error parsing controlgroup ret= -8"},
        {"no object list for the type", FileXml(PageXml(kGoodControl, 999)), guiobj::kErrPageFailed,
         "No objectlist found for device type 999 id 1 sid 0"},
        {"body before head", FileXml("<guilist><body>" + kGoodControl + "</body><head><deviceinfo><type>100</type>"
                                     "</deviceinfo></head></guilist>"),
         guiobj::kErrPageFailed, "No objectlist found for device type -1"},
        {"control cut off in a nested control",
         FileXml(PageXml(R"(<control id="1" type="GROUP"><control id="1" type="LABEL"><param><SetMax>)")),
         guiobj::kErrPageFailed, "ret= -18"},
    };
    for (const Row& row : rows) {
        // Without clearing, text logged by an earlier row could satisfy this one.
        log.Clear();
        EXPECT_EQ(pages.ParseXML(row.file, 1, 0, ""), row.code) << row.what;
        EXPECT_EQ(pages.GetCount(), 1) << row.what;
        EXPECT_TRUE(Logged(row.logged)) << row.what;
    }
}

TEST_F(GuiPageTest, PagesBeforeAFailureStayAndAPageWithoutHubFails)
{
    // Reading stops at the second page: the first has been added by then, and the third is not
    // added although it is good.
    const std::string file = FileXml(PageXml(kGoodControl, kTestType, "DEVGUI", "first")
                                     + PageXml(R"(<control id="1" type="NOPE"/>)") + PageXml(kGoodControl));
    EXPECT_EQ(pages.ParseXML(file, 1, 0, ""), guiobj::kErrPageFailed);
    ASSERT_EQ(pages.GetCount(), 1);
    EXPECT_EQ(pages.GetPage(0).name, "first");

    // Without a hub there is no object list to look parameters up in, so the same message appears
    // as for an unknown device type.
    guiobj::DeviceControlMap withoutHub;
    log.Clear();
    EXPECT_EQ(withoutHub.ParseXML(FileXml(PageXml(kGoodControl)), 1, 0, ""), guiobj::kErrPageFailed);
    EXPECT_TRUE(Logged("No objectlist found"));
}

TEST_F(GuiPageTest, ReadsNestedControlsGroupsDesignAndSkipsWhatItDoesNotKnow)
{
    // Five objects come out of this body. The control named lost has an unknown type but sits
    // inside another control, so it is dropped without failing the page, which it would do at the
    // top level. Elements with unknown names are skipped together with the controls inside them.
    const std::string body = R"(
        <control name="g" id="1" sid="0" type="GROUP"><hfill a="3" b="7"/><design/>
          <control name="in" id="2" sid="0" type="EDIT"><right a="5" size="40"/><vcenter a="-2" size="9"/>
            <param><SetMax>6</SetMax><key>0</key><AddVal>0/Off/</AddVal><!-- note --><AddVal>1/On/</AddVal>
              <Unit/></param><unknown><control id="1" type="LABEL"/></unknown></control>
          <control name="lost" id="1" type="NOPE"/>
        </control>
        <controlgroup><control name="c1" id="1" type="LABEL"/><control name="c2" id="70000" type="LABEL"/>
          <other/><control name="c3" id="4" type="LABEL"/></controlgroup>
        <something><control id="1" type="LABEL"/></something>)";
    // The settings element stands beside the guilist under the root and sets values of the whole
    // map, not of one page.
    ASSERT_EQ(pages.ParseXML(FileXml("<settings><dimension w=\"200\"/><columns c=\"4\"/></settings>"
                                     + PageXml(body, kTestType, "DEVGUI", "P", "<design/>")),
                             1, 0, ""),
              0);
    EXPECT_EQ(pages.dimensionWidth, 200);
    // The dimension element has no h, so this height does not come from the file.
    EXPECT_EQ(pages.dimensionHeight, 160);
    EXPECT_EQ(pages.columns, 4);
    ASSERT_EQ(pages.GetCount(), 1);
    CFactory& page = pages.GetPage(0);
    EXPECT_TRUE(page.designMode);
    ASSERT_EQ(page.GetObjectCount(), 5); // group, edit, c1, c2, c3
    // Only the group has a design element of its own; c1 to c3 get the flag from the one in the
    // head.
    for (int i = 0; i < page.GetObjectCount(); ++i)
        EXPECT_TRUE(page.GetObject(i).design);

    // Objects are listed in document order with a parent ahead of its children, so the nested edit
    // follows its group and comes before c1.
    const CBase& group = page.GetObject(0);
    EXPECT_TRUE(group.init.hasChildren);
    EXPECT_EQ(group.init.hpos, guiobj::PackLogPos(guiobj::LogAlign::Fill, 3, 7));
    // The group names parameter id 1 but shows no value, and it subscribes to nothing.
    EXPECT_EQ(group.GetSubscriptions().size(), 0u);
    const CBase& edit = page.GetObject(1);
    EXPECT_EQ(edit.GetWidget().parentWidget(), &group.GetWidget());
    EXPECT_EQ(edit.init.hpos, guiobj::PackLogPos(guiobj::LogAlign::End, 5, 40));
    EXPECT_EQ(edit.init.vpos, guiobj::PackLogPos(guiobj::LogAlign::Center, -2, 9));
    // Params keep the order of the file and may repeat, as AddVal does. An empty element is kept
    // with empty text, while a key of 0 and the XML comment leave no entry.
    EXPECT_EQ(edit.init.params, (std::vector<guiobj::CInit::Param>{
                                    {"SetMax", "6"}, {"AddVal", "0/Off/"}, {"AddVal", "1/On/"}, {"Unit", ""}}));
    // The parameter picks the element type, not the control: (2,0) is a gain stored as int, so
    // this EDIT is built in its gain version.
    EXPECT_TRUE((dynamic_cast<const TestValueObj<spec_dataobj::gain, int>*>(&edit)));
    // 70000 - 65536 = 4464. The list has no parameter with that id, yet the control is built,
    // because its type LABEL is known.
    EXPECT_EQ(page.GetObject(3).init.id, 4464); // 70000 cut to 16 bits
    EXPECT_TRUE((dynamic_cast<const TestValueObj<float, float>*>(&page.GetObject(4))));
    // A controlgroup makes no widget of its own: its members sit directly on the page.
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(page.GetObject(i).GetWidget().parentWidget(), &page);
}

TEST_F(GuiPageTest, WindowElementsRememberAbsentValues)
{
    const std::string body = R"(<control id="1" type="LABEL"><window x="10" y="20" w="100" h="30"/></control>
                                <control id="1" type="LABEL"><window x="50"/></control>)";
    ASSERT_EQ(pages.ParseXML(FileXml(PageXml(body)), 1, 0, ""), 0);
    // The second window gives only x, so the other three values come from the window before it: x
    // 50 goes with the old width 100, and the old y 20 with the old height 30.
    const CBase& second = pages.GetPage(0).GetObject(1);
    EXPECT_EQ(second.init.hpos, guiobj::PackLogPos(guiobj::LogAlign::Begin, 50, 100));
    EXPECT_EQ(second.init.vpos, guiobj::PackLogPos(guiobj::LogAlign::Begin, 20, 30));
}

TEST_F(GuiPageTest, TitlesKindsAndSearch)
{
    pages.SetGuiTypes({"DEVGUI", "MONGUI"});
    const std::string file = FileXml(PageXml(kGoodControl, kTestType, "DEVGUI", "A")
                                     + PageXml(kGoodControl, kTestType, "GROUPGUI", "G")
                                     + PageXml(kGoodControl, kTestType, "MONGUI", "B"));
    // GROUPGUI is not among the kinds just set, so its page is logged and passed over without
    // failing the file, and B becomes page 1.
    ASSERT_EQ(pages.ParseXML(file, 0x1001, 3, ""), 0);
    ASSERT_EQ(pages.GetCount(), 2);
    EXPECT_TRUE(Logged("Parsing guilist. ERROR guitype is missing: , G GuyTyp=GROUPGUI"));
    EXPECT_TRUE(pages.GetPage(0).enciphered);
    // With the last argument false, the device type and the user mode must fit as well as the kind
    // and the name; true drops the first two demands.
    EXPECT_EQ(pages.FindFactory(kTestType, "MONGUI", "B", false), 1);
    EXPECT_EQ(pages.FindFactory(kTestType + 1, "MONGUI", "B", false), -1);
    EXPECT_EQ(pages.FindFactory(kTestType + 1, "MONGUI", "B", true), 1);
    pages.GetPage(1).usermode = "expert";
    EXPECT_EQ(pages.FindFactory(kTestType, "MONGUI", "B", false), -1);
    EXPECT_EQ(pages.FindFactory(kTestType, "MONGUI", "B", true), 1);

    // A title passed to ParseXML replaces the name from the head and also becomes the list name. A
    // further read adds to the pages already there, so the count goes from 2 to 3.
    ASSERT_EQ(pages.ParseXML(FileXml(PageXml(kGoodControl, kTestType, "DEVGUI", "inside")), 1, 0, "file title"), 0);
    ASSERT_EQ(pages.GetCount(), 3);
    EXPECT_EQ(pages.GetPage(2).name, "file title");
    EXPECT_EQ(pages.GetPage(2).listname, "file title");

    // An empty list of kinds accepts no page at all, and the read still returns 0.
    pages.SetGuiTypes({});
    EXPECT_EQ(pages.ParseXML(file, 1, 3, ""), 0);
    EXPECT_EQ(pages.GetCount(), 3);
}

// A page read keeps no widgets until it is first asked for; its head is known before, and the
// page built then is the one every later call gives.
TEST_F(GuiPageTest, PagesAreBuiltWhenFirstAskedFor)
{
    // Counts the widgets of the whole application, so a page built anywhere during the read would
    // show up.
    const auto widgets = [] { return QApplication::allWidgets().size(); };
    const auto before = widgets();
    ASSERT_EQ(pages.ParseXML(FileXml(PageXml(kGoodControl, kTestType, "DEVGUI", "A")
                                     + PageXml(kGoodControl, kTestType, "MONGUI", "B")),
                             1, 0, ""),
              0);
    EXPECT_EQ(widgets(), before);
    EXPECT_EQ(pages.GetPageHead(1).name, "B");
    EXPECT_EQ(pages.GetPageHead(1).guityp, "MONGUI");
    // The search, like the head, answers from what was read and builds nothing, which the
    // unchanged widget count after it confirms.
    EXPECT_EQ(pages.FindFactory(kTestType, "MONGUI", "B", false), 1);
    EXPECT_EQ(widgets(), before);

    CFactory& page = pages.GetPage(1);
    EXPECT_GT(widgets(), before);
    EXPECT_EQ(page.name, "B");
    ASSERT_EQ(page.GetObjectCount(), 1);
    EXPECT_EQ(&pages.GetPage(1), &page);
    // Once the page is built, its head shows changes made to the page itself.
    page.name = "renamed";
    EXPECT_EQ(pages.GetPageHead(1).name, "renamed");
}

TEST_F(GuiPageTest, WritesWhatItReads)
{
    // Several things here come back in another form. A size of 20000 does not fit into 15 signed
    // bits and returns as 20000 - 32768 = -12768. An axis without a position is written as left or
    // top with zeros. The controlgroup disappears while its controls stay. A key of 0 is not
    // stored, so control k gets no param element, while the key 7 is kept.
    const std::string body = R"(<controlgroup><control name="a &amp; b" id="1" type="GROUP"><right a="5" size="40"/>
        <top a="-2" size="20000"/><control name="in" id="2" type="EDIT"><hfill a="3" b="7"/>
        <param><SetMax>6</SetMax><Unit/><key>7</key></param></control></control>
        <control name="k" id="1" type="LABEL"><param><key>0</key></param></control></controlgroup>)";
    ASSERT_EQ(pages.ParseXML(FileXml(PageXml(body)), 1, 0, ""), 0);
    const std::string written = pages.GetPage(0).WriteXml();
    // The text follows the page rather than the input: desc is a fixed phrase, sid is written
    // though the body leaves it out, and head fields without a value become empty elements.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<!DOCTYPE root>\r\n<root>\r\n\t<guilist>\r\n"
        "\t\t<desc>Automatically generated</desc>\r\n\t\t<head>\r\n\t\t\t<deviceinfo>\r\n"
        "\t\t\t\t<type>100</type>\r\n\t\t\t\t<uid>0</uid>\r\n\t\t\t\t<name>P</name>\r\n\t\t\t\t<swrev/>\r\n"
        "\t\t\t\t<hwrev/>\r\n\t\t\t\t<guityp>DEVGUI</guityp>\r\n\t\t\t\t<usermode>user</usermode>\r\n"
        "\t\t\t</deviceinfo>\r\n\t\t\t<version/>\r\n\t\t\t<author/>\r\n\t\t\t<comment/>\r\n\t\t</head>\r\n"
        "\t\t<body>\r\n"
        "\t\t\t<control name=\"a &amp; b\" id=\"1\" sid=\"0\" type=\"GROUP\">\r\n"
        "\t\t\t\t<right a=\"5\" size=\"40\"/>\r\n\t\t\t\t<top a=\"-2\" size=\"-12768\"/>\r\n"
        "\t\t\t\t<control name=\"in\" id=\"2\" sid=\"0\" type=\"EDIT\">\r\n"
        "\t\t\t\t\t<hfill a=\"3\" b=\"7\"/>\r\n\t\t\t\t\t<top a=\"0\" size=\"0\"/>\r\n"
        "\t\t\t\t\t<param>\r\n\t\t\t\t\t\t<SetMax>6</SetMax><Unit/><key>7</key>\r\n\t\t\t\t\t</param>\r\n"
        "\t\t\t\t</control>\r\n\t\t\t</control>\r\n"
        "\t\t\t<control name=\"k\" id=\"1\" sid=\"0\" type=\"LABEL\">\r\n"
        "\t\t\t\t<left a=\"0\" size=\"0\"/>\r\n\t\t\t\t<top a=\"0\" size=\"0\"/>\r\n\t\t\t</control>\r\n"
        "\t\t</body>\r\n\t</guilist>\r\n</root>";
    EXPECT_EQ(written, expected);

    // The first output differs from the input, so stability is checked one step later: reading the
    // output and writing it again must give the same text.
    guiobj::DeviceControlMap again(&hub);
    ASSERT_EQ(again.ParseXML(written, 1, 0, ""), 0);
    EXPECT_EQ(again.GetPage(0).WriteXml(), written);
}

TEST(GuiDescriptionTreeTest, KeepsWhatCameBeforeAFault)
{
    // This call yields the plain description alone, so device type 7 needs neither a hub nor an
    // object list. The text ends inside the param of the second control, which leaves that control
    // open.
    const guiobj::GuiFileDesc file = guiobj::ReadGuiDescription(
        "<root><guilist><head><deviceinfo><type>7</type></deviceinfo></head><body>"
        "<control id=\"1\" type=\"LABEL\"/><control id=\"2\" type=\"LABEL\"><param>");
    EXPECT_TRUE(file.malformed);
    ASSERT_EQ(file.items.size(), 1u);
    const guiobj::GuiPageDesc& page = file.items[0].page;
    ASSERT_EQ(page.controls.size(), 2u);
    EXPECT_FALSE(page.controls[0].control.broken);
    EXPECT_TRUE(page.controls[1].control.broken);
    // Each control carries the device type from the head, so it can be looked up later without
    // going back to the page.
    EXPECT_EQ(page.controls[1].deviceType, 7);
}

// A cut-off file keeps every element that was closed before the fault and marks the ones left
// open: a page or control whose end was read is whole, whatever follows it.
TEST_F(GuiPageTest, ACutOffFileKeepsWhatWasClosedBeforeTheFault)
{
    // Text ahead of the XML declaration and a comment ahead of the root do not keep the page from
    // being read.
    const std::string head = "\xEF\xBB\xBFjunk<?xml version=\"1.0\"?><!-- first --><root><guilist><head><deviceinfo>"
                             "<type>100</type><guityp>DEVGUI</guityp></deviceinfo></head><body>";
    // The closing marks inside the quoted name must not end the tag.
    const std::string first = R"(<control name="a/>b" id="1" type="LABEL"/>)";
    // The markup in the CDATA section and the bracket in the comment must not count as tags. The
    // control is left open here; rows that need it closed add the end tag themselves.
    const std::string second = R"(<control id="1" type="LABEL"><param><Unit><![CDATA[a<b>]]></Unit><!-- x > y --></param>)";
    // What is left open decides the result. An open control is marked broken while its page is
    // not, and ParseXML returns kErrPageFailed. With the controls closed but the page open, the
    // page is marked broken and the code is kErrXml. A page that was closed is added, even though
    // the file as a whole still returns kErrXml.
    const struct {
        const char* what;
        std::string tail;
        bool pageBroken;
        std::vector<bool> controlsBroken;
        int code;
        int pagesAdded;
    } rows[] = {
        {"in a start tag", first + R"(<control id="1" ty)", false, {false, true}, guiobj::kErrPageFailed, 0},
        {"in a control's content", first + second, false, {false, true}, guiobj::kErrPageFailed, 0},
        {"in an end tag", first + second + "</contr", false, {false, true}, guiobj::kErrPageFailed, 0},
        {"after the last control", first + second + "</control><?pi x?>", true, {false, false}, guiobj::kErrXml, 0},
        {"after the body", first + second + "</control></body> ", true, {false, false}, guiobj::kErrXml, 0},
        {"after the page", first + second + "</control></body></guilist><!-- c -->", false, {false, false},
         guiobj::kErrXml, 1},
        {"in the next page's start tag", first + "</body></guilist><guil", false, {false}, guiobj::kErrXml, 1},
        {"at a mismatched end tag", first + "</guilist></body>", true, {false}, guiobj::kErrXml, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const guiobj::GuiFileDesc file = guiobj::ReadGuiDescription(head + row.tail);
        EXPECT_TRUE(file.malformed);
        ASSERT_GE(file.items.size(), 1u);
        const guiobj::GuiPageDesc& page = file.items[0].page;
        EXPECT_EQ(page.broken, row.pageBroken);
        // Compared as one vector, so a wrong number of controls fails as well as a wrong flag.
        std::vector<bool> broken;
        for (const guiobj::GuiBodyEntry& entry : page.controls)
            broken.push_back(entry.control.broken);
        EXPECT_EQ(broken, row.controlsBroken);

        // A new map for each row starts without pages, so GetCount is exactly what this file
        // added.
        guiobj::DeviceControlMap fresh(&hub);
        EXPECT_EQ(fresh.ParseXML(head + row.tail, 1, 0, ""), row.code);
        EXPECT_EQ(fresh.GetCount(), row.pagesAdded);
    }
}

// A file of deeply nested controls (a few megabytes) reads without exhausting the stack: controls
// below the depth limit are left out, whole or cut off, and the page still builds.
TEST_F(GuiPageTest, DeeplyNestedControlsAreLeftOutBelowTheDepthLimit)
{
    // Each level takes 29 characters of start tag and 10 of end tag, so the closed text has about
    // 7.8 million characters.
    constexpr int kLevels = 200000;
    std::string nested;
    for (int i = 0; i < kLevels; ++i)
        nested += "<control id=\"1\" type=\"GROUP\">";
    std::string closed = nested;
    for (int i = 0; i < kLevels; ++i)
        closed += "</control>";

    const guiobj::GuiFileDesc file = guiobj::ReadGuiDescription(FileXml(PageXml(closed)));
    EXPECT_FALSE(file.malformed);
    // The count rises once for the topmost control left out, not for each of the 199936 controls
    // beyond the limit of 64, since its content goes with it.
    EXPECT_EQ(file.controlsTooDeep, 1);
    ASSERT_EQ(file.items.size(), 1u);
    // Each level has a single child, so following the first child in a loop measures the full
    // depth without recursion.
    int depth = 0;
    for (const guiobj::GuiControlDesc* control = &file.items[0].page.controls.at(0).control; control;
         control = control->children.empty() ? nullptr : &control->children.front())
        ++depth;
    EXPECT_EQ(depth, guiobj::kMaxControlDepth);

    EXPECT_EQ(pages.ParseXML(FileXml(PageXml(closed)), 1, 0, ""), 0);
    EXPECT_TRUE(Logged("controls nested deeper than 64 left out"));

    // Cut off inside the nesting: the file is malformed and parsed once, taking no more of the
    // parser's memory than the whole file does (its open controls are not parsed again one by one).
    const std::string page = PageXml("@");
    // The text up to the @ is a page whose body has just been opened. With the start tags added
    // and nothing closed, the file ends 200000 controls deep.
    const std::string cutText = "<root>" + page.substr(0, page.find('@')) + nested;
    guiobj::GuiFileDesc cut;
    const std::size_t cutBytes = ParserBytesTaken([&] { cut = guiobj::ReadGuiDescription(cutText); });
    // The closed text has the same controls plus 2 million characters of end tags. That leaves
    // room for one parse of the cut text, while parsing its nesting a second time would go over.
    const std::size_t wholeBytes = ParserBytesTaken([&] { guiobj::ReadGuiDescription(closed); });
    EXPECT_TRUE(cut.malformed);
    EXPECT_TRUE(cut.items.at(0).page.controls.at(0).control.broken);
    // If nothing were counted, both sums would be 0 and the comparison below would pass without
    // proving anything.
    EXPECT_GT(cutBytes, cutText.size()) << "the parser's memory was not counted";
    EXPECT_LE(cutBytes, wholeBytes) << "cut " << cutBytes << " bytes parsed, whole " << wholeBytes;
}

} // namespace
} // namespace guitest
