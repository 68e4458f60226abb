/*
 * Exercises a beam pattern control in two ways: the setters by their result codes and the stored
 * field, the map by its rendered pixels and its cursor texts. Setters change the field,
 * StartUpdate marks the map stale, and painting or a short wait renders it anew. The map tests
 * share a fixture with two beams, of which the first is the louder.
 */
#include "DiagramTestSupport.h"

#include "widgets/CBeamCtrl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace widgets {
namespace {

TEST(CBeamCtrl, SettersCheckTheirArguments)
{
    CBeamCtrl beam;
    struct Row {
        const char* what;
        int result;
        int expected;
    };
    // The calls run from top to bottom on one control, so their effects add up. The beam setters
    // answer -1 for a beam that does not exist and -2 for a value they refuse.
    const Row rows[] = {
        {"orientation", beam.SetOrientation(0, -10), 0},
        {"orientation of a missing beam", beam.SetOrientation(2, -10), -1},
        {"negative beam index", beam.SetFrequency(-1, 1000), -1},
        {"factor in range", beam.SetFactor(1, -100), 0},
        {"factor out of range", beam.SetFactor(1, 101), -2},
        {"negative element count", beam.SetElementCount(0, -1), -2},
        {"element count past the cap", beam.SetElementCount(0, BeamField::kMaxElements + 1), -2},
        {"huge element count", beam.SetElementCount(0, 2000000000), -2},
        {"pivot of a negative index", beam.SetPivot(-3, 1, 1), 0},
        {"not-a-number frequency", beam.SetFrequency(0, NAN), -2},
        {"infinite position", beam.SetPosY(1, INFINITY), -2},
        {"second set of beams", beam.SetBeamCount(2), -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.result, r.expected) << r.what;
    // Refused values leave the old ones in place: beam 0 still has its initial frequency and
    // element count. The accepted factor of -100 is stored as -1.0 and the refused 101 did not
    // replace it.
    EXPECT_EQ(beam.Field().beams[0].frequency, 1500.0f);
    EXPECT_EQ(beam.Field().beams[0].count, 8);
    EXPECT_FLOAT_EQ(beam.Field().beams[1].centre, -1.0f);
}

TEST(CBeamCtrl, ElementCountBelowFourRemovesTheBeam)
{
    CBeamCtrl beam;
    // A count of 3 is accepted with result 0, yet it switches the beam off and empties its
    // weights. A count of 4 brings the beam back with one weight per element.
    ASSERT_EQ(beam.SetElementCount(1, 3), 0);
    EXPECT_FALSE(beam.Field().beams[1].enabled);
    EXPECT_TRUE(beam.Field().beams[1].weights.empty());
    ASSERT_EQ(beam.SetElementCount(1, 4), 0);
    EXPECT_TRUE(beam.Field().beams[1].enabled);
    EXPECT_EQ(beam.Field().beams[1].weights.size(), 4u);
}

// A map of 600 x 300 pixels over 15 m x 8 m with both beams on a column at the left edge.
class CBeamCtrlMap : public ::testing::Test {
protected:
    CBeamCtrlMap()
    {
        // One pixel is 15 / 600 = 0.025 m wide and 8 / 300, about 0.027 m, high. The column at x
        // 0.5 m therefore stands at pixel 20.
        beam.resize(600, 300);
        for (int b = 0; b < 2; ++b) {
            beam.SetPosX(b, 0.5f);
            beam.SetPosY(b, 3.0f);
            beam.SetElementCount(b, 16);
            beam.SetArrayLength(b, 1.6f);
            beam.SetOpeningAngle(b, 15);
        }
        beam.SetOrientation(0, -10);
        beam.SetOrientation(1, -30);
        beam.SetLevel(1, -30);
        beam.show();
    }

    CBeamCtrl beam;
};

TEST_F(CBeamCtrlMap, RendersAMapWithArraysAndCursors)
{
    // StartUpdate only marks the map as stale; the picture taken next is what renders it.
    beam.StartUpdate();
    EXPECT_TRUE(beam.IsStale());
    const QImage picture = diagram_test::SavePicture(beam, QStringLiteral("beam_map"));
    EXPECT_FALSE(beam.IsStale());
    ASSERT_EQ(beam.GetImage().size(), QSize(600, 300));
    const BeamParams& b0 = beam.Field().beams[0];
    // On the aim of the louder beam, a few metres out: hot; behind the column: no coverage.
    const double aim = -10 * std::numbers::pi / 180;
    // Three metres along the aim: 120 pixels times cos(-10 degrees) is 118 to the right, and 112.5
    // times sin(-10 degrees) gives 19 down. The sine is subtracted because pixel rows grow
    // downwards.
    const QPoint onAim(b0.centrex + static_cast<int>(3 / beam.Field().mppx * std::cos(aim)),
                       b0.centrey - static_cast<int>(3 / beam.Field().mppy * std::sin(aim)));
    const QColor hot = beam.GetImage().pixelColor(onAim);
    EXPECT_GT(hot.red(), hot.blue()) << onAim.x() << "," << onAim.y();
    EXPECT_EQ(beam.GetImage().pixelColor(2, 299), QColor(Qt::blue));
    // Read from the picture of the whole widget, since GetImage is compared as the bare map.
    EXPECT_EQ(picture.pixelColor(b0.basex - 1, b0.basey - 2), QColor(Qt::white)); // the array drawn

    QTest::mouseClick(&beam, Qt::LeftButton, {}, onAim);
    QTest::mouseClick(&beam, Qt::RightButton, {}, QPoint(590, 290));
    EXPECT_TRUE(beam.Cursor1Text().startsWith(QStringLiteral("Cursor1 x: ")));
    EXPECT_TRUE(beam.Cursor2Text().startsWith(QStringLiteral("Cursor2 x: ")));
    const double level = beam.Cursor1Text().section(QStringLiteral("dB: "), 1).toDouble();
    // LevelAt takes metres, so the pixel is scaled first. The tolerance covers the rounding of the
    // level in the text.
    EXPECT_NEAR(level, beam.Field().LevelAt(onAim.x() * beam.Field().mppx, onAim.y() * beam.Field().mppy), 0.01);
    diagram_test::SavePicture(beam, QStringLiteral("beam_map_cursors"));

    // A new map width gives each pixel another place in metres, so both cursors are dropped and
    // not left with outdated texts.
    beam.SetMapWidth(20);
    EXPECT_TRUE(beam.Cursor1Text().isEmpty());
    EXPECT_TRUE(beam.Cursor2Text().isEmpty());
}

TEST_F(CBeamCtrlMap, UpdatesAreRenderedAfterTheBurstSettles)
{
    // Renders once first, so that the staleness seen below comes from the burst.
    beam.grab();
    for (int level : {-10, -20, -30}) {
        beam.SetLevel(0, level);
        beam.StartUpdate();
    }
    EXPECT_TRUE(beam.IsStale());
    // Waits at most 100 x 20 ms = 2 s. The event loop runs during the wait, and the test asks for
    // no picture itself, so the control has to render on its own.
    for (int i = 0; i < 100 && beam.IsStale(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(beam.IsStale());
}

TEST_F(CBeamCtrlMap, MouseReadOutAndDeviceValuesThatBreakNothing)
{
    beam.grab();
    diagram_test::SendMouse(beam, QEvent::MouseMove, QPoint(120, 150), Qt::NoButton, Qt::NoButton);
    // Pixel 120 x 0.025 m is 3.00 and pixel 150 x 8 / 300 m is 4.00.
    EXPECT_TRUE(beam.MouseText().startsWith(QStringLiteral("Mouse x: 3.00 y: 4.00 dB: ")));
    // Sizes that would give zero or negative metres per pixel, and an angle far beyond what an int
    // can hold. The test asks only that a picture still comes out.
    beam.SetMapWidth(0);
    beam.SetMapHeight(-5);
    beam.SetAngleOffset(0, 1e30f);
    beam.StartUpdate();
    EXPECT_FALSE(diagram_test::SavePicture(beam, QStringLiteral("beam_map_degenerate")).isNull());
}

} // namespace
} // namespace widgets
