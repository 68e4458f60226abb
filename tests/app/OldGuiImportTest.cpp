// The conversion of old one-file GUI descriptions into one file per page.

#include "app/OldGuiImport.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Only the name varies between pages. It goes into the XML unescaped, so a name must hold no
// markup characters such as & or <.
std::string Page(const std::string& name)
{
    return "\t<guilist>\r\n\t\t<head>\r\n\t\t\t<deviceinfo>\r\n\t\t\t\t<type>4101</type>\r\n\t\t\t\t<name>" + name
        + "</name>\r\n\t\t\t\t<guityp>OLD</guityp>\r\n\t\t\t\t<usermode>user</usermode>\r\n\t\t\t</deviceinfo>\r\n"
          "\t\t</head>\r\n\t\t<body>\r\n\t\t</body>\r\n\t</guilist>\r\n";
}

TEST(OldGuiImportTest, WritesOnePlainlyNamedFilePerPage)
{
    QTemporaryDir folder;
    const std::string program = folder.path().toStdString();
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the import reads it.
    std::ofstream(program + "/devgui.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<root>\r\n" + Page("P1,old") + Page(",P2") + Page(",")
               + Page("../up") + "</root>";
    model::CDispatchBase hub;
    std::vector<std::string> messages;
    // The test does not create this folder; the import has to.
    const std::string target = program + "/temp";
    const auto result = app::ImportOldGuiList(program + "/devgui.xml", "DEVGUI", "manufacturer", target, hub,
                                              [&](const std::string& text) { messages.push_back(text); });
    // "P1,old" gives P1 and ",P2" gives P2: the first part between commas that is not empty names
    // the page.
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.skipped, 2); // only commas, and a name that is a path
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(std::filesystem::exists(target + "/P1_MDEVGUI.xml"));
    EXPECT_TRUE(std::filesystem::exists(target + "/P2_MDEVGUI.xml"));
    // Joined to the target folder, "../up" would land here, one level above it.
    EXPECT_FALSE(std::filesystem::exists(program + "/up_MDEVGUI.xml"));
    std::string written;
    ASSERT_TRUE(model::ReadFileBytes(target + "/P1_MDEVGUI.xml", written));
    EXPECT_NE(written.find("<name>P1</name>"), std::string::npos) << written;
    // The input's guityp is OLD and DEVGUI appears nowhere in it, so this text can only come from
    // the conversion.
    EXPECT_NE(written.find("DEVGUI"), std::string::npos);
    EXPECT_NE(written.find(":Converted by Sonvard3 "), std::string::npos);

    // A missing file converts nothing and says nothing.
    EXPECT_EQ(app::ImportOldGuiList(program + "/mongui.xml", "MONGUI", "user", target, hub, [&](const std::string& text) {
                  messages.push_back(text);
              }).written,
              0);
    EXPECT_TRUE(messages.empty());
}

} // namespace
