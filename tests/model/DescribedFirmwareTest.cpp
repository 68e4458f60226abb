#include "model/DescribedFirmware.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(DescribedFirmwareTest, VersionAndRevisionFromTheSoftwareRevisionText)
{
    const std::pair<std::string, std::pair<int, int>> cases[] = {
        {"2.0.0", {2, 0}},  // the build is not part of a release's numbers
        {"3.12", {3, 12}},
        {"4", {4, 0}},      // no revision
        {" 5.1", {5, 1}},   // leading blanks are skipped
        {"6-1", {6, 0}},    // the revision follows a dot only
        {"", {1, 0}},       // no number at all
        {"A", {1, 0}},
    };
    for (const auto& [text, expected] : cases) {
        const model::FirmwareNumbers numbers = model::DescribedFirmware(text);
        EXPECT_EQ(std::make_pair(numbers.version, numbers.revision), expected) << '"' << text << '"';
    }
}

} // namespace
