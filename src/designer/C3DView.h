#pragma once

// The designer's 3D view: a room of 10 x 10 metres (a floor with a 1 m grid and two walls) seen
// from a fixed angle, into which every element draws its box. An OpenGL widget drawn with the
// fixed-function pipeline; textures made from tile pictures are kept while the view lives.
// GUI thread only.

#include "designer/GlBoxes.h"

#include <QOpenGLWidget>

#include <functional>
#include <map>

namespace designer {

class C3DView : public QOpenGLWidget, public Scene3D {
public:
    explicit C3DView(QWidget* parent = nullptr);
    ~C3DView() override;

    // Raised once per frame after the room is drawn, with the room's model-view matrix in force.
    std::function<void(Scene3D&)> WhenDraw;
    unsigned TextureFor(const QImage& picture) override;
    // Stores the size and sets the viewport.
    virtual void Resize(int width, int height);
    void DrawRoom();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void standardSetup();
    void dropTextures();

    int width_ = 0;
    int height_ = 0;
    std::map<qint64, unsigned> textures_;
};

} // namespace designer
