#pragma once

// Bar meter and fader: shows a value between min and max as a filled bar, optionally snapped to a
// table of steps, with scale marks and the value as text. When editable, mouse, wheel and keys
// move the value and fire WhenAction. GUI thread only.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class CMeter : public QWidget {
public:
    struct Style {
        QColor face;
        QColor text;
        QColor colorA;
        QColor colorB;
        int markSize = 0;
    };

    struct Mark {
        Mark(double value, const QString& text, const QColor& color);
        QColor color;
        QString text; // empty: show the value
        double value;
    };

    enum Flag : unsigned {
        kVertical = 0x01,
        kReversed = 0x02,
        kUseSteps = 0x04,
        kEvenSteps = 0x08,
        kShowText = 0x10,
        kClickStepping = 0x40,
        kIncDecToSteps = 0x80, // owned by the GUI object; the meter never reads it
    };

    CMeter(double min, double max, bool vertical, bool reversed, QWidget* parent = nullptr);
    // Vertical, 0 to 100.
    CMeter() : CMeter(0, 100, true, false) {}

    static const Style& StyleDefault();

    CMeter& SetRange(double min, double max);
    CMeter& SetValue(double x);
    CMeter& SetData(const QVariant& v);
    QVariant GetData() const;
    CMeter& SetMode(int mode);
    CMeter& SetStyle(const Style& style);
    CMeter& ShowText(bool on);
    CMeter& EvenSteps(bool on);
    CMeter& UseSteps(bool on);
    CMeter& SetSteps(const std::vector<double>& steps, bool reverse);
    CMeter& SetVertical(bool on);
    CMeter& SetMarks(std::vector<Mark> marks);
    CMeter& SetEditable(bool on);
    CMeter& SetFlag(unsigned flag, bool on);
    // The pixel height of the value text's font; a height below 1 keeps the font.
    CMeter& SetFontHeight(int height);
    const QFont& GetFont() const { return meterFont; }

    virtual void Recalc();
    virtual int ValueToPos(double x) const;
    virtual double PosToValue(QPoint p) const;

    std::function<void()> WhenAction;

    bool IsEditable() const { return editable; }
    bool HasFlag(unsigned flag) const { return (flags & flag) != 0; }
    double GetValue() const { return value; }
    double GetMin() const { return min; }
    double GetMax() const { return max; }
    double GetFraction() const { return fraction; }
    int GetStepIndex() const { return stepIndex; }
    int GetPressCount() const { return pressCount; }
    int GetMode() const { return mode; }
    // The value as the meter shows it; empty while no text is shown.
    const QString& GetText() const { return text; }
    QPoint GetBarOrigin() const { return {barX, barY}; }
    QSize GetFilled() const { return {filledWidth, filledHeight}; }
    const std::vector<double>& GetSteps() const { return steps; }
    const std::vector<Mark>& GetMarks() const { return marks; }
    const Style& GetStyle() const { return *style; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // One auto-repeat step of a held left button towards the point p.
    void LeftRepeat(QPoint p);
    bool MoveTowards(double target, bool byMouse);
    void SetFromPoint(QPoint p);

private:
    bool IsEvenStepMode() const;
    int StepCount() const { return static_cast<int>(steps.size()); }
    double ValueOfIndex(int index) const;
    double ShareOf(double x) const;
    void LayoutMeter();
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers, int repeat);
    void PaintBar(class QPainter& painter) const;
    void PaintMarks(class QPainter& painter) const;
    void PaintText(class QPainter& painter) const;
    void recalcText();

    const Style* style = nullptr;
    std::vector<Mark> marks;
    int barX = 0;
    int barY = 0;
    int markBaseH = 0;
    int markBaseV = 0;
    double fraction = 0;
    int filledWidth = 0;
    int emptyWidth = 0;
    int filledHeight = 0;
    int emptyHeight = 0;
    int pressCount = 0;
    double step = 0;
    int indexStep = 0;
    double travel = 0;
    int stepIndex = -1;
    QString text;
    QSize textSize;
    double min = 0;
    double max = 1;
    double value = 0;
    unsigned flags = 0;
    int mode = 0;
    QFont meterFont;
    QFontMetrics fontMetrics;
    std::vector<double> steps;
    bool editable = true;
    QTimer repeatTimer;
    QPoint lastMouse;
};
