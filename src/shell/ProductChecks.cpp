/*
 * Looks up the user and manufacturer pages of each product in the list of GUI pages and logs a
 * note for each one not found; a miss changes neither the flow nor the return value of 0.
 */
#include "shell/ProductChecks.h"

#include "base/Log.h"

namespace shell {

int FindPage(const std::vector<GuiPageInfo>& pages, int type, std::string_view kind, std::string_view name,
             bool anyType)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const GuiPageInfo& page = pages[i];
        if (page.kind == kind && page.name == name && (anyType || (page.userMode == "user" && page.type == type)))
            return int(i);
    }
    return -1;
}

int CheckGUIs(const PRODUCTNAMES& products, const std::vector<GuiPageInfo>& pages)
{
    SV_LOG(base::LogInfo, "CheckGUIs");
    for (const PRODUCTNAME& product : products.products) {
        base::WriteLogLine(product.ToString());
        struct Check {
            const char* kind;
            const GUINAME& gui;
            bool anyType;
            const char* text;
        };
        // User pages must match the product's type and the user mode "user"; manufacturer pages
        // match on kind and name alone.
        const Check checks[] = {
            {"DEVGUI", product.UserDevGUI, false, "CheckDevGUI: %s UserGUI="},
            {"DEVGUI", product.ManDevGUI, true, "CheckDevGUI: %s ManGUI="},
            {"MONGUI", product.UserMonGUI, false, "CheckMonGUI: %s MonGUI="},
            {"MONGUI", product.ManMonGUI, true, "CheckMonGUI: %s MonGUI="},
        };
        for (const Check& check : checks) {
            if (FindPage(pages, product.Type, check.kind, check.gui.Name, check.anyType) >= 0)
                continue;
            // The text is cut by hand around "%s": product P1 with user page Main gives
            // "CheckDevGUI: P1 UserGUI=Main not found or wrong dsp type".
            const std::string text(check.text);
            const std::size_t at = text.find("%s");
            SV_LOG(base::LogNote, text.substr(0, at), product.ProductName, text.substr(at + 2), check.gui.Name,
                   " not found or wrong dsp type");
        }
    }
    return 0;
}

} // namespace shell
