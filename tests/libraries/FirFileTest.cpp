// FIR coefficient files: the four formats as a table, malformed and non-finite numbers refused,
// the tap limit and the filter name, what a load publishes through the hub, and the shipped
// samples.

#include "LibraryData.h"
#include "LibraryTestTypes.h"

#include "libraries/FirFilterLoad.h"
#include "libraries/FirJson.h"
#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace libtests {
namespace {

using libraries::FirFormat;

// Copies the bytes of the values as they lie in memory, 8 for each, which is the content of a
// Binary64 file: three values give 24 bytes.
std::string Doubles(const std::vector<double>& values)
{
    std::string bytes(values.size() * 8, '\0');
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(bytes.data() + 8 * i, &values[i], 8); // the test machine is little-endian
    return bytes;
}

// The same for Binary32 files with 4 bytes a value, so four values give 16 bytes.
std::string Floats(const std::vector<float>& values)
{
    std::string bytes(values.size() * 4, '\0');
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(bytes.data() + 4 * i, &values[i], 4);
    return bytes;
}

// Sends the bytes of each row through ReadFirCoefficients. An accepted row must give exactly the
// listed floats, and a refused one must leave an error text.
TEST(FirFileTest, EachFormatReadsItsCoefficientsAndRefusesWhatIsNoNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* what;
        FirFormat format;
        std::string bytes;
        bool ok;
        std::vector<float> coefficients;
    };
    // Three whole values are refused in both binary formats, while text may hold three or none.
    // 1e300 is finite as a double but exceeds the range of a float. In text a comma inside a word
    // is a decimal comma, so "0,25" is 0.25, and a comma separates numbers only at the end of a
    // word. In the 81-character word the first 80 characters read as 0 and the remaining "5" as a
    // second number. In JSON the set that is not enabled is passed over, so its 9 does not appear.
    const Row rows[] = {
        {"40-byte doubles", FirFormat::Binary64, Doubles({0.5, -0.25, 1, 0, 2}), true, {0.5f, -0.25f, 1, 0, 2}},
        {"36 bytes", FirFormat::Binary64, Doubles({1, 2, 3, 4}) + "abcd", false, {}},
        {"3 doubles", FirFormat::Binary64, Doubles({1, 2, 3}), false, {}},
        {"a NaN double", FirFormat::Binary64, Doubles({1, nan, 3, 4}), false, {}},
        {"a double beyond float", FirFormat::Binary64, Doubles({1, 1e300, 3, 4}), false, {}},
        {"16-byte floats", FirFormat::Binary32, Floats({1, 2, 3, 4}), true, {1, 2, 3, 4}},
        {"3 floats", FirFormat::Binary32, Floats({1, 2, 3}), false, {}},
        {"an infinite float", FirFormat::Binary32, Floats({1, float(inf), 3, 4}), false, {}},
        {"text words", FirFormat::Text, "0.5\n  -1e-3\t0,25\r\n", true, {0.5f, -0.001f, 0.25f}},
        {"a list separated by \", \"", FirFormat::Text, "0.5, -0.25, 1e-3,\r\n0.125", true, {0.5f, -0.25f, 0.001f, 0.125f}},
        {"a list separated by \"; \" with a lone separator", FirFormat::Text, "0.5; 0.25 ; 2", true, {0.5f, 0.25f, 2}},
        {"two numbers joined by a comma are no number", FirFormat::Text, "0.5,0.25", false, {}},
        {"a separator before a number", FirFormat::Text, "0.5 ,0.25", false, {}},
        {"a word that is no number", FirFormat::Text, "0.5 abc 0.25", false, {}},
        {"a separated word that is no number", FirFormat::Text, "0.5, abc, 0.25", false, {}},
        {"a number with trailing letters", FirFormat::Text, "0.5 1.5x", false, {}},
        {"nan in text", FirFormat::Text, "0.5 nan", false, {}},
        {"a word longer than 80 is two words", FirFormat::Text, "0." + std::string(78, '0') + "5", true, {0, 5}},
        {"empty text", FirFormat::Text, "", true, {}},
        {"JSON, second block enabled", FirFormat::Json,
         R"({"preset":{"processing-blocks":[{"fir":{"enable":false,"coefs":[9]}},)"
         R"({"sample-rate":48000,"fir":{"enable":1,"coefs":[0.5,-0.5]}}]}})",
         true, {0.5f, -0.5f}},
        {"JSON without enabled set", FirFormat::Json, R"({"preset":{"processing-blocks":[{"fir":{"coefs":[1]}}]}})",
         true, {}},
        {"JSON coefficient that is text", FirFormat::Json,
         R"({"preset":{"processing-blocks":[{"fir":{"enable":true,"coefs":[1,"x"]}}]}})", false, {}},
        {"broken JSON", FirFormat::Json, R"({"preset":{"processing-blocks":[)", false, {}},
    };
    for (const Row& row : rows) {
        // Fresh for each row, so neither coefficients nor an error text can carry over from the
        // row before.
        std::vector<float> coefficients;
        std::string error;
        EXPECT_EQ(libraries::ReadFirCoefficients(row.format, row.bytes, coefficients, error), row.ok) << row.what;
        if (row.ok)
            EXPECT_EQ(coefficients, row.coefficients) << row.what;
        else
            EXPECT_FALSE(error.empty()) << row.what;
    }
}

// Parses a preset with one full and one nearly empty block, to show where the values land and what
// a block without them gets.
TEST(FirFileTest, JsonPresetKeepsItsBlocksInFileOrder)
{
    libraries::FirJsonPreset preset;
    ASSERT_TRUE(preset.ParseJson(R"({"program-version":"2.1","preset":{"title":"T","program":"P","date-time":"D",
        "processing-blocks":[{"blockname":"a","section":"out","channel":3,"gain":0.5,"sample-rate":48000,
        "fir":{"enable":true,"latency":7,"coefs":[1,2]}},{"blockname":"b"}]}})"));
    EXPECT_EQ(preset.programVersion, "2.1");
    EXPECT_EQ(preset.title, "T");
    // Asserted rather than expected, because the lines below index the blocks.
    ASSERT_EQ(preset.blocks.size(), 2u);
    const libraries::FirJsonBlock& first = *preset.blocks[0];
    EXPECT_EQ(first.channel, 3);
    EXPECT_EQ(first.gain, 0.5f);
    ASSERT_EQ(first.sets.size(), 1u);
    // The sample rate stands on the block, outside "fir", and the coefficient set takes it over.
    EXPECT_EQ(first.sets[0]->sampleRate, 48000);
    EXPECT_EQ(first.sets[0]->latency, 7);
    EXPECT_TRUE(preset.blocks[1]->sets.empty());
    // Without a "sample-rate" the block has the default rate, and without a "fir" it has no set at
    // all.
    EXPECT_EQ(preset.blocks[1]->sampleRate, libraries::kFirDefaultSampleRate);
}

// The name ends at the first dot of the base name, so "lowcut.rev.fit" gives "lowcut". Slashes and
// backslashes both end a folder, dots in folder names do not count, and a name that starts with a
// dot is kept whole.
TEST(FirFileTest, NamesComeFromTheFilesBaseName)
{
    EXPECT_EQ(libraries::FirFilterName("C:\\f\\lowcut.rev.fit"), "lowcut");
    EXPECT_EQ(libraries::FirFilterName("/home/a.b/high cut.f32"), "high cut");
    EXPECT_EQ(libraries::FirFilterName("C:\\x.y\\plain"), "plain");
    EXPECT_EQ(libraries::FirFilterName(".hidden"), ".hidden");
}

// A subscriber standing for the device's handler.
class Received final : public model::CDispatchObject0,
                       public model::CDispatchObject<float>,
                       public model::CDispatchObject<char> {
public:
    // Both typed bases receive this object, so floats and characters arrive at the one OnDispatch
    // below. Setting the dispatcher ties it to the hub, which must therefore live longer than this
    // object.
    explicit Received(model::CDispatchBase& hub) : model::CDispatchObject<float>(this), model::CDispatchObject<char>(this)
    {
        SetDispatcher(&hub);
    }
    // Detaches from the hub before the object is gone.
    ~Received() override { SetDispatcher(nullptr); }
    // Tells the two kinds of object apart by their dynamic type and copies the data, so the tests
    // can look at it after the call. The flags are kept for the name only.
    void OnDispatch(int, model::ObjectO* object, int flags) override
    {
        if (const auto* values = dynamic_cast<const model::ObjectT<float>*>(object))
            floats = values->data;
        if (const auto* values = dynamic_cast<const model::ObjectT<char>*>(object)) {
            chars = values->data;
            charFlags = flags;
        }
    }
    std::vector<float> floats;
    std::vector<char> chars;
    int charFlags = 0;
};

TEST(FirFileTest, LoadingChecksTheTapLimitAndPublishesCoefficientsAndName)
{
    model::CDispatchBase hub;
    auto list = std::make_unique<model::ObjectList>();
    // Eight values make this object the tap limit of the test. Index 1 of the first bank maps to
    // object 41, 100 for the coefficients and to 9, 201 for the name.
    auto coefficients = std::make_unique<model::ObjectT<float>>(41, 100);
    coefficients->data.assign(8, 1.0f);
    coefficients->SetFlag(model::ObjectFlag::writeable, true);
    list->Add(std::move(coefficients));
    auto name = std::make_unique<model::ObjectT<char>>(9, 201);
    name->data.assign(16, '\0');
    name->SetFlag(model::ObjectFlag::writeable, true);
    list->Add(std::move(name));
    // The list is moved into the hub; from here on it is reached through the returned key, which
    // the subscriptions and the load need.
    const int devid = hub.AddObjectList(std::move(list));
    Received device(hub);
    device.Subscribe(devid, 41, 100);
    device.Subscribe(devid, 9, 201);

    TempFolder temp;
    // Writes the bytes to a file and loads it for index 1 of the first bank. The format is passed
    // separately from the file name.
    const auto load = [&](const std::string& file, const std::string& bytes, FirFormat format) {
        WriteAll(temp.File(file), bytes);
        return libraries::LoadFirFilter(hub, {devid, true, 1, temp.File(file), format}, nullptr);
    };
    // Nine taps against the eight values of the object.
    EXPECT_EQ(load("nine.fit", "1 2 3 4 5 6 7 8 9", FirFormat::Text), libraries::FirLoadStatus::TooManyTaps);
    EXPECT_TRUE(device.floats.empty()) << "nothing is sent";
    // The JSON holds no coefficients, which the load reports as a read error.
    EXPECT_EQ(load("none.json", "{}", FirFormat::Json), libraries::FirLoadStatus::ReadError);
    // The format is the one chosen, not the name's.
    EXPECT_EQ(load("f.fir", Floats({1, 2, 3, 4}), FirFormat::Binary64), libraries::FirLoadStatus::ReadError);
    EXPECT_EQ(libraries::LoadFirFilter(hub, {devid, true, 1, temp.Path(), FirFormat::Text}, nullptr),
              libraries::FirLoadStatus::ReadError)
        << "a folder is no file";

    ASSERT_EQ(load("eight.fit", "1 2 3 4 5 6 7 8", FirFormat::Text), libraries::FirLoadStatus::Loaded);
    EXPECT_EQ(device.floats, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The name fills the 16 characters of its object: five letters and eleven zeros.
    EXPECT_EQ(std::string(device.chars.begin(), device.chars.end()), std::string("eight") + std::string(11, '\0'));
    // Masked, because the dispatch may carry other flags as well.
    EXPECT_EQ(device.charFlags & model::DispatchFlag::Fit, model::DispatchFlag::Fit);

    // Fewer taps than the object holds: the rest are zero taps, which keep the filter.
    ASSERT_EQ(load("short.f32", Floats({0.5f, 0.25f, 0.125f, 1}), FirFormat::Binary32), libraries::FirLoadStatus::Loaded);
    EXPECT_EQ(device.floats, (std::vector<float>{0.5f, 0.25f, 0.125f, 1, 0, 0, 0, 0}));
    std::vector<float> stored;
    // The list in the hub holds the padded values too, not just the message to the subscriber.
    ASSERT_TRUE(hub.FindObjectList(devid)->ReadValues(model::Obj(41, 100).Key(), stored));
    EXPECT_EQ(stored, device.floats);

    // Without the object the bank's limit holds.
    EXPECT_EQ(libraries::FirTapLimit(nullptr, true, 0), 512);
    EXPECT_EQ(libraries::FirTapLimit(nullptr, false, 0), 1024);
    // With the object present its size counts: 8 in place of the bank's 512.
    EXPECT_EQ(libraries::FirTapLimit(hub.FindObjectList(devid).get(), true, 1), 8);
    // In the second bank index 7 maps to 70 + 7 for the coefficients and to 210 + 7 for the name.
    EXPECT_EQ(libraries::FirCoefficientObject(false, 7), model::Obj(77, 100));
    EXPECT_EQ(libraries::FirNameObject(false, 7), model::Obj(9, 217));
}

// Reads the sample file of each format from the build directory, so the samples have to be there
// before the test runs, and compares them with the computed taps.
TEST(FirFileTest, TheShippedSamplesHoldTheSameTapsInEveryFormat)
{
    const std::vector<double> taps = datatool::LowPassTaps();
    // The taps are computed as doubles and narrowed to float, the type the reader returns.
    std::vector<float> expected(taps.begin(), taps.end());
    for (const FirFormat format : libraries::kFirFormats) {
        const std::string pattern = libraries::InfoOf(format).pattern;
        std::string bytes, error;
        // Dropping the first character of the pattern leaves the extension, so "*.fit" leads to
        // lowpass64.fit.
        ASSERT_TRUE(model::ReadFileBytes(SONVARD_BINARY_DIR "/data/FIR/lowpass64" + pattern.substr(1), bytes)) << pattern;
        std::vector<float> coefficients;
        ASSERT_TRUE(libraries::ReadFirCoefficients(format, bytes, coefficients, error)) << pattern << error;
        // Equal sizes have to be certain before the loop indexes both vectors. The tolerance of
        // 1e-7 leaves room for a format that stores rounded numbers.
        ASSERT_EQ(coefficients.size(), expected.size()) << pattern;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(coefficients[i], expected[i], 1e-7) << pattern << " tap " << i;
    }
}

} // namespace
} // namespace libtests
