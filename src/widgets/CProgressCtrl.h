#pragma once

// Progress bar of the updater's device rows: the style's progress look, or a plain bar with a
// centred text (its own text, or the percentage). A total of 0 or less shows a running block.
// Threading: GUI thread only, except SetText, which any thread may call; the text is guarded
// by its own lock and the repaint is handed to the GUI thread.

#include <QColor>
#include <QString>
#include <QWidget>

#include <mutex>

class CProgressCtrl : public QWidget {
public:
    struct Style {
        bool classic = false; // plain bar instead of the platform's look
        bool bound = true;    // the running block does not run past the start
    };

    explicit CProgressCtrl(QWidget* parent = nullptr);

    static const Style& StyleDefault();

    void Set(int actual, int total);
    void SetText(const QString& text);
    void SetPercent(bool on);
    void SetBarColor(const QColor& color);
    void SetTextColor(const QColor& color);
    void SetStyle(const Style& style);

    int GetPosition() const { return position; }
    int GetActual() const { return actual; }
    int GetTotal() const { return total; }
    // The text the bar shows: its own text, else the percentage when that is on, else nothing.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual qint64 MillisecondsSinceStart() const;

private:
    int Length() const { return std::max({width(), height(), 1}); }
    int BlockCycleBase() const;
    QRect FilledRect() const;
    void PaintStyled(class QPainter& painter, const QRect& filled);
    void PaintPlain(class QPainter& painter, const QRect& filled);
    void PaintTextPlate(class QPainter& painter, const QString& shown, const QRect& filled);

    int total = 0;
    int actual = 0;
    int position = 0;
    bool percent = false;
    const Style* style;
    QColor barColor;
    QColor textColor;
    mutable std::mutex textLock;
    QString text;
};
