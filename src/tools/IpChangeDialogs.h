#pragma once

// The three dialogs of the network view's IP changes: "Change IP" for one device, "Change
// Auto-IP" to confirm the automatic group change, and "Expert Change Auto-IP" with its own adapter
// table and start address. Each has OK as its accept and CANCEL as its reject button and no close
// box. GUI thread only.

#include "netscan/AdapterTable.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace tools {

class IpChangeDialog : public QDialog {
    Q_OBJECT

public:
    explicit IpChangeDialog(QWidget* parent = nullptr);
    // Shows the device's current address, which is also the new one until the user edits it.
    void Prepare(const std::string& currentIp);
    std::string NewIp() const;
    QLineEdit* NewIpEdit() const { return newIp_; }

private:
    QLabel* currentIp_ = nullptr;
    QLineEdit* newIp_ = nullptr;
};

class AutoIpChangeDialog : public QDialog {
    Q_OBJECT

public:
    explicit AutoIpChangeDialog(QWidget* parent = nullptr);
    void SetRange(const std::string& range);
    QString Range() const;

private:
    QLabel* ipRange_ = nullptr;
};

class ExpertIpChangeDialog : public QDialog {
    Q_OBJECT

public:
    explicit ExpertIpChangeDialog(QWidget* parent = nullptr);
    // Fills the dialog's adapter table from adapter lines and picks the adapter it opens with.
    void Prepare(const std::vector<std::string>& adapterLines);
    // The adapter table is cleared when the dialog is left.
    void Clear();
    // "a.b.c." of the chosen adapter, empty for "No Adaptor".
    std::string Prefix() const { return prefix_; }
    int StartHost() const;

    const netscan::AdapterTable& Adapters() const { return adapters_; }
    QTableWidget* AdapterGrid() const { return grid_; }
    QSpinBox* StartIp() const { return startIp_; }
    QString StartIpFirst() const;

private:
    void ShowPrefix(const std::string& prefix);
    void OnSelect(int row, bool checked);
    void OnEdit(int row, int column, int value);

    netscan::AdapterTable adapters_;
    std::string prefix_;
    QTableWidget* grid_ = nullptr;
    QLabel* startIpFirst_ = nullptr;
    QSpinBox* startIp_ = nullptr;
};

} // namespace tools
