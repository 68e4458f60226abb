#pragma once

// The start-up check of the product table against the pages of the GUI descriptions: every
// product's summary goes to the log, and each user or manufacturer page name that finds no page.
// Changes nothing. Any thread (reads its arguments only).

#include "shell/GuiPageLoader.h"
#include "shell/ProductTable.h"

#include <string_view>
#include <vector>

namespace shell {

// The index of the first page of that kind and name; without anyType it must also have the
// user mode "user" and the device type; -1 when none matches.
int FindPage(const std::vector<GuiPageInfo>& pages, int type, std::string_view kind, std::string_view name,
             bool anyType);

// Always 0.
int CheckGUIs(const PRODUCTNAMES& products, const std::vector<GuiPageInfo>& pages);

} // namespace shell
