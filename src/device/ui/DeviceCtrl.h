#pragma once

// The tile of one device in the main window's device tree: a framed 125 x 20 box with a status
// lamp and the device's name; a larger standard font makes it as much higher as the name needs.
// A left press selects the device, a double click opens the edit dialog, a right click the
// device menu. While another device answers at the device's address, the tile says so below the
// name, on as many lines as its width needs to show it whole, and in its tooltip. GUI thread
// only, except SetWarning and UpdateName, which post their work to it.

#include "device/NetworkTreeView.h"

#include <QImage>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <functional>

namespace device {
class CDeviceHandler;
}

namespace deviceui {

class DeviceUiServices;

class DeviceCtrl : public QWidget, public device::DeviceTileView {
public:
    static constexpr int kWidth = 125;
    static constexpr int kHeight = 20;
    // The tile's height for a font: 20, or its lines of text and the frames around them.
    static int HeightFor(const QFont& font, int lines = 1);

    DeviceCtrl(DeviceUiServices& services, device::CDeviceHandler& handler);
    ~DeviceCtrl() override;

    // DeviceTileView.
    void SetIcon(const std::string& icon) override { iconName_ = icon; }
    void Refresh() override;
    void SetSelected(bool selected) override { Select(selected); }
    void SetWarning(bool warning) override;
    void SetReplacingSerial(int serial, int ownSerial) override;

    void Select(bool selected);
    bool IsSelected() const { return selected_; }
    bool HasWarning() const { return warning_.load() || replacingSerial_ != 0; }
    int ReplacingSerial() const { return replacingSerial_; }
    // What the tile says after the name: why it warns; empty when that needs no words.
    QString WarningText() const;
    // The warning's lines as the tile draws them below the name at its width, broken between
    // words (a word longer than a line is cut at its end); none without a warning.
    QStringList WarningLines() const;
    // The width a line of the tile's texts has.
    int TextWidth() const;
    void UpdateName();
    int GetDevId() const;
    bool IsPlacedInRack() const;
    void SetData(const QVariant& data) { data_ = data; }
    QVariant GetData() const { return data_; }
    const std::string& IconName() const { return iconName_; }
    // Called on a left or right press with the tile, and on a left press.
    std::function<void(DeviceCtrl&)> WhenPress;
    std::function<void()> WhenAction;
    // Called when the tile's height changed (a warning line came or went, the font changed).
    std::function<void()> WhenHeightChanged;
    // Called when the tile is selected.
    std::function<void()> WhenSelected;
    // Called when the tile shows the device's state anew (its life or its warning changed).
    std::function<void()> WhenRefreshed;

    // Colours of the drawing, as RGB: the selection frame around the tile, then the tile's own.
    QColor SelectionFrameColor() const;
    QColor FrameColor() const;
    QColor BodyColor() const;
    // The tile's texts: white or black, whichever stands out from the body; a planned device's
    // name is grey, as its lamp.
    QColor TextColor() const;
    // The lamp of the device's life (device::ShowLife): red until the device has answered on its
    // link, yellow while it is not online, green online; the warning turns green to yellow and
    // yellow to red, and a planned device's lamp is grey.
    QColor LampColor() const;
    QColor LampOutlineColor() const;
    QString ToolTipText() const;

    // The dialogs and the menu.
    void EditCB();
    void ShowInfoCB();
    void RemoveDeviceCB();
    device::CDeviceHandler& Handler() const { return handler_; }
    DeviceUiServices& Services() const { return services_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The right press has asked for the tile's menu already; the context-menu event that follows
    // it ends here instead of opening the pane's menu as well. The menu key opens the tile's.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QSize sizeHint() const override { return {kWidth, height()}; }

private:
    // Runs MenuBar after the current event.
    void requestMenu(const QPoint& globalPos);
    void MenuBar(const QPoint& globalPos);
    void press();
    int lineCount() const { return 1 + static_cast<int>(WarningLines().size()); }
    void fitHeight() { setFixedHeight(HeightFor(font(), lineCount())); }

    // Left edge of the texts, right of the lamp.
    static constexpr int kTextLeft = 18;

    DeviceUiServices& services_;
    device::CDeviceHandler& handler_;
    const int devid_;
    std::string iconName_;
    QString name_;
    QVariant data_;
    bool selected_ = false;
    // Set from any thread (SetWarning), read when painting.
    std::atomic<bool> warning_{false};
    int replacingSerial_ = 0;
    int ownSerial_ = 0;
};

} // namespace deviceui
