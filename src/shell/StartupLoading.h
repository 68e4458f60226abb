#pragma once

// The start-up loading job: the virtual objects, the device descriptions, the group objects, the
// GUI folder with its style, the product table and the libraries, in this order, each step
// shown on the loading view. A step that fails is reported and the rest still load.
// Threading: Run runs on a worker (never the GUI thread) and reaches the window only through
// LoadingView, whose implementation posts to the GUI thread. The catalog guards what it holds,
// so the GUI may read it while the job writes.

#include "base/UserText.h"
#include "model/CipherKeys.h"
#include "shell/ProductTable.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace model {
class CDispatchBase;
class CDispatchObject0;
class ObjectList;
}

namespace shell {

class GuiPageLoader;
class LibrarySteps;

inline constexpr int kLoadingTotal = 10;

// The splash as the job sees it. Any thread.
class LoadingView {
public:
    virtual ~LoadingView() = default;
    // Open the splash in its loading form / close it; both wait until done.
    virtual void ShowLoading(bool on) = 0;
    virtual void SetStep(const std::string& text, int value, int total) = 0;
    // A message box; the job does not wait for it to be answered.
    virtual void ShowMessage(const base::UserText& text) = 0;
};

struct DeviceTypeName {
    std::string name;
    std::int32_t type = 0;
};

// What the loading job found, read by the window afterwards. Thread-safe.
class DescriptionCatalog {
public:
    void AddDeviceType(const std::string& name, std::int32_t type);
    std::vector<std::int32_t> DeviceTypeIds() const;
    std::vector<DeviceTypeName> DeviceTypeNames() const;
    // The name of the first type with that number; empty when absent.
    std::string GetNameById(std::int32_t type) const;

    void SetProducts(PRODUCTNAMES products);
    PRODUCTNAMES Products() const;
    void AppendStyle(const std::string& text);
    std::string StyleText() const;
    bool HasVirtualObjects() const;
    void SetVirtualObjects(bool loaded);

private:
    mutable std::mutex lock_;
    std::vector<std::int32_t> typeIds_;
    std::vector<DeviceTypeName> typeNames_;
    PRODUCTNAMES products_;
    std::string style_;
    bool virtualObjects_ = false;
};

struct LoadingContext {
    std::string programDir; // "/" separated, no trailing "/"
    model::CipherKeys keys;
    std::string fileKey;    // the GUI-files key
    bool debugMode = false;
    bool manufacturerMode = false;
    // The splash's pause before each step; zero in tests and benchmarks.
    std::chrono::milliseconds stepPause{200};
};

class StartupLoader {
public:
    StartupLoader(LoadingContext context, model::CDispatchBase& hub, model::CDispatchObject0* sender,
                  GuiPageLoader& pages, LoadingView& view, DescriptionCatalog& catalog);

    // The library dialog's and the library overview's steps; without them those steps only show.
    void SetLibrarySteps(LibrarySteps* steps) { libraries_ = steps; }

    // The whole job: the loading steps between opening and closing the splash.
    void Run();

    void ImportVirtualObjects(int& counter);
    void ImportObjectList(int& counter);
    void ImportGroupObjects(int& counter);
    void ImportGuiDirectory(int& counter);
    void LoadProductNames();

private:
    void step(const std::string& text, int value);
    // The plain or enciphered form by user mode; empty when nothing could be read.
    std::string readDescription(const std::string& fileName, std::string& readName, std::string& password);
    bool readReported(const std::string& path, std::string& bytes);
    void importStyle();

    LoadingContext context_;
    model::CDispatchBase& hub_;
    model::CDispatchObject0* sender_;
    GuiPageLoader& pages_;
    LoadingView& view_;
    DescriptionCatalog& catalog_;
    LibrarySteps* libraries_ = nullptr;
};

} // namespace shell
