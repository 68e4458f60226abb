#pragma once

// The firmware releases the user picks: the file selector for configuration files ("Firmware
// config files", "*.cfg"), which starts in the folder last confirmed, and the loading of the
// chosen release with its message boxes. GUI thread only.

#include "firmware/FirmwareImage.h"

#include <functional>
#include <string>

class QWidget;

namespace app {

class Prompter;

class FirmwareFiles {
public:
    FirmwareFiles(QWidget* parent, const Prompter& prompter, std::string aesKey);

    // Loads a release (asking for the configuration file when path is empty) into image: 0, or
    // the negative load result after its message.
    int LoadFirmwareConfig(firmware::FirmwareImage& image, std::string path = {});

    // Stands in for the file selector (tests): returns the chosen path, empty for none.
    void SetChooser(std::function<std::string()> chooser) { chooser_ = std::move(chooser); }
    const std::string& LastFolder() const { return lastFolder_; }

private:
    std::string choose();

    QWidget* parent_;
    const Prompter& prompter_;
    const std::string aesKey_;
    std::string lastFolder_;
    std::function<std::string()> chooser_;
};

} // namespace app
