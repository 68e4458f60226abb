/*
 * Checks how a product table becomes the rows of a type list and how a table index leads back to a
 * product name. Disabled products get no row, yet the other rows keep their table index, and that
 * index, not the row position, is what the name lookup takes.
 */
#include "shell/DeviceTypeChoice.h"

#include <gtest/gtest.h>

namespace {

shell::PRODUCTNAME Product(const std::string& name, int type, bool enabled)
{
    shell::PRODUCTNAME product;
    product.ProductName = name;
    product.Type = type;
    product.Enable = enabled;
    return product;
}

TEST(DeviceTypeChoiceTest, EnabledProductsKeepTheirTableIndexAndTheLastMatchIsSelected)
{
    shell::PRODUCTNAMES products{{Product("A-100", 110, true), Product("B-200", 116, false), Product("A-100", 120, true),
                                  Product("C-300", 116, true)}};
    const auto choice = shell::DeviceTypeRows(products, "A-100", [](int type) {
        return type == 116 ? std::string("DSP-116") : std::string();
    });
    EXPECT_EQ(choice.rows, (std::vector<shell::DeviceTypeRow>{
                               {0, "A-100", "110", ""}, {2, "A-100", "120", ""}, {3, "C-300", "116", "DSP-116"}}));
    // The selection counts rows: table entry 2 is row 1, because the disabled entry 1 has none.
    EXPECT_EQ(choice.selected, 1);
    EXPECT_EQ(shell::DeviceTypeRows(products, "none", [](int) { return std::string(); }).selected, -1);

    EXPECT_EQ(shell::ChosenTypeName(products, 3), "C-300");
    EXPECT_EQ(shell::ChosenTypeName(products, 4), "");
    EXPECT_EQ(shell::ChosenTypeName(products, -1), "");
}

} // namespace
