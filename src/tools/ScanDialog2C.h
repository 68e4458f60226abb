#pragma once

// The "Scan Network" dialog of the full program: scans an address range, or the devices that
// discovery already sees, for devices of the system; "Add All" and "Add Selected" hand the found
// devices with their open probe connections to device creation.
// Threading: GUI thread. The scan runs on the job queue and its own threads; what it shows is
// posted to the GUI thread.

#include "tools/ScanDialogBase.h"
#include "tools/ScanDialogServices.h"

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tools {

class ScanDialog2C : public ScanDialogBase {
    Q_OBJECT

public:
    explicit ScanDialog2C(ScanDialogServices services, QWidget* parent = nullptr);
    ~ScanDialog2C() override;

    // The main window's scan command: prepares the dialog and runs it modally.
    void Execute();
    // Scans the addresses as the dialog opens, and runs it modally.
    void Do(const std::vector<std::string>& addresses);
    // What Execute and Do do before the dialog runs (public for callers that show it themselves).
    void Prepare(bool withIdColumn);

    void StartRangeScan();
    void QuickSCanCB();
    void CopyStartToEnd();
    void AddAll();
    void AddSelected();
    void OpenNetworkView();
    void CloseAndExit();

    // The range the user last chose: typed (or copied) into the fields, or scanned; kept with the
    // main window's settings. A range the dialog proposed and the user left as it was is none.
    std::string FromIp() const { return fromIp_; }
    std::string ToIp() const { return toIp_; }
    // Whether the user chose a range since the dialog was last prepared.
    bool RangeChosen() const { return rangeChosen_; }
    void SetRange(const std::string& from, const std::string& to);

    netscan::ScanRun& Run() { return *run_; }
    QTableWidget* ScanList() const { return scanList_; }

private:
    void BuildLayout();
    void ShowRange(const std::string& from, const std::string& to);
    void StartScan(std::vector<std::string> addresses);
    void RefreshUdpDevices();
    void FillConnectors();
    void StoreFields();
    // Marks the range fields whose text is no address and says why beside them.
    void CheckAddressFields(bool finished);
    void WarnInvalidAddresses();
    void SetNetworkViewWarning(bool warning);
    void OnFound(const device::DeviceInfo& info, int foundCount) override;
    void OnCompleted(int foundCount) override;

    ScanDialogServices services_;
    std::unique_ptr<netscan::ScanRun> run_;
    std::string fromIp_ = "192.168.10.10";
    std::string toIp_ = "192.168.10.20";
    bool rangeChosen_ = false;
    std::vector<comm::PingListEntry> udpDevices_;
    QLineEdit* fromEdit_ = nullptr;
    QLineEdit* toEdit_ = nullptr;
    QLabel* addressNote_ = nullptr;
    QPushButton* addAll_ = nullptr;
    QPushButton* addSelected_ = nullptr;
    QPushButton* networkView_ = nullptr;
    QTableWidget* connectors_ = nullptr;
    QTableWidget* scanList_ = nullptr;
    QLabel* udpCount_ = nullptr;
    QLabel* scannedCount_ = nullptr;
};

} // namespace tools
