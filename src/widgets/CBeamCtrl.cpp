/*
 * Shows the sound field of the beams as an image and reads levels out of it at the mouse and at
 * two cursors. The setters check a device value and write it into field, some also recomputing the
 * beam's weights or the cursor texts. They do not redraw the map: StartUpdate must follow, which
 * marks the image stale and starts a short timer. The paint that comes next renders the image
 * again, while paints in between reuse it and only draw arrays and cursors on top.
 */
#include "widgets/CBeamCtrl.h"
#include "widgets/DiagramConstants.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <numbers>

namespace widgets {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float DegToRad(float deg) { return deg * 2 * kPi / 360; }

QLabel* MakeLabel(QWidget* parent, int x)
{
    auto* label = new QLabel(parent);
    label->setGeometry(x, 0, kBeamLabelWidth, kBeamLabelHeight);
    label->setStyleSheet(QStringLiteral("color: white"));
    QFont font = label->font();
    font.setPixelSize(kBeamLabelFontPixels); // the read-out fits the fixed label width
    label->setFont(font);
    return label;
}

// Turns p about pivot by angle in radians and cuts the result to whole pixels. As y grows
// downwards on screen, a positive angle turns clockwise.
QPoint Rotated(QPoint p, QPoint pivot, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return QPoint(static_cast<int>(c * (p.x() - pivot.x()) + pivot.x() - s * (p.y() - pivot.y())),
                  static_cast<int>(s * (p.x() - pivot.x()) + pivot.y() + c * (p.y() - pivot.y())));
}

} // namespace

CBeamCtrl::CBeamCtrl(QWidget* parent) : QWidget(parent)
{
    // Must come first: the loops below and beams[0] need the beams to exist.
    SetBeamCount(2);
    for (Beam& beam : field.beams) {
        beam.aim = DegToRad(kBeamDefaultAimDeg);
        beam.opening = kBeamDefaultOpeningDeg / 180 * kPi;
        beam.enabled = true;
        beam.count = kBeamDefaultElements;
    }
    field.r0 = field.beams[0].length / 2;
    field.beams[0].spacing = field.beams[0].length / kBeamDefaultElements;
    // The weights are computed once opening and count hold their defaults.
    for (Beam& beam : field.beams)
        field.CalcWeights(beam);
    mouseLabel = MakeLabel(this, kBeamLabelX[0]);
    cursor1Label = MakeLabel(this, kBeamLabelX[1]);
    cursor2Label = MakeLabel(this, kBeamLabelX[2]);
    // The labels must exist by now, since both map setters clear the cursor labels.
    SetMapWidth(field.mapWidth);
    SetMapHeight(field.mapHeight);
    // Without tracking, Qt reports mouse moves only while a button is held, and the read-out would
    // stand still.
    setMouseTracking(true);
    updateTimer.setSingleShot(true);
    connect(&updateTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

CBeamCtrl::~CBeamCtrl() = default;

CBeamCtrl::Beam* CBeamCtrl::BeamAt(int index)
{
    return index >= 0 && index < static_cast<int>(field.beams.size()) ? &field.beams[index] : nullptr;
}

// Values come from the device: a non-finite one is refused with -2, like an out-of-range one.
int CBeamCtrl::ChangeBeam(int beam, float value, const std::function<void(Beam&)>& change)
{
    Beam* b = BeamAt(beam);
    if (!b)
        return -1;
    if (!std::isfinite(value))
        return -2;
    // Runs only for an existing beam and a finite value, so a refused call leaves the beam
    // untouched.
    change(*b);
    return 0;
}

int CBeamCtrl::SetOrientation(int beam, float degrees)
{
    return ChangeBeam(beam, degrees, [&](Beam& b) {
        b.aim = DegToRad(degrees);
    });
}

// The weights are renewed within the change, so the cursor texts written afterwards already use
// them.
int CBeamCtrl::SetOpeningAngle(int beam, float degrees)
{
    const int result = ChangeBeam(beam, degrees, [&](Beam& b) {
        b.opening = degrees / 180 * kPi;
        field.CalcWeights(b);
    });
    if (result == 0)
        UpdateCursors();
    return result;
}

int CBeamCtrl::SetFrequency(int beam, float hz)
{
    const int result = ChangeBeam(beam, hz, [&](Beam& b) {
        b.frequency = hz;
        field.CalcWeights(b);
    });
    if (result == 0)
        UpdateCursors();
    return result;
}

int CBeamCtrl::SetArrayLength(int beam, float metres)
{
    return ChangeBeam(beam, metres, [&](Beam& b) {
        b.length = metres;
    });
}

int CBeamCtrl::SetFactor(int beam, int percent)
{
    Beam* b = BeamAt(beam);
    if (!b)
        return -1;
    if (percent < -100 || percent > 100)
        return -2;
    // Percent becomes a share from -1 to 1, so 50 gives 0.5.
    b->centre = percent * 0.01f;
    return 0;
}

int CBeamCtrl::SetLevel(int beam, int tenthsDb)
{
    Beam* b = BeamAt(beam);
    if (!b)
        return -1;
    b->level = tenthsDb;
    // Tenths of a decibel become a power ratio: -60 is -6 dB, and 10 to the power -0.6 is about
    // 0.25.
    b->gain = static_cast<float>(std::pow(10.0, tenthsDb * 0.1 * 0.1));
    UpdateCursors();
    return 0;
}

int CBeamCtrl::SetPivot(int beam, float x, float y)
{
    // A negative index is accepted and changes nothing; only an index past the last beam gives -1.
    if (beam < 0)
        return 0;
    Beam* b = BeamAt(beam);
    if (!b)
        return -1;
    if (!std::isfinite(x) || !std::isfinite(y))
        return -2;
    b->pivotxm = x;
    b->pivotym = y;
    return 0;
}

int CBeamCtrl::SetPosX(int beam, float metres)
{
    const int result = ChangeBeam(beam, metres, [&](Beam& b) {
        b.posx = metres;
    });
    if (result == 0)
        UpdateCursors();
    return result;
}

int CBeamCtrl::SetPosY(int beam, float metres)
{
    const int result = ChangeBeam(beam, metres, [&](Beam& b) {
        b.posy = metres;
    });
    if (result == 0)
        UpdateCursors();
    return result;
}

int CBeamCtrl::SetElementCount(int beam, int count)
{
    Beam* b = BeamAt(beam);
    if (!b)
        return -1;
    // The count sizes the weights and the per-pixel work; a device value past the cap is refused.
    if (count < 0 || count > BeamField::kMaxElements)
        return -2;
    b->count = count;
    // Too few elements switch the beam off and drop its weights, yet the count is kept and the
    // call succeeds. A later call with enough elements switches it on again.
    if (count < kBeamMinEnabledElements) {
        b->enabled = false;
        b->weights.clear();
    } else {
        b->enabled = true;
        field.CalcWeights(*b);
    }
    return 0;
}

int CBeamCtrl::SetAngleOffset(int beam, float degrees)
{
    return ChangeBeam(beam, degrees, [&](Beam& b) {
        b.tilt = DegToRad(degrees);
    });
}

// A default Cursor has px -1, which marks it as not set, so UpdateCursors passes it over until the
// next click.
void CBeamCtrl::ClearCursors()
{
    cursor1 = Cursor();
    cursor2 = Cursor();
    cursor1Label->clear();
    cursor2Label->clear();
}

// The cursors' metres belong to the old map size, so they are dropped. This happens even when a
// non-finite width is ignored, and the result is 0 either way.
int CBeamCtrl::SetMapWidth(float metres)
{
    if (std::isfinite(metres))
        field.mapWidth = metres;
    ClearCursors();
    return 0;
}

int CBeamCtrl::SetMapHeight(float metres)
{
    if (std::isfinite(metres))
        field.mapHeight = metres;
    ClearCursors();
    return 0;
}

int CBeamCtrl::SetBeamCount(int n)
{
    // The count can be set while there are no beams yet; once beams exist, each call is refused.
    // Pointers from BeamAt thus stay valid.
    if (!field.beams.empty() || n < 0 || n > 2)
        return -1;
    field.beams.resize(n);
    return 0;
}

void CBeamCtrl::StartUpdate()
{
    stale = true;
    // Starting a running timer begins its delay again, so a burst of calls ends in one repaint,
    // kUpdateDelayMs after the last. A paint that comes sooner for another reason already renders
    // the new state.
    updateTimer.start(kUpdateDelayMs);
}

// The read-outs count y from the floor and the field from the top: on a map 10 high, 2 from the
// bottom is asked for as 8.
double CBeamCtrl::LevelAtMetres(float x, float yFromBottom) const
{
    return field.LevelAt(x, static_cast<double>(field.mapHeight) - yFromBottom);
}

void CBeamCtrl::WriteCursorLabel(const Cursor& c, QLabel* label, const char* name)
{
    label->setText(QStringLiteral("%1 x: %2 y: %3 dB: %4")
                       .arg(QLatin1String(name))
                       .arg(c.x, 0, 'f', 2)
                       .arg(c.y, 0, 'f', 2)
                       .arg(LevelAtMetres(c.x, c.y), 0, 'f', 2));
}

void CBeamCtrl::UpdateCursors()
{
    if (cursor1.px >= 0)
        WriteCursorLabel(cursor1, cursor1Label, "Cursor1");
    if (cursor2.px >= 0)
        WriteCursorLabel(cursor2, cursor2Label, "Cursor2");
}

// Keeps the pixel for drawing and the metres for the text. With a map height of 10 and mppy 0.02,
// pixel row 100 lies at 8. The image is not marked stale, so the repaint only moves the cross.
void CBeamCtrl::SetCursor(Cursor& c, QLabel* label, const char* name, QPoint at)
{
    c.px = at.x();
    c.py = at.y();
    c.x = at.x() * field.mppx;
    c.y = field.mapHeight - at.y() * field.mppy;
    WriteCursorLabel(c, label, name);
    update();
}

QString CBeamCtrl::MouseText() const { return mouseLabel->text(); }
QString CBeamCtrl::Cursor1Text() const { return cursor1Label->text(); }
QString CBeamCtrl::Cursor2Text() const { return cursor2Label->text(); }

void CBeamCtrl::Render(int width, int height)
{
    // Fits the beams to the pixel size before a row is computed.
    field.LayoutBeams(width, height);
    QImage buffer(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    if (buffer.isNull()) {
        image = buffer;
        return;
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    // One job per worker at most, no more than there are rows, and at least one for this thread.
    const int jobs = std::max(1, std::min(pool->maxThreadCount(), height));
    std::atomic<int> nextRow{0};
    std::latch done(jobs);
    auto work = [&] {
        // The atomic counter hands out each row once, so no two threads write the same scan line
        // and fast ones take more rows.
        for (int y = nextRow++; y < height; y = nextRow++)
            field.RenderRow(y, width, reinterpret_cast<std::uint32_t*>(buffer.scanLine(y)));
        done.count_down();
    };
    for (int j = 1; j < jobs; ++j) {
        // tryStart does not queue a job. When it fails, the job's share of the latch is counted
        // down here, or the wait below would never end.
        if (!pool->tryStart(work))
            done.count_down(); // no free worker: the rows are shared among the others
    }
    work(); // the GUI thread computes rows too while it waits
    // The jobs hold references to locals of this call, so it must not return before the last one
    // has finished.
    done.wait();
    image = buffer;
}

void CBeamCtrl::DrawArray(QPainter& painter, const Beam& b)
{
    const QPoint pivot(b.pivotx, b.pivoty);
    QPolygon quad;
    // The rectangle reaches from its base point to the left by widthpx and up by lengthpx; each
    // corner is turned by the tilt.
    for (QPoint p : {QPoint(b.basex, b.basey), QPoint(b.basex - b.widthpx, b.basey),
                     QPoint(b.basex - b.widthpx, b.basey - b.lengthpx), QPoint(b.basex, b.basey - b.lengthpx)})
        quad << Rotated(p, pivot, b.tilt);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawPolygon(quad);
}

void CBeamCtrl::DrawCursor(QPainter& painter, const Cursor& c, QColor colour)
{
    if (c.px <= 0)
        return;
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(c.px - kBeamCursorArm, c.py, c.px + kBeamCursorArm, c.py);
    painter.drawLine(c.px, c.py - kBeamCursorArm, c.px, c.py + kBeamCursorArm);
    painter.setPen(QPen(colour, 1));
    painter.drawLine(c.px - kBeamCursorArm, c.py, c.px + kBeamCursorArm, c.py);
}

void CBeamCtrl::paintEvent(QPaintEvent*)
{
    // The map is rendered before the painter opens, and only when stale, so cursor and mouse
    // repaints stay cheap.
    if (stale) {
        stale = false;
        Render(width(), height());
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, image);
    for (const Beam& b : field.beams) {
        if (b.enabled)
            DrawArray(painter, b);
    }
    // The band lies behind the labels, which as child widgets are painted after this one.
    painter.fillRect(QRect(0, 0, kBeamLabelBandWidth, kBeamLabelHeight), Qt::blue);
    DrawCursor(painter, cursor1, Qt::white);
    DrawCursor(painter, cursor2, Qt::green);
}

// Qt sends a paint after a resize, and that paint renders at the new size.
void CBeamCtrl::resizeEvent(QResizeEvent*) { stale = true; }

void CBeamCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        SetCursor(cursor1, cursor1Label, "Cursor1", e->position().toPoint());
    else if (e->button() == Qt::RightButton)
        SetCursor(cursor2, cursor2Label, "Cursor2", e->position().toPoint());
}

void CBeamCtrl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const float x = p.x() * field.mppx;
    // The same conversion as in SetCursor, so mouse and cursor texts agree at the same pixel.
    const float y = field.mapHeight - p.y() * field.mppy;
    mouseLabel->setText(QStringLiteral("Mouse x: %1 y: %2 dB: %3")
                            .arg(x, 0, 'f', 2)
                            .arg(y, 0, 'f', 2)
                            .arg(LevelAtMetres(x, y), 0, 'f', 2));
    update();
}

} // namespace widgets
