#pragma once

// "DeviceList": the devices that answered discovery, one row each with its state ("in use" when
// a connected device has its address), type, MAC, address, port, a mark and a progress bar, and
// the buttons of the firmware update and address change; and its address dialog "Changing
// Device IP". The handlers behind the buttons belong to the owner (the actions); the window keeps
// the rows and shows the updates' progress. GUI thread only.

#include "comm/PingListEntry.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CProgressCtrl;
class QLineEdit;
class QTableWidget;

namespace app {

class DeviceListC : public QDialog {
public:
    struct Actions {
        std::function<void()> tryConnect;
        std::function<void()> update;
        std::function<void()> refresh;
        std::function<void()> autoIp;
        std::function<void()> changeIp;
    };
    // A row as its handlers read it.
    struct Row {
        int index = 0;
        bool marked = false;
        std::string mac;
        std::string ip; // from the row's address label; empty when it has none
        int port = 0;
    };
    enum Column : int { ColIndex, ColState, ColType, ColMac, ColIp, ColPort, ColSelect, ColProgress, ColCount };

    explicit DeviceListC(QWidget* parent);

    void SetActions(Actions actions) { actions_ = std::move(actions); }
    // Rebuilds the rows from discovery entries; inUse tells whether a connected device has an
    // address.
    void Fill(const std::vector<comm::PingListEntry>& entries, const std::function<bool(const std::string&)>& inUse);
    void SelectAllCB(bool value);
    std::vector<Row> Rows() const;
    // The grid's current row; -1 for none.
    int CurrentRow() const;
    // Every bar at 0 of 100.
    void ResetProgress();
    // An update's report for a row: a step (state > 0), all pages done (0: the bar keeps its
    // position and takes the total, the row shows "OK"), the end (negative: a run that ended
    // without all pages done shows "ERROR"). True when the row has a bar.
    bool GuiFwProgress(int state, int total, int row);
    CProgressCtrl* ProgressOf(int row) const;
    QTableWidget* Grid() const { return grid_; }

private:
    void fitGrid();

    QTableWidget* grid_;
    Actions actions_;
};

// "Changing Device IP": one address field, OK and CANCEL.
class IpChangeC : public QDialog {
public:
    explicit IpChangeC(QWidget* parent);
    // Shows the dialog with text in the field; the entered text when the user chose OK.
    bool Ask(std::string& text);
    QLineEdit* Address() const { return address_; }

    // Stands in for the dialog's run (tests): gets the preset text, returns the answer.
    void SetRunner(std::function<bool(std::string&)> runner) { runner_ = std::move(runner); }

private:
    QLineEdit* address_;
    std::function<bool(std::string&)> runner_;
};

} // namespace app
