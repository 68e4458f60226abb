/*
 * Lets the user pick a firmware configuration file when the caller has no path, decodes it into
 * the caller's image and shows the message the load leaves, if there is one. The start folder
 * moves only when a file was picked in the dialog.
 */
#include "app/FirmwareFiles.h"

#include "app/Prompter.h"
#include "app/Tr.h"
#include "firmware/FirmwareRelease.h"

#include <QFileDialog>
#include <QFileInfo>

namespace app {

FirmwareFiles::FirmwareFiles(QWidget* parent, const Prompter& prompter, std::string aesKey)
    : parent_(parent), prompter_(prompter), aesKey_(std::move(aesKey))
{
}

std::string FirmwareFiles::choose()
{
    if (chooser_)
        return chooser_();
    const QString path = QFileDialog::getOpenFileName(parent_, T("Open"), QString::fromStdString(lastFolder_),
                                                      T("Firmware config files") + " (*.cfg)");
    if (!path.isEmpty())
        lastFolder_ = QFileInfo(path).absolutePath().toStdString();
    return path.toStdString();
}

int FirmwareFiles::LoadFirmwareConfig(firmware::FirmwareImage& image, std::string path)
{
    if (path.empty())
        path = choose();
    // After a cancelled selector path is still empty and the load runs with it, so the result for
    // a cancel comes from firmware::LoadFirmwareConfig too.
    firmware::FirmwareConfigDecoder decoder(aesKey_);
    base::UserText message;
    const int result = firmware::LoadFirmwareConfig(decoder, path, firmware::TodayUtcDate(), image, &message);
    if (!message.Empty())
        prompter_.Exclamation(parent_, T(message));
    return result;
}

} // namespace app
