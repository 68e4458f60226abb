#pragma once

// The error list of a GUI object ("Show errors"): one row per error the hub records for each
// of the object's subscriptions, those of the first subscription first. GUI thread only.

#include <string>
#include <vector>

namespace guiobj {

class CBase;

struct ErrorRow {
    std::string errid;
    std::string message;
};

// The text of an error id: "" for 0, the known texts for 2 to 4, "Unknown error ID" otherwise.
std::string ErrorIdText(int id);
std::vector<ErrorRow> CollectErrorRows(const CBase& object);
// Shows the dialog modally.
void ShowErrorDialog(const CBase& object);

} // namespace guiobj
