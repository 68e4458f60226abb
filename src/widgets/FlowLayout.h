#pragma once

// A layout that sets its items side by side in their order, at their size hints, and starts a
// new row where the next item would pass its width: a row of options or buttons wider than its
// window (a long translation at a large screen scale) takes more rows instead of cutting their
// texts. Its height follows its width (height for width). GUI thread only.

#include <QLayout>

#include <memory>
#include <vector>

namespace widgets {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // As wide as its widest item, as high as one row.
    QSize minimumSize() const override;
    // All items in one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rows within rect (or only measures them); the height they take.
    int place(const QRect& rect, bool apply) const;
    int gap(Qt::Orientation orientation) const;

    std::vector<std::unique_ptr<QLayoutItem>> items_;
};

} // namespace widgets
