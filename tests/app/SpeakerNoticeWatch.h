#pragma once

// Every "Speaker Changed" notice of the main window that runs while the watch lives: the device
// types it lists. It closes each, as a user who goes on does, so that a test that meets one
// reports it instead of hanging.

#include "app/DeviceSpeakerChangedC.h"
#include "app/MaintenanceDialogs.h"
#include "app/Sonvard3.h"

#include <QApplication>
#include <QTableWidget>
#include <QTimer>

#include <string>
#include <vector>

class SpeakerNoticeWatch {
public:
    explicit SpeakerNoticeWatch(app::Sonvard3& window)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, &window] {
            app::DeviceSpeakerChangedC& notice = window.Maintenance()->SpeakerChangedNotice();
            if (QApplication::activeModalWidget() != &notice)
                return;
            std::vector<std::string> types;
            for (int row = 0; row < notice.DeviceGrid()->rowCount(); ++row)
                types.push_back(notice.DeviceGrid()->item(row, 1)->text().toStdString());
            shown_.push_back(types);
            notice.SpeakerChangedClose();
        });
        timer_.start(20);
    }

    using Notices = std::vector<std::vector<std::string>>;
    // The device types of each notice shown, in turn.
    const Notices& Shown() const { return shown_; }

private:
    QTimer timer_;
    Notices shown_;
};
