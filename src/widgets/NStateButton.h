#pragma once

// Push button that steps through a list of states, each a value with a text and an optional
// image. A click steps to the next state and fires WhenAction; arrow keys and the wheel step
// without firing it. GUI thread only.

#include "widgets/StyleLook.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

#include <deque>
#include <functional>
#include <vector>

class NStateButton : public QPushButton {
public:
    struct State {
        QString text;
        QImage image;
        QImage image2;
    };

    explicit NStateButton(QWidget* parent = nullptr);

    void Add(const QVariant& value, const QString& text);
    State& AddVal(const QVariant& value, const QString& text, const QImage& image);
    void ClearVals();
    void SetIndex(int i);
    void SetData(const QVariant& value);
    QVariant GetData() const;
    // Re-applies the current state's look.
    void Updated();
    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }
    // Paints with looks (kept by pointer; they must outlive the button), null: the platform's.
    void SetStyle(const StyleLooks* newLooks);
    // The state texts take the largest font at which every one of them fits the button, at
    // every size it is given (a button drawn at a sheet's scale).
    void SetFitToBox(bool on);
    QFont LabelFont() const { return label.font(); }

    int GetIndex() const { return index; }
    int GetCount() const { return static_cast<int>(states.size()); }
    QString GetLabelText() const { return label.text(); }

    std::function<void()> WhenAction;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Step(int direction);
    void OnClicked();
    void fitLabel();

    int index = -1;
    std::vector<QVariant> values;
    std::deque<State> states; // records handed out by AddVal keep their address
    QLabel label;
    bool editable = true;
    bool fitToBox = false;
    const StyleLooks* looks = nullptr;
};

// The button of the n-state and 2-to-2 mux objects of device pages.
class MyNStateButton : public NStateButton {
public:
    using NStateButton::NStateButton;
};

class My2NStateButton : public NStateButton {
public:
    using NStateButton::NStateButton;
};
