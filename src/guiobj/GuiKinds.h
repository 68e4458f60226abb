#pragma once

// Registers every GUI object kind with the page factory's creators, one template per type id
// for the seven element types. Called once at start, before pages are read; GUI thread.

namespace guiobj {

void RegisterGuiKinds();

} // namespace guiobj
