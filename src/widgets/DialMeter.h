#pragma once

// Round dial with a needle: a scale from min to max between two angles (degrees,
// counterclockwise from three o'clock), marks every step, a peak zone from the peak threshold
// up, and a caption. A new value moves the needle in a number of animation steps driven by a
// timer, so setting a value never waits for the movement. Display only. GUI thread only.

#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

class DialMeter : public QWidget {
public:
    // The time between two animation steps of the needle.
    static constexpr int kAnimationMs = 15;

    explicit DialMeter(QWidget* parent = nullptr);

    void SetMin(double min);
    void SetMax(double max);
    double GetMin() const { return min; }
    double GetMax() const { return max; }
    // The value, clamped into the range; the needle follows in the set number of steps.
    void SetData(const QVariant& value);
    QVariant GetData() const { return value; }
    // The angle the needle shows now (moves toward the value while animating).
    double GetNeedleValue() const { return needle; }

    void SetStep(double scaleStep);
    void SetPeak(double threshold);
    void SetAngleBegin(double begin);
    void SetAngleEnd(double end);
    void SetColorType(int type);
    void SetCaption(const QString& text);
    // Steps in which the needle reaches a new value; 1 or less moves it at once.
    void SetMoveSteps(int steps);
    void SetEditable(bool on) { editable = on; }

    bool IsEditable() const { return editable; }
    double GetStep() const { return step; }
    double GetPeak() const { return peak; }
    double GetAngleBegin() const { return angleBegin; }
    double GetAngleEnd() const { return angleEnd; }
    int GetColorType() const { return colorType; }
    const QString& GetCaption() const { return caption; }
    // Where the caption is drawn: the lowest three tenths of the dial, centred.
    QRectF CaptionArea() const;
    int GetMoveSteps() const { return moveSteps; }
    bool IsMoving() const { return animation.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double clamp(double v) const;
    double angleOf(double v) const;
    // Clamps the value into a changed range and puts the needle on it.
    void keepInRange();
    // One animation step of the needle toward the value.
    void advance();
    // Puts the needle on the value at once and ends a movement.
    void settleNeedle();
    // Stores a changed property of the dial and repaints.
    template <typename T>
    void showChanged(T& property, const T& changed)
    {
        property = changed;
        update();
    }

    double min = 0;
    double max = 100;
    double value = 0;
    double needle = 0;
    double needleStep = 0;
    int stepsLeft = 0;
    double step = 20;
    double peak = 80;
    double angleBegin = 120;
    double angleEnd = 40;
    int colorType = 0;
    QString caption;
    int moveSteps = 30;
    bool editable = true;
    QTimer animation;
};
