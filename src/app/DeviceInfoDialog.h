#pragma once

// The device information dialog: identity, versions and connection of one device, read-only,
// with the devices of its daisy chain. Built afresh for each showing. GUI thread only.

#include <QDialog>

#include <string>
#include <utility>
#include <vector>

namespace app {

class DeviceInfoDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 508;
    static constexpr int kHeight = 388;

    explicit DeviceInfoDialog(QWidget* parent);

    // (field name, text) pairs.
    void SetTexts(const std::vector<std::pair<std::string, std::string>>& texts);
    void SetDeviceFlags(bool physical, bool placedInRack);
    // The "hierarchi" list: one entry per chained device, valued by its position.
    void SetDaisyChain(const std::vector<std::string>& entries);
    QString FieldText(const char* name) const;
};

} // namespace app
