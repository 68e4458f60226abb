#pragma once

// Coverage map of a beam-steered loudspeaker column: the summed level of up to two beams over a
// vertical room section as a false-colour image, the arrays drawn on top, two cursors and a
// mouse read-out. Lives on the GUI thread; the map rows are computed on a thread pool while
// the GUI thread waits, so no setter runs during a render.

#include "maths/BeamField.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace widgets {

using maths::BeamField;
using maths::BeamParams;

class CBeamCtrl : public QWidget {
    Q_OBJECT

public:
    using Beam = BeamParams;
    static constexpr int kUpdateDelayMs = 100;

    explicit CBeamCtrl(QWidget* parent = nullptr);
    ~CBeamCtrl() override;

    int SetOrientation(int beam, float degrees);
    int SetOpeningAngle(int beam, float degrees);
    int SetFrequency(int beam, float hz);
    int SetArrayLength(int beam, float metres);
    int SetFactor(int beam, int percent);
    int SetLevel(int beam, int tenthsDb);
    int SetPivot(int beam, float x, float y);
    int SetPosX(int beam, float metres);
    int SetPosY(int beam, float metres);
    int SetElementCount(int beam, int count);
    int SetAngleOffset(int beam, float degrees);

    int SetMapWidth(float metres);
    int SetMapHeight(float metres);
    int SetBeamCount(int n);
    void StartUpdate();
    void UpdateCursors();

    // Computes the map image for a control of width x height pixels.
    void Render(int width, int height);
    const QImage& GetImage() const { return image; }
    bool IsStale() const { return stale; }
    const BeamField& Field() const { return field; }
    QString MouseText() const;
    QString Cursor1Text() const;
    QString Cursor2Text() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    struct Cursor {
        int px = -1;
        int py = -1;
        float x = 0;
        float y = 0;
    };

    Beam* BeamAt(int index);
    int ChangeBeam(int beam, float value, const std::function<void(Beam&)>& change);
    void SetCursor(Cursor& cursor, QLabel* label, const char* name, QPoint at);
    void WriteCursorLabel(const Cursor& cursor, QLabel* label, const char* name);
    double LevelAtMetres(float x, float yFromBottom) const;
    void ClearCursors();
    void DrawArray(QPainter& painter, const Beam& beam);
    void DrawCursor(QPainter& painter, const Cursor& cursor, QColor colour);

    BeamField field;
    QImage image;
    bool stale = true;
    Cursor cursor1;
    Cursor cursor2;
    QLabel* mouseLabel;
    QLabel* cursor1Label;
    QLabel* cursor2Label;
    QTimer updateTimer;
};

} // namespace widgets
