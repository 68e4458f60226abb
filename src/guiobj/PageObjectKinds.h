#pragma once

// Registers the page objects that are not template kinds and work the same for every element
// type of their parameter: containers, drop list, preset selector, image, hex edit and the
// delay field with a fixed unit. Called by RegisterGuiKinds; GUI thread.

namespace guiobj {

class GuiObjectRegistry;

void RegisterPageObjectKinds(GuiObjectRegistry& registry);

} // namespace guiobj
