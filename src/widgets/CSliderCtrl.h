#pragma once

// Image slider: a background image with a knob image moved along it. The value may be missing
// (no knob drawn) until the first one arrives. Maximum lies at the top (vertical) or the left
// (horizontal). The control is as large as its background image drawn at the picture scale,
// which is 1 unless its owner draws the pictures larger or smaller (the designer's group tile
// does, with the sheet's zoom). GUI thread only; SetData called from another thread is logged
// and handed to the GUI thread.

#include <QImage>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>

class CSliderCtrl : public QWidget {
public:
    explicit CSliderCtrl(QWidget* parent = nullptr);

    void MinMax(int min, int max);
    int SetBackImages(const QImage& normal, const QImage& hot = {});
    int SetKnobImages(const QImage& normal, const QImage& hot = {});
    void SetData(const QVariant& v);
    QVariant GetData() const;
    void SetEditable(bool on) { editable = on; }
    void SetStep(int newStep, bool round);
    void SetJump(bool on) { jump = on; }
    // Draws the pictures at scale times their own size (1 at construction).
    void ScalePictures(double scale);
    double PictureScale() const { return pictureScale; }

    // Knob's top (vertical) or left edge for a value; nothing for a missing value.
    std::optional<int> ValueToPos(std::optional<int> v) const;
    // Where the knob is drawn for the current value; nothing while the value is missing.
    std::optional<QRect> KnobRect() const;
    int PosToValue(int p) const;

    std::optional<int> GetValue() const { return value; }
    int GetMin() const { return min; }
    int GetMax() const { return max; }
    // The pictures as drawn, at the picture scale.
    const QImage& GetBackImage() const { return backNormal; }
    const QImage& GetKnobImage() const { return knobNormal; }
    QSize GetKnobSize() const;
    bool IsEditable() const { return editable; }

    std::function<void()> WhenSlideDone;
    std::function<void()> WhenAction;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool IsVertical() const { return width() < height(); }
    int AlongAxis(QPoint p) const { return IsVertical() ? p.y() : p.x(); }
    int KnobExtent() const { return IsVertical() ? GetKnobSize().height() : GetKnobSize().width(); }
    int Travel() const;
    int Lo() const { return std::min(min, max); }
    int Hi() const { return std::max(min, max); }
    bool IsHot() const { return dragging || hasFocus(); }
    void StepBy(int direction);
    void ApplyData(const QVariant& v);
    void UpdateActionRefresh();
    void scaleBack();
    void scaleKnob();

    std::optional<int> value;
    int min = 0;
    int max = 100;
    int step = 1;
    bool roundToSteps = true;
    bool jump = false;
    int dragOffset = 0;
    // The pictures as given, and as drawn.
    QImage knobNormalSource;
    QImage knobHotSource;
    QImage backNormalSource;
    QImage backHotSource;
    QImage knobNormal;
    QImage knobHot;
    QImage backNormal;
    QImage backHot;
    double pictureScale = 1.0;
    bool editable = true;
    bool dragging = false;
    std::atomic<bool> shown = false; // read by SetData on other threads
};
