#pragma once

// Scrolling strip chart of one or more integer values: each curve keeps a ring of its latest
// values, newest at the right edge, drawn as bars, a polyline or dots over a shaded background.
// Values are drawn as they arrive (time mode 0) or sampled by a periodic timer (time mode 1).
// GUI thread only.

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <vector>

class QPainter;

class CTimeDiagram2 : public QWidget {
public:
    struct Entry {
        int value = 0;
        int y = 0;
    };

    struct Curve {
        std::deque<Entry> history; // newest first
        QColor color = QColor(255, 0, 0);
        int lineWidth = 1;
        int min = 0;
        int max = 1000;
        int capacity = 1000;
        int plotWidth = 0;
        int plotHeight = 0;
        int mode = 0;

        void Add(int value);
        int Scale(int value) const;
    };

    explicit CTimeDiagram2(QWidget* parent = nullptr);

    int SetCurveCount(int n);
    int SetCurve(int i, const QColor& color, int width, int min, int max);
    int GetCurveRange(int i, int& min, int& max) const;
    int AddValue(int i, int value);
    int SetMode(int mode);
    int SetTimeMode(int mode);
    int SetTimerMs(int ms);

    // One timer step: every curve takes its pending value, which then falls back to the min.
    void Tick();

    int GetCurveCount() const { return static_cast<int>(curves.size()); }
    const Curve& GetCurve(int i) const { return curves.at(static_cast<size_t>(i)); }
    int GetTimeMode() const { return timeMode; }
    int GetTimerMs() const { return -timerMs; }
    bool IsTimerRunning() const { return timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Height of the plot for a control of height h.
    virtual int PlotHeightFor(int h) const;
    // Draws the whole picture (background and curves) into image.
    virtual void DrawPicture(QImage& image) const;

    static void DrawBackground(QPainter& painter, int w, int h);
    void DrawCurves(QPainter& painter) const;

private:
    bool IsValidCurve(int i) const { return i >= 0 && i < GetCurveCount(); }
    void RestartTimer();
    void LayoutPlot();
    void Invalidate();

    std::vector<Curve> curves;
    std::vector<int> pending;
    bool curvesCreated = false;
    int plotWidth = 0;
    int plotHeight = 0;
    int mode = 0;
    QImage picture;
    int timeMode = 0;
    int timerMs;
    bool dirty = true;
    QTimer timer;
};
