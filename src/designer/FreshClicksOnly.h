#pragma once

// While it lives, the menus take only the presses and releases that begin after it was made: a
// mouse button held then (a drag under way, the right press that opens the menu) is let go over a
// menu without choosing from it. Made just before a menu runs. GUI thread only.

#include <QObject>

namespace designer {

class FreshClicksOnly : public QObject {
public:
    FreshClicksOnly();
    ~FreshClicksOnly() override;
    FreshClicksOnly(const FreshClicksOnly&) = delete;
    FreshClicksOnly& operator=(const FreshClicksOnly&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::MouseButtons held_;
};

} // namespace designer
