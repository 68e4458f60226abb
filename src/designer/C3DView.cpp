/*
 * Renders the room in OpenGL and caches one texture per picture. Each frame sets the GL state up
 * again, draws the room, then hands the scene to WhenDraw, whose drawing can call TextureFor
 * because the context is current. resizeGL stores the size from which the next frame's setup takes
 * its viewport.
 */
#include "designer/C3DView.h"

#include <QImage>

#include <GL/gl.h>
#include <GL/glu.h>

namespace designer {

namespace {

constexpr float kRoom = 10.0f;
constexpr float kWallHeight = 5.0f;

void Quad(float r, float g, float b, const float (&corners)[4][3])
{
    glColor3f(r, g, b);
    glBegin(GL_POLYGON);
    for (const auto& c : corners)
        glVertex3f(c[0], c[1], c[2]);
    glEnd();
}

} // namespace

C3DView::C3DView(QWidget* parent) : QOpenGLWidget(parent) { setMinimumSize(200, 150); }

C3DView::~C3DView()
{
    // Deleting textures needs this view's context, which Qt makes current by itself only around
    // the GL callbacks.
    makeCurrent();
    dropTextures();
    doneCurrent();
}

void C3DView::dropTextures()
{
    for (const auto& [key, texture] : textures_)
        glDeleteTextures(1, &texture);
    textures_.clear();
}

void C3DView::initializeGL() { standardSetup(); }

// Smooth shading, black clear colour, depth test, a 45 degree perspective and an identity
// model-view matrix.
void C3DView::standardSetup()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, height_ > 0 ? double(width_) / height_ : 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void C3DView::Resize(int width, int height)
{
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
}

void C3DView::resizeGL(int width, int height)
{
    // Qt passes logical pixels and the viewport takes device pixels: 200 x 150 at ratio 1.5
    // becomes 300 x 225.
    const qreal ratio = devicePixelRatio();
    Resize(static_cast<int>(width * ratio), static_cast<int>(height * ratio));
}

void C3DView::paintGL()
{
    standardSetup();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glPushMatrix();
    // Under an identity projection nothing is foreshortened, and only -1 to 1 on each axis is
    // visible.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Vertices meet these steps from last to first: turned about y, tilted about x, lowered by 5
    // m, then scaled so that 10 m is one unit. Floor corner (0, 0, 0) lands at height -0.5, (10,
    // 0, 10) at 0.5.
    glScalef(0.1f, 0.1f, 0.1f);
    glTranslatef(0.0f, -5.0f, 0.0f);
    glRotatef(-45.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-45.0f, 0.0f, 1.0f, 0.0f);
    DrawRoom();
    if (WhenDraw)
        WhenDraw(*this);
    glPopMatrix();
    glFinish();
}

void C3DView::DrawRoom()
{
    Quad(0.8f, 0.8f, 0.8f, {{0, 0, 0}, {kRoom, 0, 0}, {kRoom, 0, kRoom}, {0, 0, kRoom}});
    glColor3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    for (int i = 1; i < 10; ++i) {
        const float at = static_cast<float>(i);
        glVertex3f(0, 0, at);
        glVertex3f(kRoom, 0, at);
        glVertex3f(at, 0, 0);
        glVertex3f(at, 0, kRoom);
    }
    glEnd();
    Quad(0.5f, 0.5f, 0.5f, {{kRoom, 0, 0}, {kRoom, kWallHeight, 0}, {kRoom, kWallHeight, kRoom}, {kRoom, 0, kRoom}});
    Quad(0.6f, 0.6f, 0.6f, {{0, 0, kRoom}, {kRoom, 0, kRoom}, {kRoom, kWallHeight, kRoom}, {0, kWallHeight, kRoom}});
}

unsigned C3DView::TextureFor(const QImage& picture)
{
    if (picture.isNull())
        return 0;
    // The key is that of the picture passed in, not of the converted copy. Changed pixels mean a
    // new key and a new texture; the old one stays until the view goes.
    const auto known = textures_.find(picture.cacheKey());
    if (known != textures_.end())
        return known->second;
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // No mipmaps are uploaded, and the default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.constBits());
    textures_[picture.cacheKey()] = texture;
    return texture;
}

} // namespace designer
