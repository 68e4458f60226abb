#pragma once

// The Product Manager's logic: the working copy of the product table with one grid row per
// record, adding and duplicating products, discarding the unsaved new ones, and saving the table
// (enciphered product file, product folders with their default icon). The dialog shows and edits
// the rows; nothing here touches a widget.
// GUI thread only.

#include "shell/ProductTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// A device description the products can run on, in load order.
struct DspModule {
    std::string name;
    std::int32_t type = 0;
};

// A page of the GUI descriptions as the page drop lists need it.
struct ProductGuiPage {
    std::string kind;     // "DEVGUI", "MONGUI", ...
    std::string name;
    std::string userMode; // "user", "manufacturer", ...
};

// The texts offered for the four editable page columns.
struct ProductPageLists {
    std::vector<std::string> userDevice, userMonitor, manufacturerDevice, manufacturerMonitor;
};
ProductPageLists MakeProductPageLists(const std::vector<ProductGuiPage>& pages);

// A page name as the grid shows it: "@M" behind a manufacturer page, "@D" behind a debug page.
std::string GuiDisplayText(const GUINAME& gui);

// What the product-name editor lets through: letters, digits, "-" and "_".
bool IsProductNameChar(char c);
inline constexpr int kProductNameMaxLength = 16;
// A name made only of those characters, 1 to 16 of them: safe as a folder name.
bool IsValidProductName(const std::string& name);

// One grid row, as shown and edited.
struct ProductRow {
    std::int32_t type = 0;
    std::string productName;
    int moduleIndex = -1;                 // into the module list; -1 none
    std::array<std::string, 6> guiTexts;  // user, manufacturer, debug device and monitor pages
    bool enable = false;
    bool superUser = false;               // shown only; no record field backs it
};

class ProductManager {
public:
    struct Files {
        std::string programDir;  // "/" separated, no trailing "/"
        std::string fileKey;     // the key of the enciphered product file; never logged
    };
    struct SaveResult {
        bool written = false;
        std::string error;               // why the file was not written
        std::vector<std::string> notes;  // folders not made or renamed, each with its reason
    };

    ProductManager(Files files, std::vector<DspModule> modules);

    // Opening: the working copy from the loaded table while it holds no record, then the rows.
    void Open(const PRODUCTNAMES& loaded);
    void Add();
    // Appends a copy of row current with "*" behind its name; false without such a row.
    bool Duplicate(int current);
    // The answer "No" to saving: the records and rows added since the last save go.
    void DiscardNew();
    // The record behind row current for the designer's settings editor, its TypeName, type and
    // a default picture set first; null without such a row.
    CustomDeviceData* SettingsOf(int current);
    SaveResult Save();

    std::vector<ProductRow>& Rows() { return rows_; }
    const std::vector<ProductRow>& Rows() const { return rows_; }
    const PRODUCTNAMES& WorkingCopy() const { return working_; }
    const std::vector<DspModule>& Modules() const { return modules_; }
    bool IsNew(int index) const { return isNew_.at(std::size_t(index)) != 0; }
    bool IsEdited() const { return edited_; }
    void MarkEdited() { edited_ = true; }
    void SetModules(std::vector<DspModule> modules) { modules_ = std::move(modules); }

private:
    void Fill();
    int ModuleIndexOfType(std::int32_t type) const;
    void ApplyRow(std::size_t index, SaveResult& result);
    std::string ProductFolder(const std::string& name) const;

    Files files_;
    std::vector<DspModule> modules_;
    PRODUCTNAMES working_;
    std::vector<char> isNew_;
    std::vector<ProductRow> rows_;
    bool edited_ = false;
};

} // namespace shell
