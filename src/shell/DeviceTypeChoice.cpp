/*
 * Turns the product table into dialog rows and maps a chosen row's table index back to its product
 * name.
 */
#include "shell/DeviceTypeChoice.h"

namespace shell {

DeviceTypeChoice DeviceTypeRows(const PRODUCTNAMES& products, const std::string& deviceTypeName,
                                const std::function<std::string(int type)>& nameById)
{
    DeviceTypeChoice choice;
    for (size_t i = 0; i < products.products.size(); ++i) {
        const PRODUCTNAME& product = products.products[i];
        if (!product.Enable)
            continue;
        // This is the position among the rows, not the table index: with product 0 disabled, a
        // matching product 1 gives selected 0 and a row whose index is 1.
        if (product.ProductName == deviceTypeName)
            choice.selected = static_cast<int>(choice.rows.size());
        choice.rows.push_back({static_cast<int>(i), product.ProductName, std::to_string(product.Type),
                               nameById(product.Type)});
    }
    return choice;
}

std::string ChosenTypeName(const PRODUCTNAMES& products, int index)
{
    if (index < 0 || index >= static_cast<int>(products.products.size()))
        return {};
    return products.products[size_t(index)].ProductName;
}

} // namespace shell
