#pragma once

// The product table's links to pictures and pages: each product's icon and device picture
// (from the program folder's "products" and "Grafik" folders), and the template page of a
// product for a kind of page and the user mode. GUI thread only.

#include "shell/ProductTable.h"

#include <QImage>

#include <map>
#include <string>

namespace guiobj {
class CFactory;
class DeviceControlMap;
}

namespace app {

enum PageKind : int { DevicePage = 0, MonitorPage = 1, GroupPage = 2 };

struct ProductPictures {
    QImage icon;
    QImage device;
};

// Loads every product's pictures; a product whose pictures are all missing is logged.
std::map<std::string, ProductPictures> ImportIcons(const shell::PRODUCTNAMES& products, const std::string& programDir);

struct UserModeFlags {
    bool debug = false;
    bool manufacturer = false;
};

// The template page of a device of the type, or null. A group page is searched by the product
// argument as page name; device and monitor pages by the product's page names, the debug page
// first in Debug mode, then the manufacturer page in Manufacturer or Debug mode, then the user
// page. An unknown kind gives the first page there is.
const guiobj::CFactory* GetTemplateFactory(const guiobj::DeviceControlMap& pages, const shell::PRODUCTNAMES& products,
                                           const std::string& product, int kind, int type, UserModeFlags modes);

} // namespace app
