#pragma once

// Draws an element's box into the 3D view's current OpenGL context, in immediate mode: six
// filled faces in their colours, or with a texture on the front face. Called only while the 3D
// view paints.

#include "rack/RackDrawing.h"

class QImage;

namespace designer {

// The 3D view an element draws itself into: its textures made from pictures, kept while the view
// lives.
class Scene3D {
public:
    virtual ~Scene3D() = default;
    // A texture of the picture (RGBA, point sampling); 0 for a null picture.
    virtual unsigned TextureFor(const QImage& picture) = 0;
};

void DrawElementBox(const rack::Box3D& box);
// The front face (z1) shows the texture (0: red as in DrawElementBox); the other faces as there.
void DrawTexturedBox(const rack::Box3D& box, unsigned texture);

} // namespace designer
