/*
 * Declares the slider's state and the small helpers that hide its orientation and the order of its
 * range. Callers set the range, step and marks, then read the value or listen to the two
 * callbacks; the event handlers go through the same helpers, so mouse, keys and painting agree.
 */
#pragma once

// Integer bar slider without a knob: fills from the lowest value to the current one and shows
// coloured triangular marks. Maximum lies at the top (vertical) or the left (horizontal).
// GUI thread only.

#include <QColor>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class CSlider : public QWidget {
public:
    explicit CSlider(QWidget* parent = nullptr);

    void MinMax(int min, int max);
    int AddMark(int value, const QColor& color);
    void ClearMarks() { marks.clear(); }
    const std::vector<std::pair<int, QColor>>& GetMarks() const { return marks; }
    int GetStep() const { return step; }
    void SetData(const QVariant& v);
    QVariant GetData() const;
    void SetEditable(bool on) { editable = on; }
    void SetStep(int newStep, bool round);
    void SetFillColor(const QColor& color);

    int ValueToPos(int v) const;
    int PosToValue(int p) const;

    int GetValue() const { return value; }
    int GetMin() const { return min; }
    int GetMax() const { return max; }
    bool IsEditable() const { return editable; }

    // Raised when a drag ends, and after a key changed the value. May be left empty.
    std::function<void()> WhenSlideDone;
    // Raised for each change of value during a drag or by a key. May be left empty.
    std::function<void()> WhenAction;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A square slider counts as horizontal.
    bool IsVertical() const { return width() < height(); }
    int Length() const { return std::max(width(), height()); }
    int AlongAxis(QPoint p) const { return IsVertical() ? p.y() : p.x(); }
    // min may be greater than max, so clamping and stepping must use Lo and Hi, not the raw
    // fields.
    int Lo() const { return std::min(min, max); }
    int Hi() const { return std::max(min, max); }
    void UpdateActionRefresh();

    int value = 0;
    int max = 100;
    int min = 0;
    std::vector<std::pair<int, QColor>> marks;
    QColor fillColor = QColor(0, 128, 0);
    QPoint lastMouse;
    int step = 1;
    bool roundToSteps = true;
    bool editable = true;
    // True from a left press until its release; mouse moves are ignored otherwise.
    bool capturing = false;
};
