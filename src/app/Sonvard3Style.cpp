// The main window's style.

#include "app/Sonvard3.h"

#include "app/AppStyle.h"

namespace app {

const AppStyle& Sonvard3::Style() const { return *style_; }

void Sonvard3::LoadStyle() { style_->LoadStyle(); }

} // namespace app
