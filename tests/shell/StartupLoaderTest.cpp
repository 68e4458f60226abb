// The start-up loading job over a program folder made for each test: the order of its steps,
// which form of each file it reads in which user mode, and that a broken file or entry is
// reported while the rest still loads.

#include "base/Log.h"
#include "model/CDispatchBase.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "shell/GuiPageLoader.h"
#include "shell/StartupLoading.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Records what the loader shows, in call order. The vectors have no lock, so a test that runs the
// loader on another thread must join it before reading them.
class RecordingView : public shell::LoadingView {
public:
    std::vector<std::pair<std::string, int>> steps;
    std::vector<std::string> messages;
    std::vector<bool> shown;
    std::thread::id thread;

    void ShowLoading(bool on) override
    {
        shown.push_back(on);
        // Each call overwrites the id, so after a run it names the thread that made the last call,
        // the one that hides the display.
        thread = std::this_thread::get_id();
    }
    void SetStep(const std::string& text, int value, int total) override
    {
        EXPECT_EQ(total, 10);
        steps.emplace_back(text, value);
    }
    // The text is kept in its English form so that the tests can compare whole messages.
    void ShowMessage(const base::UserText& text) override { messages.push_back(base::EnglishText(text)); }
};

// Stands in for the page loader and accepts any text that begins with "<page". Titles and flags
// are kept for accepted pages, while attempted also lists the refused ones. The pages it reports
// are set by the test and do not follow from what was loaded.
class CountingPageLoader : public shell::GuiPageLoader {
public:
    std::vector<std::string> titles;
    std::vector<std::string> attempted;
    std::vector<int> flags;
    std::vector<shell::GuiPageInfo> pages;

    void SetGuiTypes(const std::vector<std::string>&) override {}
    int LoadXML(const std::string& text, int flag, int, const std::string& title) override
    {
        // Noted before the text is checked, so that a file wrongly offered as a page shows up even
        // when it is refused.
        attempted.push_back(title);
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a prefix test.
        if (text.rfind("<page", 0) != 0)
            return -1;
        titles.push_back(title);
        flags.push_back(flag);
        return 0;
    }
    std::vector<shell::GuiPageInfo> Pages() const override { return pages; }
};

// The result of the read is dropped, so a failed read shows up later as wrong contents in the test
// that uses them.
std::string Read(const fs::path& path)
{
    std::string bytes;
    model::ReadFileBytes(path.string(), bytes);
    return bytes;
}

// Builds a complete program folder for each test, which then removes or overwrites single files to
// get its situation. Both user modes are left off unless a test turns one on.
class StartupLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ = fs::temp_directory_path() / ("sv_loader_" + std::to_string(::getpid()) + "_"
                                               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left behind.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "#GUI");
        context_.programDir = folder_.string();
        context_.keys.systemKey = "TEST-SYSTEM-KEY-123";
        context_.fileKey = "salt123Nordvik";
        context_.stepPause = std::chrono::milliseconds(0);
        const fs::path source = fs::path(SONVARD_SOURCE_DIR) / "data";
        // The three object descriptions are enciphered with the system key, the product table and
        // the style with the file key. Mixing them up would make the enciphered copies unreadable
        // to the loader.
        for (const char* name : {"virtobj.xml", "dspobj.xml", "groupobj.xml"})
            writeBoth(name, Read(source / name), context_.keys.systemKey);
        writeBoth("productname2.xml", Read(source / "productname2.xml"), context_.fileKey);
        writeBoth("#GUI/style.xml", Read(source / "style.xml"), context_.fileKey);
    }
    void TearDown() override { fs::remove_all(folder_); }

    void write(const std::string& name, const std::string& bytes) { std::ofstream(folder_ / name, std::ios::binary) << bytes; }
    // The bytes are taken by value because the cipher works in place, with the same string as
    // input and output.
    void writeEnciphered(const std::string& name, std::string bytes, const std::string& key)
    {
        model::CryptClass2().Crypt(bytes, bytes, key);
        write(name, bytes);
    }
    void writeBoth(const std::string& name, const std::string& bytes, const std::string& key)
    {
        write(name, bytes);
        // The enciphered form of a file has the plain name with "$" appended.
        writeEnciphered(name + "$", bytes, key);
    }

    void run()
    {
        // The loader is new for each run, but the hub, pages, view and catalogue belong to the
        // fixture and keep their contents. A test that runs twice must clear the records it wants
        // to compare.
        shell::StartupLoader loader(context_, hub_, nullptr, pages_, view_, catalog_);
        loader.Run();
    }

    fs::path folder_;
    shell::LoadingContext context_;
    model::CDispatchBase hub_;
    CountingPageLoader pages_;
    RecordingView view_;
    shell::DescriptionCatalog catalog_;
};

TEST_F(StartupLoaderTest, LoadsEveryStepInOrder)
{
    std::thread job([this] { run(); });
    // Taken before the join, because a joined thread object gives the empty id.
    const auto jobThread = job.get_id();
    job.join();
    EXPECT_EQ(view_.thread, jobThread);
    // Shown once at the start and hidden once at the end, with nothing in between.
    EXPECT_EQ(view_.shown, (std::vector<bool>{true, false}));
    const std::vector<std::pair<std::string, int>> steps{
        {"LoadingVirtual Objects", 0}, {"Loading Objects", 1}, {"Loading Group Objects", 2}, {"Analyzing GUI Directory", 3},
        {"Importing style", 4},        {"Init Library", 5},    {"Reading Libraries", 6}};
    EXPECT_EQ(view_.steps, steps);
    // The streamed front() is evaluated only when the expectation fails, so it is not called on an
    // empty list.
    EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
    // Every type of the model families but 100 and 103.
    const std::vector<int32_t> types = catalog_.DeviceTypeIds();
    EXPECT_EQ(types.size(), 26u);
    for (int32_t type : {99, 110, 116, 126})
        EXPECT_NE(std::find(types.begin(), types.end(), type), types.end()) << type;
    EXPECT_EQ(catalog_.GetNameById(110), "NV-P12");
    EXPECT_EQ(catalog_.Products().products.size(), 26u);
    // Every type is a product's, so that a device found on the network gets its own type and
    // pages, but the stand-in type of unknown names (99): a product of that type would have its
    // menu and nothing of a product's.
    const auto& products = catalog_.Products().products;
    for (int32_t type : types) {
        const bool isProduct =
            std::any_of(products.begin(), products.end(), [&](const auto& p) { return p.Type == type; });
        EXPECT_EQ(isProduct, type != 99) << type;
    }
    EXPECT_NE(catalog_.StyleText().find("<style>"), std::string::npos);
    // Every type's list holds the virtual objects, flagged virtual.
    const auto virtualList = hub_.FindObjectList(0);
    ASSERT_TRUE(virtualList);
    // Must hold before GetKey(0) is used below to pick an object to look for in the list of type
    // 110.
    ASSERT_GT(virtualList->GetCount(), 0);
    const model::ObjectList* amplifier = hub_.GetTypeLists().FindList(110);
    ASSERT_NE(amplifier, nullptr);
    const model::ObjectO* merged = amplifier->FindObject(virtualList->GetKey(0));
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->HasAny(model::ObjectFlag::isvirtual));
}

TEST_F(StartupLoaderTest, BrokenOrMissingFilesAreReportedAndTheRestLoads)
{
    // Replaces the good enciphered file by one that deciphers correctly but lacks its closing
    // tags, so the failure lies in the parsing.
    writeEnciphered("groupobj.xml$", "<root><objectlist>", context_.keys.systemKey);
    // The plain virtobj.xml is still there. With both modes off it does not stand in for the
    // missing enciphered one.
    fs::remove(folder_ / "virtobj.xml$");
    run();
    // The messages come in step order. A missing file is named with its full path, one that cannot
    // be parsed with its bare name.
    EXPECT_EQ(view_.messages, (std::vector<std::string>{"File '" + (folder_ / "virtobj.xml$").string() + "' not found",
                                                        "Could not parse groupobj.xml$"}));
    // Without virtual objects the device descriptions are skipped; the group step is then value 1.
    ASSERT_GE(view_.steps.size(), 2u);
    EXPECT_EQ(view_.steps[1], (std::pair<std::string, int>{"Loading Group Objects", 1}));
    EXPECT_TRUE(catalog_.DeviceTypeIds().empty());
    EXPECT_EQ(catalog_.Products().products.size(), 26u);
}

TEST_F(StartupLoaderTest, DebugModeReadsThePlainFormFirst)
{
    context_.debugMode = true;
    write("dspobj.xml", "not a description"); // the plain form wins, so its error shows
    fs::remove(folder_ / "virtobj.xml");        // a missing plain file falls back silently
    run();
    // A plain file that is present but broken is reported and not replaced by its enciphered twin;
    // a missing one is replaced without a message.
    EXPECT_EQ(view_.messages, (std::vector<std::string>{"Could not parse dspobj.xml"}));
    EXPECT_TRUE(catalog_.HasVirtualObjects());
}

TEST_F(StartupLoaderTest, GuiFolderFormsFollowTheUserMode)
{
    const auto gui = [this](const std::string& name) { return "#GUI/" + name; };
    // The folder holds a page in both forms, one with an upper-case ending, one whose text is no
    // page, and one in a subfolder, which must not appear among the titles.
    write(gui("a.xml"), "<page a/>");
    writeEnciphered(gui("a.xml$"), "<page a/>", context_.fileKey);
    writeEnciphered(gui("B.XML$"), "<page b/>", context_.fileKey);
    writeEnciphered(gui("broken.xml$"), "<<<", context_.fileKey);
    fs::create_directories(folder_ / "#GUI" / "sub");
    write(gui("sub/c.xml$"), "<page c/>");
    fs::remove(folder_ / "#GUI" / "style.xml");
    fs::remove(folder_ / "#GUI" / "style.xml$");
    fs::remove(folder_ / "#GUI" / "style.xml"); // no style at all: reported once

    run();
    // With both modes off the enciphered files alone are read, so "a" comes once. The title is the
    // file name without its ending, whatever the ending's case.
    EXPECT_EQ(pages_.titles, (std::vector<std::string>{"a", "B"}));
    EXPECT_EQ(pages_.flags, (std::vector<int>{shell::kGuiFromEncipheredFile, shell::kGuiFromEncipheredFile}));
    // The one message is for the missing style; the refused page adds none.
    EXPECT_EQ(view_.messages.size(), 1u);

    pages_.titles.clear();
    context_.manufacturerMode = true;
    write(gui("style.xml"), "<style/>");
    writeEnciphered(gui("style.xml$"), "<style/>", context_.fileKey);
    write(gui("C.xml"), "<page c/>");
    // After loading in manufacturer mode, enciphered twins of user pages are written. "C" has a
    // plain file to take the text from, while "../escape" would lead out of the folder.
    pages_.pages = {{"C", "user"}, {"../escape", "user"}, {"M", "manufacturer"}};
    view_.messages.clear();
    run();
    // Manufacturer mode reads both forms, so "a" comes twice.
    EXPECT_EQ(pages_.titles, (std::vector<std::string>{"a", "a", "B", "C"}));
    // Looks at attempted and not at titles, because a style text would be refused and so could not
    // appear in titles anyway. The list was not cleared, so this covers both runs.
    EXPECT_EQ(std::count(pages_.attempted.begin(), pages_.attempted.end(), "style"), 0) << "the style is no page";
    EXPECT_TRUE(view_.messages.empty());
    std::string twin = Read(folder_ / "#GUI" / "C.xml$");
    // The same call enciphers and deciphers, so applying it to the twin gives the plain text back.
    model::CryptClass2().Crypt(twin, twin, context_.fileKey);
    EXPECT_EQ(twin, "<page c/>");
    // Seen from #GUI, "../escape" would end up here, directly in the program folder.
    EXPECT_FALSE(fs::exists(folder_ / "escape.xml$"));
}

TEST_F(StartupLoaderTest, ProductEntriesWhoseNamesAreNoFileNamesAreSkipped)
{
    context_.manufacturerMode = true;
    // Of the three entries the first has a path as its name and the last has no name. Each is
    // dropped with a message, which makes one product and two messages.
    write("productname2.xml", "<ProductList><Product><ProductName>../x</ProductName></Product>"
                              "<Product><ProductName>NV-A404</ProductName></Product><Product/></ProductList>");
    run();
    const auto products = catalog_.Products().products;
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].ProductName, "NV-A404");
    EXPECT_EQ(view_.messages.size(), 2u);
}

TEST_F(StartupLoaderTest, ProductTableFallsBackToTheEncipheredFileAndChecksPages)
{
    // Manufacturer mode without the plain table reads the enciphered one, silently.
    context_.manufacturerMode = true;
    fs::remove(folder_ / "productname2.xml");
    std::vector<std::string> lines;
    base::SetLogLevel(base::LogNote);
    // The sink copies each line, since a string view need not outlive the call. Sink and level are
    // global, so both are reset after the run, before the captured list goes out of scope.
    base::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    run();
    base::SetLogSink({});
    base::SetLogLevel(base::LogNone);
    EXPECT_EQ(catalog_.Products().products.size(), 26u);
    EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
    // Every product's summary is logged, and its page names that find no page.
    const auto logged = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    };
    EXPECT_EQ(logged("ProductName="), 26);
    // The page loader reports no pages in this test, so a page name that a product gives cannot be
    // found.
    EXPECT_GE(logged(" not found or wrong dsp type"), 1);

    // Outside manufacturer mode a missing table is no error.
    context_.manufacturerMode = false;
    fs::remove(folder_ / "productname2.xml$");
    // A new catalogue, because the fixture's already holds the 26 products of the run above.
    shell::DescriptionCatalog empty;
    view_.messages.clear();
    shell::StartupLoader(context_, hub_, nullptr, pages_, view_, empty).LoadProductNames();
    EXPECT_TRUE(empty.Products().products.empty());
    EXPECT_TRUE(view_.messages.empty());
}

} // namespace
