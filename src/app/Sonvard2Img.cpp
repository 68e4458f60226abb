/*
 * Holds a fixed table of picture names and draws one image for each index, at a size read from the
 * name's ending. Callers use the index directly or look it up by name with Find. The first valid
 * Get draws the whole list under a once-flag, and later calls only hand out copies; Name and Find
 * read the table alone and draw nothing.
 */
#include "app/Sonvard2Img.h"

#include "app/Pictograms.h"

#include <QColor>
#include <QPainter>

#include <array>
#include <mutex>

namespace app {

namespace {

// The position in this table is the picture's index, and code elsewhere holds such numbers: the
// main window uses 97 for "interface_16". A name inserted or removed in the middle would shift the
// pictures after it.
const char* const kNames[Sonvard2Img::kCount] = {
    "Br", "Bp", "Bh", "Bd", "B", "help", "update", "treeplus_old", "treeplus", "treeminus_old", "treeminus", "Proper",
    "clearsys_24", "clearsys_48", "remove_sic1", "remove", "Reload", "Toggle", "new_doc", "open", "save", "PlusGreen",
    "PlusBlue", "Plus", "AddGrp", "storedebug_24", "storedebug", "debug_24", "debug_48", "AddDev", "nvaaudio",
    "nvaaudio_small", "sd", "remh", "adddevh", "device_micro", "addgrph", "group_micro", "addgrpm", "grpico2",
    "AddSubGroup", "AddGroup", "STN_old", "RFN_old", "NetScn_old", "DSPMOD", "DSUB9", "RJ45_old", "RJ45", "StdGroup",
    "STN", "sidebar", "RFN", "NetScn_24", "NetScn", "Mute", "DeMute", "crypt", "spkLibrary", "info_24", "info_48",
    "Library", "mBridge_old", "mBridge", "sidebar_old", "StoreDevParam_24", "StoreDevParam", "LoadSys8_24", "LoadSys8",
    "LoadSys7_24", "LoadSys7", "crypt_24", "crypt_48", "LoadSys6_24", "LoadSys6", "LoadSys5_24", "LoadSys5",
    "LoadSys4_24", "LoadSys4", "LoadSys3_24", "LoadSys3", "LoadSys2_24", "LoadSys2", "LoadSys1_24", "LoadSys1",
    "StoreSys_S", "StoreSys", "LoadSys_24", "LoadSys", "shutdown", "wait", "B6", "B5", "B4", "B3", "B2", "B1",
    "interface_16", "cloud_16", "root_16", "usermode_24", "exit_24", "exit_48", "exit_3_S", "exit_3", "syssetting_24",
    "syssetting_48", "rename_24", "rename_48", "devupdate_24", "devupdate_48", "devlist_24", "devlist_48", "libedit_24",
    "libedit_48", "libover_24", "libover_48", "windows_48", "winmangager", "pen_24", "pen_48", "icon_Signal1",
    "icon_Signal3", "icon_Signal", "signalON", "EFE", "signalOFF1", "signalON1", "signalOFF", "KELO12_test",
};

// Names without a size ending, such as "open", get 24 pixels just like those ending in "_24".
int sizeOf(const QString& name)
{
    if (name.endsWith("_48"))
        return 48;
    if (name.endsWith("_16") || name.endsWith("_micro"))
        return 16;
    return 24;
}

QImage draw(int index)
{
    const QString name = kNames[index];
    const int size = sizeOf(name);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (DrawPictogram(painter, name, size))
        return image;
    painter.setRenderHint(QPainter::Antialiasing);
    // 37 shares no factor with 360, so the 130 indices give 130 different hues, and neighbours lie
    // 37 degrees apart: index 9 gives 333, index 10 gives 10.
    painter.setBrush(QColor::fromHsv((index * 37) % 360, 140, 200));
    painter.setPen(QColor(40, 40, 40));
    // The half-pixel inset puts the middle of the one-pixel outline on pixel centres, so it stays
    // sharp and inside the image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);
    QFont font = painter.font();
    font.setPixelSize(size / 2);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, name.left(2));
    return image;
}

std::once_flag built;
std::array<QImage, Sonvard2Img::kCount>* images = nullptr;

const std::array<QImage, Sonvard2Img::kCount>& list()
{
    // Threads that arrive while the list is being drawn wait here until it is complete, so a
    // half-filled array is never seen.
    std::call_once(built, [] {
        static std::array<QImage, Sonvard2Img::kCount> drawn;
        for (int i = 0; i < Sonvard2Img::kCount; ++i)
            drawn[static_cast<std::size_t>(i)] = draw(i);
        images = &drawn;
    });
    return *images;
}

} // namespace

QImage Sonvard2Img::Get(int index)
{
    if (index < 0 || index >= kCount)
        return {};
    // QImage shares its pixels until one side changes them, so the copy is cheap and painting on
    // it leaves the list as it was.
    return list()[static_cast<std::size_t>(index)];
}

QString Sonvard2Img::Name(int index) { return index >= 0 && index < kCount ? QString(kNames[index]) : QString(); }

int Sonvard2Img::Find(const QString& name)
{
    // The comparison is exact and case-sensitive: "Open" gives -1 although "open" is in the table.
    for (int i = 0; i < kCount; ++i)
        if (name == kNames[i])
            return i;
    return -1;
}

} // namespace app
