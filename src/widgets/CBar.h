#pragma once

// LED-style bar graph: one value shown as a column of segments, each lit when the value lies in
// its interval. Display only. GUI thread only.

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <vector>

struct BarSegment {
    float lower = 0;
    float upper = 0;
    QColor color;  // lit
    QColor color2; // unlit
    QString text;
};

class CBar : public QWidget {
public:
    explicit CBar(QWidget* parent = nullptr);

    int SetSegments(const std::vector<BarSegment>& segments);
    int SetBackground(bool on, const QColor& color);
    int SetSpace(int barWidth, int segmentHeight, int gap);
    int SetFontName(const QString& name);
    int SetFontSize(unsigned size);
    int SetFrameSize(unsigned size);
    int SetLabelMode(int mode);
    void SetTextColor(const QColor& color) { textColor = color; }
    const QColor& GetTextColor() const { return textColor; }
    int GetLabelMode() const { return labelMode; }
    bool IsBackgroundOn() const { return backgroundOn; }
    int GetGap() const { return gap; }
    void SetData(const QVariant& v);
    QVariant GetData() const;

    const std::vector<BarSegment>& GetSegments() const { return segments; }
    int GetLabelLength() const { return labelLength; }
    int GetFontSize() const { return fontSize; }
    int GetFrameSize() const { return frameSize; }
    float GetValue() const { return value; }
    // Rectangles the last paint gave each segment's frame (empty before the first paint).
    const std::vector<QRect>& GetSegmentRects() const { return segmentRects; }
    int GetSegmentHeight() const { return segmentHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RebuildFont();
    QColor SegmentColor(const BarSegment& segment) const;

    float value = 0;
    QColor frameColor = Qt::black;
    QColor backgroundColor = Qt::black;
    bool backgroundOn = false;
    int barWidth = 15;
    int segmentHeight = 7;
    int gap = 0;
    std::vector<BarSegment> segments;
    int labelLength = 0;
    QString fontName = QStringLiteral("Arial");
    QFont font;
    int fontSize;
    QColor textColor = Qt::white;
    int labelMode = 1;
    int frameSize = 1;
    std::vector<QRect> segmentRects;
};
