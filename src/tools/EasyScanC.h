#pragma once

// The "Scan Network" dialog of the lite program: lists the PC's connectors, reports what
// discovery already sees, and with "Autoscan" probes those devices or every host of the selected
// connectors' subnets; two seconds after the scan it hands the found devices, with their open
// probe connections, to device creation and closes.
// Threading: GUI thread. The scan runs on the job queue and its own threads; what it shows is
// posted to the GUI thread.

#include "tools/ScanDialogBase.h"
#include "tools/ScanDialogServices.h"

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tools {

class EasyScanC : public ScanDialogBase {
    Q_OBJECT

public:
    // isForeignDevice: true when the network view lists the address as another maker's host.
    EasyScanC(ScanDialogServices services, std::function<bool(const std::string&)> isForeignDevice,
              QWidget* parent = nullptr);
    ~EasyScanC() override;

    // The main window's scan command in the lite program: prepares and runs the dialog modally.
    void Execute();
    // What Execute does before the dialog runs.
    void Prepare();

    void Log(const QString& text);
    int DetectConnectors();
    int ReportFastScan();
    void ConnectCB(bool automatic);
    void QuickSCanCB();
    void StartConnectorScan();
    void WarnInvalidIps();
    void CloseAndExit();

    // The pause between the end of a scan and the automatic connect (2000 ms).
    void SetConnectDelay(int ms) { connectDelayMs_ = ms; }
    netscan::ScanRun& Run() { return *run_; }
    QString LogText() const;

private:
    void BuildLayout();
    void OnFound(const device::DeviceInfo& info, int foundCount) override;
    void OnCompleted(int foundCount) override;

    ScanDialogServices services_;
    std::function<bool(const std::string&)> isForeignDevice_;
    std::unique_ptr<netscan::ScanRun> run_;
    std::vector<comm::PingListEntry> udpDevices_;
    int connectDelayMs_ = 2000;
    QPushButton* autoscan_ = nullptr;
    QCheckBox* fastscan_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTableWidget* connectors_ = nullptr;
};

} // namespace tools
