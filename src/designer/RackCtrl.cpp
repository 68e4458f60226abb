/*
 * Draws a rack as a captioned designer element, in plan as a painted front view and in 3D as a
 * plain box, and loads, saves and copies it. Shapes come from the rack helpers in metres and are
 * turned into pixels at one scale while painting. The unit count given at construction sizes the
 * opening, rails and holes, while names pass through one bounded setter, whether loaded, copied or
 * set directly.
 */
#include "designer/RackCtrl.h"

#include "designer/BeschriftungCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/GlBoxes.h"
#include "rack/ElementXml.h"
#include "rack/RackDrawing.h"
#include "rack/RackNames.h"

#include <QPainter>

namespace designer {

namespace {

constexpr float kRackDepth = 1.0f;
const QColor kFrameGrey(128, 128, 128);
const QColor kRailGrey(192, 192, 192);
const QColor kWheelWhite(240, 240, 240);

QRect Pixels(const rack::MetreRectD& r, float scale)
{
    const rack::PixelRect p = rack::MetreRectToPixels(r, scale);
    return QRect(p.left, p.top, p.Width(), p.Height());
}

void DrawWheel(QPainter& p, const QRect& r, float scale)
{
    // QRect::right() and bottom() name the last pixel inside, so 1 is added for the outer edge:
    // left 0 and width 20 give right() 19 and an edge of 20.
    const rack::MetreRectD metres = rack::PixelRectToMetres({r.left(), r.top(), r.right() + 1, r.bottom() + 1}, scale);
    const rack::WheelShape wheel = rack::Wheel(metres);
    p.setPen(QPen(Qt::black, rack::WheelPenWidth(r.height())));
    p.setBrush(kWheelWhite);
    p.drawEllipse(Pixels(wheel.outer, scale));
    p.drawEllipse(Pixels(wheel.inner, scale));
    QPolygon bracket;
    for (const auto& corner : wheel.bracket) {
        const rack::PixelPoint at = rack::MetrePointToPixels(corner[0], corner[1], scale);
        bracket << QPoint(at.x, at.y);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kRailGrey);
    p.drawPolygon(bracket);
}

} // namespace

RackCtrl::RackCtrl(int units, QWidget* parent) : CaptionedCtrl(-1, parent), units_(units)
{
    SetDepth(kRackDepth);
    SetMovable(true);
    SetRubberBandSelectable(true);
    SetTransparent(true);
    RegisterCommonProperties();
}

RackCtrl::RackCtrl(const rack::ElementState& state, const rack::RackData& data) : RackCtrl(data.units)
{
    // The delegated constructor has already set the defaults, so whatever the saved state holds
    // replaces them.
    MutableState() = state;
    SetName(data.name);
}

rack::MetreRect RackCtrl::NamesArea() const
{
    return rack::Union(CaptionedCtrl::NamesArea(), rack::RackNamesReach(Rect()));
}

std::unique_ptr<RackCtrl> RackCtrl::Duplicate() const
{
    auto copy = std::make_unique<RackCtrl>(units_);
    copy->CopyFrom(*this);
    copy->CopyCaptionFrom(*this);
    copy->SetName(GetName() + "*");
    return copy;
}

void RackCtrl::SetName(const std::string& name) { CaptionedCtrl::SetName(rack::BoundedText(name)); }

std::string RackCtrl::GetXML() const { return rack::RackXml(State(), {GetName(), units_}); }

// Starts from the present name and units; a child that is refused returns -1 before anything on
// the element changes.
int RackCtrl::LoadClassXML(pugi::xml_node child)
{
    rack::RackData data{GetName(), units_};
    if (!rack::LoadRackChild(child, data))
        return -1;
    SetName(data.name);
    return 0;
}

void RackCtrl::Draw3D(Scene3D&) { DrawElementBox(rack::ElementBox(Rect(), Depth())); }

void RackCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const float scale = rack::PixelsPerMetre();
    const int strip = rack::WheelStripHeight(scale);
    const int w = width();
    const int h = height();
    // Painted back to front: frame, opening, rails, holes, then wheels. Both corner points are
    // inclusive, so with h 100 and strip 10 rows 0 to 90 are filled.
    p.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, h - strip)), kFrameGrey);
    p.fillRect(Pixels(rack::RackOpening(units_), scale), Qt::black);
    for (double x : {rack::kLeftRailX, rack::kRightRailX}) {
        p.fillRect(Pixels(rack::RailStrip(x, rack::kRailTop, units_), scale), kRailGrey);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const rack::MetreRectD& hole : rack::RailHoles(x, rack::kRailTop, units_))
            p.drawEllipse(Pixels(hole, scale));
    }
    DrawWheel(p, QRect(0, h - strip, strip, strip), scale);
    DrawWheel(p, QRect(w - strip, h - strip, strip, strip), scale);
}

} // namespace designer
