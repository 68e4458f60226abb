#pragma once

// The tile of a device in the designer: the product's picture scaled to the tile, the device's
// name in a caption above it or in free room around the rack it stands in (a rename is written to
// the device), an orange silhouette while the device signals, and in grouping mode one option per
// channel that shows and changes whether the channel belongs to the current channel group. Its
// place and flags are kept on the device as GUI parameter words. AmpCtrl and BoxCtrl are its kinds.
// Threading: parameter values reach the tile on the publishing thread; it keeps only what it
// shows and hands that to the GUI thread. Everything else runs on the GUI thread.

#include "designer/CaptionedCtrl.h"
#include "model/CDispatchObject.h"

#include <QImage>
#include <QPointer>

#include <atomic>

class QToolButton;

namespace device {
class NewBar_Group;
}
namespace model {
class CDispatchBase;
}

namespace designer {

class DeviceTile : public CaptionedCtrl,
                   public model::CDispatchObject0,
                   public model::CDispatchObject<int>,
                   public model::CDispatchObject<char>,
                   public model::CDispatchObject<float> {
public:
    DeviceTile(model::CDispatchBase* hub, const QImage& picture);
    ~DeviceTile() override;

    void SetTypeInfo(const std::string& typeName, int typeCode);
    const QImage& Picture() const { return picture_; }
    bool IsSignalling() const { return signalling_; }
    // The channel options built so far (one per channel of the device).
    const std::vector<QPointer<QToolButton>>& Options() const { return options_; }
    // Asks for the device's channel states and shows them on the options.
    void RefreshOptions();

    // A clone bound to the device the main window made for it.
    void BindTo(const device::NewBar_Group& record);

    // The element.
    void SetDevice(int key) override;
    void Attach() override;
    void SetMode(int mode) override;
    std::string GetXML() const override { return {}; }
    std::vector<int> GetGUIParameter() const override;
    void SetGUIParameter(const std::vector<int>& words) override;
    void SetLocked(bool on) override;
    // In a rack, the device is named in free room around it.
    bool NamedBesideRack() const override { return true; }

    // The properties.
    void SetName(const std::string& name) override;
    void ClearGroup(bool ask) override;
    void Signal() override;
    std::string GetTypeName() const override { return typeName_; }
    int GetTypeId() const override { return typeCode_; }

    // Writes to the tile's device: a text as 16 bytes, one int; both forced. Nothing without a
    // device.
    virtual void WriteText(int id, int sid, const std::string& text);
    virtual void WriteInt(int id, int sid, int value);

protected:
    // A copy of this tile's look and type onto another of its kind.
    void CopyTileTo(DeviceTile& copy) const;
    // The name as the device reports it: no write back.
    void ShowDeviceName(const std::string& name);
    void OnDispatch(int device, model::ObjectO* object, int flags) override;
    // The caption follows and the designer hears of the new place.
    void Updated() override;
    virtual bool IsAmplifier() const = 0;
    // What the tile draws without a picture.
    virtual void PaintPlain(QPainter& painter) = 0;
    // Whether the kind follows the device's own name (object 9/8).
    virtual bool FollowsDeviceName() const { return false; }
    void paintEvent(QPaintEvent* event) override;

private:
    void buildOptions(int count);
    void onOptionClicked(int channel, bool checked);

    model::CDispatchBase* hub_;
    QImage picture_;
    QImage silhouette_;
    std::string typeName_;
    int typeCode_ = 0;
    std::vector<QPointer<QToolButton>> options_;
    bool optionsBuilt_ = false;
    std::atomic<bool> signalling_{false};
};

} // namespace designer
