/*
 * Keeps an editable copy of the product table as records, grid rows and new-flags that belong
 * together by index, and saves it to disk. Open fills the copy and Fill derives the rows from it;
 * the caller then edits the rows, while SettingsOf hands out a record's extended data directly.
 * Save carries the rows back into their records through ApplyRow, doing the folder work on the
 * way, then writes the XML and rebuilds the rows. Code that adds or removes a product has to
 * change all three vectors at the same index, or rows would be saved into the wrong records.
 */
#include "shell/ProductManager.h"

#include "base/Log.h"
#include "model/CryptClass2.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace shell {

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kLowestType = 99;
constexpr const char* kNewKey = "temp";
constexpr const char* kDefaultPicture = "/Grafik/defimage.png";
constexpr const char* kDefaultIcon = "/Grafik/deficon.png";

// The order has to match the list in RowOf: ApplyRow writes text c back through this function, so
// changing one list alone would store a page in the wrong field. The column is not range-checked.
GUINAME* GuiOf(PRODUCTNAME& product, std::size_t column)
{
    GUINAME* guis[] = {&product.UserDevGUI, &product.UserMonGUI, &product.ManDevGUI,
                       &product.ManMonGUI,  &product.DebDevGUI,  &product.DebMonGUI};
    return guis[column];
}

ProductRow RowOf(const PRODUCTNAME& product, int moduleIndex)
{
    ProductRow row;
    row.type = product.Type;
    row.productName = product.ProductName;
    row.moduleIndex = moduleIndex;
    const GUINAME* guis[] = {&product.UserDevGUI, &product.UserMonGUI, &product.ManDevGUI,
                             &product.ManMonGUI,  &product.DebDevGUI,  &product.DebMonGUI};
    for (std::size_t c = 0; c < row.guiTexts.size(); ++c)
        row.guiTexts[c] = GuiDisplayText(*guis[c]);
    row.enable = product.Enable;
    return row;
}

} // namespace

ProductPageLists MakeProductPageLists(const std::vector<ProductGuiPage>& pages)
{
    ProductPageLists lists;
    for (const ProductGuiPage& page : pages) {
        const bool device = page.kind == "DEVGUI";
        if (!device && page.kind != "MONGUI")
            continue;
        if (page.userMode == "user")
            (device ? lists.userDevice : lists.userMonitor).push_back(page.name);
        // Reached by user pages too, so a user device page Main is offered as "Main" in both
        // device lists, while a manufacturer page Main appears only in the manufacturer list, as
        // "Main@M".
        const std::string text = page.userMode == "manufacturer" ? page.name + "@M" : page.name;
        (device ? lists.manufacturerDevice : lists.manufacturerMonitor).push_back(text);
    }
    return lists;
}

// GUINAME::Set takes the suffix off again on saving, so both must agree on the letters: Main with
// Mode 1 becomes "Main@M" and is read back as Main, Mode 1.
std::string GuiDisplayText(const GUINAME& gui)
{
    return gui.Name + (gui.Mode == 1 ? "@M" : gui.Mode == 2 ? "@D" : "");
}

bool IsProductNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsValidProductName(const std::string& name)
{
    return !name.empty() && name.size() <= std::size_t(kProductNameMaxLength)
           && std::all_of(name.begin(), name.end(), IsProductNameChar);
}

ProductManager::ProductManager(Files files, std::vector<DspModule> modules)
    : files_(std::move(files)), modules_(std::move(modules))
{
}

void ProductManager::Open(const PRODUCTNAMES& loaded)
{
    // A working copy that already holds records is kept, so added products outlast a reopening and
    // the loaded table is then ignored. The rows are rebuilt from the records either way.
    if (working_.products.empty()) {
        working_ = loaded;
        isNew_.assign(working_.products.size(), 0);
    }
    Fill();
}

int ProductManager::ModuleIndexOfType(std::int32_t type) const
{
    for (std::size_t i = 0; i < modules_.size(); ++i)
        if (modules_[i].type == type)
            return int(i);
    return -1;
}

void ProductManager::Fill()
{
    rows_.clear();
    for (PRODUCTNAME& product : working_.products) {
        // The lower limit is written into the record itself, not only into the row: type 5 becomes
        // 99.
        product.Type = std::max(product.Type, kLowestType);
        int index = ModuleIndexOfType(product.Type);
        // A type that no module has falls back to the module of type 99. The record keeps its own
        // type here, but the row now points at that module, and ApplyRow takes the type from it on
        // saving.
        if (index < 0)
            index = ModuleIndexOfType(kLowestType);
        if (index >= 0)
            product.DSPModuleName = modules_[std::size_t(index)].name;
        rows_.push_back(RowOf(product, index));
    }
}

void ProductManager::Add()
{
    ProductRow row;
    row.productName = "editname";
    rows_.push_back(row);
    PRODUCTNAME product;
    // The record's key differs from the row's "editname" until ApplyRow copies the row's name over
    // it.
    product.ProductName = kNewKey;
    working_.products.push_back(product);
    isNew_.push_back(1);
    edited_ = true;
}

bool ProductManager::Duplicate(int current)
{
    // Both sizes are tested because Rows() hands out the row vector for changing, so it need not
    // match the records in length.
    if (current < 0 || std::size_t(current) >= rows_.size() || std::size_t(current) >= working_.products.size())
        return false;
    ProductRow row = rows_[std::size_t(current)];
    // "*" is no product-name character, so a copy saved without a new name gets no folder, only a
    // note.
    row.productName += "*";
    rows_.push_back(row);
    PRODUCTNAME product = working_.products[std::size_t(current)];
    product.ProductName = "copy";
    working_.products.push_back(product);
    isNew_.push_back(1);
    edited_ = true;
    return true;
}

void ProductManager::DiscardNew()
{
    // Runs from the back so that erasing an entry does not shift the ones still to be visited.
    for (std::size_t i = working_.products.size(); i-- > 0;) {
        if (!isNew_[i])
            continue;
        working_.products.erase(working_.products.begin() + std::ptrdiff_t(i));
        isNew_.erase(isNew_.begin() + std::ptrdiff_t(i));
        if (i < rows_.size())
            rows_.erase(rows_.begin() + std::ptrdiff_t(i));
    }
}

// The pointer leads into the record vector, so it must not be used after Add, Duplicate,
// DiscardNew or anything else that may move the records.
CustomDeviceData* ProductManager::SettingsOf(int current)
{
    if (current < 0 || std::size_t(current) >= working_.products.size())
        return nullptr;
    PRODUCTNAME& product = working_.products[std::size_t(current)];
    product.ExtendedDatas.TypeName = product.ProductName;
    product.ExtendedDatas.type = product.Type;
    if (product.ExtendedDatas.ImageName.empty())
        product.ExtendedDatas.ImageName = files_.programDir + kDefaultPicture;
    // Set at once, because changes made through the returned pointer are not seen here.
    edited_ = true;
    return &product.ExtendedDatas;
}

std::string ProductManager::ProductFolder(const std::string& name) const
{
    return files_.programDir + "/products/" + name;
}

// One row into its record; the folder work of a renamed or new product on the way. A name that
// is not a plain product name never becomes a folder: the record keeps it, the folder work is
// skipped and noted.
void ProductManager::ApplyRow(std::size_t index, SaveResult& result)
{
    PRODUCTNAME& product = working_.products[index];
    const ProductRow& row = rows_[index];
    const bool usable = IsValidProductName(row.productName);
    std::error_code error;
    // A new record's key ("temp", "copy") names no folder of its own.
    if (row.productName != product.ProductName && !isNew_[index]) {
        // Needs the old name, so this block has to run before ProductName is overwritten below.
        const std::string from = ProductFolder(product.ProductName);
        const std::string to = ProductFolder(row.productName);
        // Both names become parts of a path, so both have to pass the check before the disk is
        // touched. If the old folder is missing or the new one already exists, nothing is renamed
        // and no note is made.
        if (!usable || !IsValidProductName(product.ProductName)) {
            result.notes.push_back("folder of '" + product.ProductName + "' not renamed to '" + row.productName + "'");
        } else if (fs::is_directory(from, error) && !fs::exists(to, error)) {
            fs::rename(from, to, error);
            if (error)
                result.notes.push_back("folder " + from + " not renamed: " + error.message());
        }
    }
    product.ProductName = row.productName;
    if (isNew_[index]) {
        const std::string folder = ProductFolder(product.ProductName);
        if (!usable) {
            result.notes.push_back("no folder for '" + product.ProductName + "': not a plain product name");
        } else {
            // An existing folder is no error and an icon already in it is kept, so saving again
            // after a failed write repeats this step without overwriting anything.
            fs::create_directories(folder, error);
            if (!error)
                fs::copy_file(files_.programDir + kDefaultIcon, folder + "/" + std::string(kDefaultIconName),
                              fs::copy_options::skip_existing, error);
            if (error)
                result.notes.push_back("folder " + folder + ": " + error.message());
        }
    }
    // Only the file name is stored: the default picture set by SettingsOf ends up as
    // "defimage.png".
    product.ExtendedDatas.ImageName = FileNamePart(product.ExtendedDatas.ImageName);
    // Without a module choice the product keeps its type (when no module list was loaded, every
    // product would otherwise become type 99).
    product.Type = std::max(product.Type, kLowestType);
    if (row.moduleIndex >= 0 && std::size_t(row.moduleIndex) < modules_.size()) {
        product.DSPModuleName = modules_[std::size_t(row.moduleIndex)].name;
        product.Type = modules_[std::size_t(row.moduleIndex)].type;
    }
    product.Enable = row.enable;
    // Set splits the "@M" or "@D" suffix into Mode again and sets Typ to 0.
    for (std::size_t c = 0; c < row.guiTexts.size(); ++c)
        GuiOf(product, c)->Set(row.guiTexts[c], 0);
}

ProductManager::SaveResult ProductManager::Save()
{
    SaveResult result;
    // A product names its folder and its entry in every device list: it must have a name.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].productName.empty()) {
            result.error = "the product in row " + std::to_string(i + 1) + " has no name";
            SV_LOG(base::LogWarning, "Sonvard3::ProductManagerSave: ERROR ", result.error);
            return result;
        }
    // Starts only after all rows have passed the name test, so a missing name stops the save
    // before a record or folder is changed.
    for (std::size_t i = 0; i < working_.products.size() && i < rows_.size(); ++i)
        ApplyRow(i, result);
    const std::string text = working_.ToXml();
    std::string enciphered;
    const std::string plainPath = files_.programDir + "/" + std::string(kProductFile);
    // Crypt reports success with 0. The enciphered table goes to the product file's name with "$"
    // appended.
    if (model::CryptClass2().Crypt(enciphered, text, files_.fileKey) != 0)
        result.error = "the product table could not be enciphered";
    else
        result.written = platform::WriteFileAtomically(plainPath + "$", enciphered, result.error);
    // A plain table beside it is read first in manufacturer mode: it is kept in step, or the
    // saved changes would not be seen at the next start.
    std::error_code exists;
    if (result.written && fs::exists(plainPath, exists))
        result.written = platform::WriteFileAtomically(plainPath, text, result.error);
    // After a failed write the new-flags and edited_ stay set, so DiscardNew can still remove the
    // added products and the save can be repeated. The records and folders changed by ApplyRow are
    // not rolled back.
    if (!result.written) {
        SV_LOG(base::LogWarning, "Sonvard3::ProductManagerSave: ERROR ", result.error);
        return result;
    }
    // From here on the added products count as saved: DiscardNew leaves them alone, and a later
    // change of name renames their folder.
    std::fill(isNew_.begin(), isNew_.end(), 0);
    edited_ = false;
    Fill();
    return result;
}

} // namespace shell
