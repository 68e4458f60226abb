// The boxes of the 3D view: where an element of the sheet stands in the room, and the six faces
// drawn for it.

#include "rack/RackDrawing.h"

#include <gtest/gtest.h>

namespace {

TEST(Rack3DViewTest, BoxesStandWhereTheSheetPutsThem)
{
    struct Case {
        rack::MetreRect rect;
        float depth;
        rack::Box3D box;
    };
    const Case cases[] = {
        // A rack 0.5426 m wide and 0.5 m high at (1, 2), 1 m deep.
        {{1.0f, 1.5426f, 2.0f, 2.5f}, 1.0f, {0.7287f, 1.5426f, -0.25f, 0.5f, 7.5f, 9.0f}},
        // Lower on the sheet is nearer the front (z 0).
        {{0.0f, 1.0f, 9.0f, 10.0f}, 0.5f, {-0.5f, 1.0f, -0.5f, 1.0f, 0.75f, 1.5f}},
    };
    for (const Case& c : cases) {
        const rack::Box3D box = rack::ElementBox(c.rect, c.depth);
        EXPECT_NEAR(box.x1, c.box.x1, 1e-5f);
        EXPECT_NEAR(box.x2, c.box.x2, 1e-5f);
        EXPECT_NEAR(box.y1, c.box.y1, 1e-5f);
        EXPECT_NEAR(box.y2, c.box.y2, 1e-5f);
        EXPECT_NEAR(box.z1, c.box.z1, 1e-5f);
        EXPECT_NEAR(box.z2, c.box.z2, 1e-5f);
    }
}

TEST(Rack3DViewTest, EveryFaceLiesOnItsSideOfTheBox)
{
    const rack::Box3D box{1, 2, 3, 4, 5, 6};
    const auto faces = rack::BoxFaces(box);
    // Red front (z1), green back (z2), blue left (x1), yellow right (x2), magenta top (y2),
    // cyan bottom (y1).
    const std::array<std::array<float, 3>, 6> colours{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}}};
    const auto on = [](const rack::BoxFace& face, auto coordinate, float value) {
        for (const rack::Vertex3D& corner : face.corners)
            if (coordinate(corner) != value)
                return false;
        return true;
    };
    const auto x = [](const rack::Vertex3D& v) { return v.x; };
    const auto y = [](const rack::Vertex3D& v) { return v.y; };
    const auto z = [](const rack::Vertex3D& v) { return v.z; };
    EXPECT_TRUE(on(faces[0], z, 5));
    EXPECT_TRUE(on(faces[1], z, 6));
    EXPECT_TRUE(on(faces[2], x, 1));
    EXPECT_TRUE(on(faces[3], x, 2));
    EXPECT_TRUE(on(faces[4], y, 4));
    EXPECT_TRUE(on(faces[5], y, 3));
    for (size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(faces[i].colour, colours[i]) << i;
}

} // namespace
