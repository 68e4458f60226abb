#pragma once

// Results of reading a GUI description file: 0 for success, these codes for failures.

namespace guiobj {

inline constexpr int kErrParamReader = -2;     // a `param` element could not be read
inline constexpr int kErrNoObjectList = -3;    // no object list for the page's device type
inline constexpr int kErrCreateMissing = -5;   // parameter not in the list, nothing created
inline constexpr int kErrCreateGainTemp = -6;  // gain or temp parameter, nothing created
inline constexpr int kErrCreateQualiVoltage = -7;
inline constexpr int kErrCreatePlainInt = -8;
inline constexpr int kErrCreateFloat = -9;
inline constexpr int kErrCreateChar = -10;
inline constexpr int kErrCreateOther = -11;    // parameter of another class, nothing created
inline constexpr int kErrControlGroup = -11;   // a control inside a `controlgroup` failed
inline constexpr int kErrPageFailed = -14;     // a page could not be read
inline constexpr int kErrXml = -15;            // the document is malformed outside a control
inline constexpr int kErrCloneTree = -16;      // copying a page: source or target missing
inline constexpr int kErrControlContent = -18; // a control's content could not be read
inline constexpr int kErrBodyControl = -100;   // a control directly in `body` failed

} // namespace guiobj
