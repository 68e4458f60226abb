#pragma once

// Draws an element's box into the 3D view's current OpenGL context, in immediate mode: six
// filled faces in their colours, or with a texture on the front face. Called only while the 3D
// view paints.

#include "rack/RackDrawing.h"

namespace designer {

void DrawElementBox(const rack::Box3D& box);
// The front face (z1) shows the texture (0: red as in DrawElementBox); the other faces as there.
void DrawTexturedBox(const rack::Box3D& box, unsigned texture);

} // namespace designer
