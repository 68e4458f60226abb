#pragma once

// How many of the pictures coming onto the sheet are in, shown in the designer's status bar while
// any still comes ("Loading pictures: 3 of 24"): pictures dropped, chosen as a bitmap's file or
// read with a layout, each counted from the start of its take (PictureTake) until it is in,
// refused or given up (its bitmap removed, its sheet cleared). Hidden otherwise. GUI thread only.

#include <QProgressBar>

#include <functional>

namespace designer {

class PicturesProgress : public QProgressBar {
public:
    explicit PicturesProgress(QWidget* parent = nullptr);

    // Counts take (a QObject that goes once its picture is in or given up) among those coming.
    void Count(QObject& take);
    // Runs after every picture counted is in, once the turn that took the last one in is over.
    std::function<void()> WhenAllIn;

private:
    void taken();
    void refresh();

    int coming_ = 0;
    int in_ = 0;
    bool refreshing_ = false;
};

} // namespace designer
