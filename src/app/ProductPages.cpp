/*
 * Turns product records into pictures read from disk and into template pages found in the page
 * map. ImportIcons walks the records once and fills a map keyed by product name, where loadFirst
 * settles each picture by trying files from the most specific to the default. GetTemplateFactory
 * ranks a record's page names by user mode and returns the first that the page map knows. It hands
 * out a pointer to a page of that map, so the caller does not own it.
 */
#include "app/ProductPages.h"

#include "base/Log.h"
#include "guiobj/DeviceControlMap.h"
#include "model/CDispatchBase.h"

namespace app {

namespace {

// An empty path stands for a candidate that does not apply and is skipped. When no file decodes,
// the result is a null image, which callers test with isNull().
QImage loadFirst(std::initializer_list<std::string> paths)
{
    for (const auto& path : paths) {
        if (path.empty())
            continue;
        QImage image(QString::fromStdString(path));
        if (!image.isNull())
            return image;
    }
    return {};
}

// The kind is the array index, so it must be 0 to 2; GetTemplateFactory sorts out other kinds
// before calling.
const char* guiTypeOf(int kind)
{
    static const char* const names[] = {"DEVGUI", "MONGUI", "GROUPGUI"};
    return names[kind];
}

const guiobj::CFactory* find(const guiobj::DeviceControlMap& pages, int type, int kind, const shell::GUINAME& gui)
{
    // A record may leave a page name empty; null then sends the caller on to its next candidate.
    if (gui.Name.empty())
        return nullptr;
    const int position = pages.FindFactory(type, guiTypeOf(kind), gui.Name, gui.Mode != 0);
    return position < 0 ? nullptr : &pages.GetPage(position);
}

} // namespace

std::map<std::string, ProductPictures> ImportIcons(const shell::PRODUCTNAMES& products, const std::string& programDir)
{
    std::map<std::string, ProductPictures> pictures;
    const std::string productsFolder = programDir + "/products/";
    const std::string grafik = programDir + "/Grafik/";
    for (const auto& product : products.products) {
        // The product name becomes a folder name below, so one that is not a plain file name gets
        // no entry. Of records sharing a name, the first one counts.
        if (pictures.count(product.ProductName) || !shell::IsPlainFileName(product.ProductName))
            continue;
        const std::string folder = productsFolder + product.ProductName + "/";
        const std::string iconName = shell::FileNamePart(product.DeviceIconName);
        const std::string imageName = product.ExtendedDatas.ImageName;
        ProductPictures entry;
        entry.icon = loadFirst({shell::IsPlainFileName(iconName) ? folder + iconName : "", grafik + "deficon.png"});
        const std::string imagePart = shell::FileNamePart(imageName);
        entry.device = loadFirst({shell::IsPlainFileName(imagePart) ? folder + imagePart : "",
                                  shell::IsPlainFileName(imageName) ? grafik + imageName : "", grafik + "defdevice.png"});
        // The device picture alone decides the warning; the entry is stored either way, even with
        // null images.
        if (entry.device.isNull())
            SV_LOG(base::LogWarning, "ImportIcons: ERROR importing Image for ", product.ProductName);
        pictures.emplace(product.ProductName, std::move(entry));
    }
    return pictures;
}

const guiobj::CFactory* GetTemplateFactory(const guiobj::DeviceControlMap& pages, const shell::PRODUCTNAMES& products,
                                           const std::string& product, int kind, int type, UserModeFlags modes)
{
    if (kind == GroupPage) {
        const int position = pages.FindFactory(type, guiTypeOf(kind), product, false);
        return position < 0 ? nullptr : &pages.GetPage(position);
    }
    if (kind != DevicePage && kind != MonitorPage) {
        SV_LOG(base::LogWarning, "GetTemplateFactory: unkown typ=", kind);
        return pages.GetCount() > 0 ? &pages.GetPage(0) : nullptr;
    }
    const shell::PRODUCTNAME* record = products.Find(product);
    if (record == nullptr)
        return nullptr;
    const bool device = kind == DevicePage;
    // Candidates in falling priority: debug mode gives debug, manufacturer, user; manufacturer
    // mode alone gives manufacturer, user; neither gives just the user page, so count is 3, 2 or
    // 1.
    const shell::GUINAME* order[3] = {};
    int count = 0;
    if (modes.debug)
        order[count++] = device ? &record->DebDevGUI : &record->DebMonGUI;
    if (modes.debug || modes.manufacturer)
        order[count++] = device ? &record->ManDevGUI : &record->ManMonGUI;
    order[count++] = device ? &record->UserDevGUI : &record->UserMonGUI;
    for (int i = 0; i < count; ++i)
        if (const guiobj::CFactory* page = find(pages, type, kind, *order[i]))
            return page;
    return nullptr;
}

} // namespace app
