// The beam models' GLL configuration export: the text of a known array against its golden file,
// the save dialog's proposal, and a failed save.

#include "ModelSimSupport.h"
#include "device/LibraryFixture.h"
#include "models/GllConfigWriter.h"
#include "support/GoldenFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <optional>
#include <string>

using namespace modeltests;
using model::Obj;

namespace {

struct GllFixture : ::testing::Test {
    // A KELO3JUV array of 8 elements in one beam of 0.8 m, steered 30 degrees, untapered.
    void Make(int total)
    {
        handler = MakeDescribedHandler(106, hub, app);
        handler->SetFileServices(&files);
        const int devid = handler->GetDeviceKey();
        hub.PublishValue<int>(devid, Obj(15, 21), {total}, 0, nullptr);
        hub.PublishValue<float>(devid, Obj(14, 17), {0.8f}, 0, nullptr);
        hub.PublishValue<float>(devid, Obj(14, 13), {5.0f}, 0, nullptr);
        hub.PublishValue<int>(devid, Obj(14, 26), {0}, 0, nullptr);
        hub.PublishValue<int>(devid, Obj(14, 16), {8}, 0, nullptr);
        hub.PublishValue<float>(devid, Obj(14, 12), {30.0f}, 0, nullptr);
    }

    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    libfakes::FakeFiles files;
    libfakes::TempFolder temp;
    std::unique_ptr<models::ModelHandler> handler;
};

TEST_F(GllFixture, ArrayTextMatchesTheGoldenFile)
{
    // Number text must not follow the user's locale.
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    Make(8);
    const std::optional<std::string> written = handler->GllConfigurationText();
    if (old)
        std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(written.has_value());
    golden::ExpectGolden("qem8.xglc", *written);
}

TEST(GllConfigWriter, NumbersAreWrittenWithTwoDecimals)
{
    const struct {
        float value;
        const char* text;
    } rows[] = {{0.17f, "0.17"}, {1.0f, "1.00"}, {-0.001f, "-0.00"}, {0.125f, "0.12"}, {340.0f, "340.00"}};
    for (const auto& row : rows)
        EXPECT_EQ(models::GllConfigWriter::FloatText(row.value), row.text) << row.value;
}

// One element filter per element of the array, as many as the box type names: none for an empty
// array, 8 for an array of 8, 56 for the largest KELO3JUV array (a master and 6 linked units of 8
// outputs). A total the array cannot have, below zero, beyond its outputs or beyond what the
// device describes (0 to 64), makes no text at all.
TEST_F(GllFixture, TheElementFiltersAreTheArraysAndATotalItCannotHaveMakesNoText)
{
    const auto filterBlocks = [](const std::string& text) {
        size_t count = 0;
        for (size_t at = text.find("\"Override Internal Filter\""); at != std::string::npos;
             at = text.find("\"Override Internal Filter\"", at + 1))
            ++count;
        return count;
    };
    for (const int total : {0, 8, 56}) {
        SCOPED_TRACE(total);
        Make(total);
        const std::optional<std::string> text = handler->GllConfigurationText();
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find("\"Box Type\", \"QEM" + std::to_string(total) + ".0\"\n"), std::string::npos);
        EXPECT_NE(text->find("\"Internal Filters To Override\", " + std::to_string(total) + "\n"), std::string::npos);
        EXPECT_EQ(filterBlocks(*text), size_t(total));
    }
    for (const int total : {-5, 57, 64, 1000, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(total);
        Make(total);
        EXPECT_FALSE(handler->GllConfigurationText().has_value());
    }
}

TEST_F(GllFixture, SaveProposesTheModelsNameAndReportsAFailedWrite)
{
    Make(8);
    files.folder = temp.Path();
    files.nextPath = temp.Path() + "/array";
    EXPECT_EQ(handler->ExportXGLC(), 0);
    ASSERT_EQ(files.selectors.size(), 1u);
    EXPECT_EQ(files.selectors[0].fileName, "Qem8");
    EXPECT_EQ(files.selectors[0].patterns, "*.xglc");
    EXPECT_EQ(files.selectors[0].folder, temp.Path());
    EXPECT_EQ(libfakes::ReadAll(temp.Path() + "/array.xglc"), handler->GllConfigurationText().value_or(""));

    // Under a path whose folder is a file nothing can be written; the user is told.
    files.nextPath = temp.Path() + "/array.xglc/inner.xglc";
    EXPECT_EQ(handler->ExportXGLC(), -3);
    EXPECT_EQ(files.prompts.size(), 1u);
    files.nextPath.clear();
    EXPECT_EQ(handler->ExportXGLC(), -1);
}

TEST(ModelMenus, SpeakerAndExportEntriesFollowTheFamily)
{
    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    const struct {
        int type;
        size_t speakers;
        const char* exportText;
    } cases[] = {{110, 0, nullptr}, {120, 4, nullptr}, {102, 8, nullptr}, {106, 4, "Export GLC Setting"},
                 {115, 4, "Export XGLC Setting"}};
    for (const auto& c : cases) {
        auto handler = MakeDescribedHandler(c.type, hub, app);
        const auto speakers = handler->SpeakerExportMenu();
        EXPECT_EQ(speakers.size(), c.speakers) << c.type;
        if (!speakers.empty()) {
            EXPECT_EQ(speakers.back().text, "Export Speaker channel " + std::to_string(c.speakers) + " to File");
        }
        const auto exports = handler->XGLCExportMenu();
        EXPECT_EQ(exports.size(), c.exportText ? 1u : 0u) << c.type;
        if (c.exportText && !exports.empty()) {
            EXPECT_EQ(exports[0].text, c.exportText);
            EXPECT_TRUE(exports[0].separatorBefore);
            EXPECT_EQ(exports[0].image, 20);
        }
    }
}

} // namespace
