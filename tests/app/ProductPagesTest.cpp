// The template page of a device: found by the device's own type and the product's page names,
// in the order of the user mode.

#include "app/ProductPages.h"
#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "model/CDispatchBase.h"

#include <gtest/gtest.h>

namespace {

// Checks which page is picked for a device from its product name, its own type and the user mode.
// PageFile builds bodiless page descriptions, the map parses them, and GetTemplateFactory chooses
// among the parsed pages.
std::string PageFile(int type, const std::string& name, const std::string& usermode = "user")
{
    return "<?xml version=\"1.0\" ?><root><guilist><head><deviceinfo><type>" + std::to_string(type) +
           "</type><name>" + name + "</name><guityp>DEVGUI</guityp><usermode>" + usermode +
           "</usermode></deviceinfo></head><body/></guilist></root>";
}

TEST(ProductPagesTest, PagesAreFoundByTheDevicesTypeInTheOrderOfTheUserMode)
{
    model::CDispatchBase hub;
    guiobj::DeviceControlMap pages(&hub);
    // Only type 111 has a Service page, so type 110 can show the fallback to Main.
    for (const auto& file : {PageFile(110, "Main"), PageFile(111, "Main"), PageFile(111, "Service")})
        ASSERT_EQ(pages.ParseXML(file, 1, 0, ""), 0);
    shell::PRODUCTNAME product;
    product.ProductName = "NV-P12";
    product.Type = 110; // the record's type is not the device's
    product.UserDevGUI.Name = "Main";
    product.ManDevGUI.Name = "Service";
    shell::PRODUCTNAMES products;
    products.products = {product};

    const auto page = [&](int kind, int type, app::UserModeFlags modes) {
        const guiobj::CFactory* found = app::GetTemplateFactory(pages, products, "NV-P12", kind, type, modes);
        // Packs type and name into one number: type 111 with Main gives 111 * 100 + 1 = 11101,
        // with Service 11102, and no page gives 0.
        return found ? found->type * 100 + (found->name == "Main" ? 1 : 2) : 0;
    };
    EXPECT_EQ(page(app::DevicePage, 111, {}), 11101);
    EXPECT_EQ(page(app::DevicePage, 110, {}), 11001);
    EXPECT_EQ(page(app::DevicePage, 111, {false, true}), 11102) << "the manufacturer page first";
    EXPECT_EQ(page(app::DevicePage, 110, {false, true}), 11001) << "then the user page";
    // The product is known, but no parsed page has type 112.
    EXPECT_EQ(page(app::DevicePage, 112, {}), 0);
    EXPECT_EQ(app::GetTemplateFactory(pages, products, "NV-OTHER", app::DevicePage, 111, {}), nullptr);
    // Compares addresses, so the result must be the map's own first page, here type 110 although
    // 111 was asked for.
    EXPECT_EQ(app::GetTemplateFactory(pages, products, "NV-P12", 7, 111, {}), &pages.GetPage(0))
        << "an unknown kind gives the first page";
}

} // namespace
