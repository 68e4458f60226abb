/*
 * Sends each face of a box to OpenGL as one polygon, with corners and colours from rack::BoxFaces,
 * whose first entry is the front face that can carry a texture.
 */
#include "designer/GlBoxes.h"

#include <GL/gl.h>

namespace designer {

namespace {

void Face(const rack::BoxFace& face)
{
    glColor3f(face.colour[0], face.colour[1], face.colour[2]);
    glBegin(GL_POLYGON);
    for (const rack::Vertex3D& v : face.corners)
        glVertex3f(v.x, v.y, v.z);
    glEnd();
}

} // namespace

void DrawElementBox(const rack::Box3D& box)
{
    for (const rack::BoxFace& face : rack::BoxFaces(box))
        Face(face);
}

void DrawTexturedBox(const rack::Box3D& box, unsigned texture)
{
    const auto faces = rack::BoxFaces(box);
    // The front face (z1, nearest the room's front edge) carries the picture.
    if (texture == 0) {
        Face(faces[0]);
    } else {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        // GL_REPLACE shows the picture's own colours, untinted by the colour a previous Face call
        // left set.
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        static const float kCorners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        glBegin(GL_POLYGON);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2f(kCorners[i][0], kCorners[i][1]);
            const rack::Vertex3D& v = faces[0].corners[static_cast<size_t>(i)];
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
        // Texturing goes off before the other faces are drawn, as they would otherwise sample the
        // picture too.
        glDisable(GL_TEXTURE_2D);
    }
    for (size_t i = 1; i < faces.size(); ++i)
        Face(faces[i]);
}

} // namespace designer
