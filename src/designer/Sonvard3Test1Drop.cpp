// Drops on the designer's sheet (devices and groups of the main window, amplifier tiles, images
// and image files) and the sheet's own commands from the property editor.

#include "designer/AmpCtrl.h"
#include "designer/BildCtrl.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/DesignerScroller.h"
#include "designer/PictureTake.h"
#include "designer/Sonvard3Test1.h"
#include "rack/CanvasGeometry.h"
#include "rack/Geometry.h"

#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace designer {

namespace {

bool Has(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

bool CanShow(const std::vector<shell::CustomDeviceData>& products, const std::string& typeName)
{
    const auto product = std::find_if(products.begin(), products.end(),
                                      [&typeName](const shell::CustomDeviceData& p) { return p.TypeName == typeName; });
    return product != products.end() &&
           (product->ControlType == rack::kSelfpoweredType || product->ControlType == rack::kAmpType ||
            product->ControlType == rack::kControllerType);
}

// The bytes of a picture another program offers in an image format; empty when none is offered
// (an image of this program is no such bytes).
QByteArray OfferedPictureBytes(const QMimeData& data)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& format : data.formats())
        if (readable.contains(format.toLatin1()))
            if (QByteArray bytes = data.data(format); !bytes.isEmpty())
                return bytes;
    return {};
}

// Taking in what a drop brings, on values of its own: the bytes of an image format another program
// offers (the image it would decode here holds the window), an image of this program, or the first
// of the files; held at the size it is drawn where it lands.
PictureTake::Work DroppedPictureWork(const QMimeData& data, const HeldFor& heldFor)
{
    if (data.hasImage()) {
        if (QByteArray bytes = OfferedPictureBytes(data); !bytes.isEmpty())
            return [bytes, heldFor](const Decoding& decoding) { return TakePictureBytes(bytes, heldFor, decoding); };
        return [image = qvariant_cast<QImage>(data.imageData()), heldFor](const Decoding&) {
            return TakePicture(image, heldFor);
        };
    }
    return [file = data.urls().front().toLocalFile(), heldFor](const Decoding& decoding) {
        return TakePictureFile(file, heldFor, decoding);
    };
}

} // namespace

void Sonvard3Test1::DragAndDrop(QPoint p, DropClip& clip)
{
    clip.Reject();
    std::vector<int> keys;
    for (const QPointer<DCtrl>& tile : tiles_)
        if (tile)
            keys.push_back(tile->GetDevice());

    device::DeviceInfo info;
    int kind = DropKind::None;
    if (hooks.WhenAcceptDeviceDrop)
        hooks.WhenAcceptDeviceDrop(keys, clip, info, kind);
    if (kind < 0) {
        refillProducts();
        if (!CanShow(products_, info.DevName))
            clip.Reject();
    } else if (kind > 0) {
        if (Has(keys, info.devid))
            clip.Reject();
        else if (clip.IsAccepted())
            AddDeviceCtrl(p, info, kind);
    }

    device::GroupInfo group;
    int groupKind = DropKind::None;
    if (hooks.WhenAcceptGroupDrop)
        hooks.WhenAcceptGroupDrop(keys, clip, group, groupKind);
    if (groupKind > 0) {
        if (Has(keys, group.groupid)) {
            clip.Reject();
        } else if (clip.IsAccepted()) {
            AddChannelGroupCtrl(p, group, groupKind == 1 ? 1 : 4);
        }
    }

    // An amplifier tile leaving a slot for the sheet: the drag carries its device key.
    if (clip.Data() && clip.Data()->hasFormat(kAmpInternalFormat)) {
        const int key = clip.IdOf(kAmpInternalFormat);
        const int found = FindCtrl(key);
        DCtrl* tile = found >= 0 ? tiles_[static_cast<size_t>(found)].data() : nullptr;
        if (!tile || tile->parentWidget() == canvas_) {
            clip.Reject();
            return;
        }
        clip.Accept();
        if (clip.IsDrop()) {
            tile->move(p);
            canvas_->AddElement(tile);
            tile->SetPos(static_cast<float>(ToMetres(p).x()), static_cast<float>(ToMetres(p).y()));
            RefreshItemList();
        }
    }

    // A picture is taken as a copy: its file is read after the drop, so it must stay where it is.
    const QMimeData* data = clip.Data();
    if (data && (data->hasImage() || (data->hasUrls() && !data->urls().isEmpty()))) {
        clip.Accept();
        clip.SetCopyAction();
        if (clip.IsDrop())
            dropPicture(p, clip, *data);
    }
    update();
}

// An image, or the first of the files, as a bitmap at p once it is taken in (off the GUI thread,
// under the busy cursor: a large picture takes seconds to decode and to encode); a picture the
// layout does not take is refused, and the user is told why. A clear of the sheet gives up the
// pictures still being taken in.
void Sonvard3Test1::dropPicture(QPoint p, DropClip& clip, const QMimeData& data)
{
    if (!hasLayoutRoom()) {
        clip.Reject();
        return;
    }
    const QPointF at = ToMetres(p);
    const HeldFor heldFor = HeldAtOwnSize(rack::PixelsPerMetre(), canvas_->devicePixelRatioF());
    PictureTake::Run(*pictureDrops_, canvas_, DroppedPictureWork(data, heldFor),
                     [this, at](PictureIntake picture) { placeDroppedPicture(at, std::move(picture)); });
}

// The room of the layout is measured as the picture comes in: others may have come meanwhile.
void Sonvard3Test1::placeDroppedPicture(QPointF at, PictureIntake picture)
{
    FitInRoom(picture, PictureRoom());
    if (!picture.IsTaken()) {
        TellPictureRefused(picture);
        return;
    }
    if (!hasLayoutRoom())
        return;
    auto bitmap = std::make_unique<BildCtrl>(picture);
    bitmap->SetHorz(static_cast<float>(at.x()) - bitmap->Rect().left, 0.0f);
    bitmap->SetVert(static_cast<float>(at.y()) - bitmap->Rect().top, 0.0f);
    AddElement(bitmap.release());
    RefreshItemList();
    update();
}

void Sonvard3Test1::SheetCommand(int command, int value, double number, void* out)
{
    // Each row sets the sheet's size through the one way that fits the least zoom to it.
    const auto resize = [this](double width, double height) {
        SetSheetSize(width, height);
        scroller_->updateGeometry();
    };
    switch (command) {
    case 1:
        resize(number, canvas_->SheetHeight());
        break;
    case 2:
        *static_cast<double*>(out) = canvas_->SheetWidth();
        break;
    case 3:
        resize(canvas_->SheetWidth(), number);
        break;
    case 4:
        *static_cast<double*>(out) = canvas_->SheetHeight();
        break;
    case 5:
        canvas_->SetGridShown(value != 0);
        break;
    case 6:
        *static_cast<int*>(out) = canvas_->IsGridShown() ? 1 : 0;
        break;
    case 7:
        canvas_->SetGridColour(static_cast<rack::Colour>(*static_cast<int*>(out)));
        break;
    case 8:
        *static_cast<int*>(out) = static_cast<int>(canvas_->GridColour());
        break;
    case 9:
        canvas_->SetBackColour(static_cast<rack::Colour>(*static_cast<int*>(out)));
        break;
    case 10:
        *static_cast<int*>(out) = static_cast<int>(canvas_->BackColour());
        break;
    case 11:
        canvas_->SetGridPitch(static_cast<float>(number), canvas_->GridPitchY());
        break;
    case 12:
        *static_cast<float*>(out) = canvas_->GridPitchX();
        break;
    case 13:
        canvas_->SetGridPitch(canvas_->GridPitchX(), static_cast<float>(number));
        break;
    case 14:
        *static_cast<float*>(out) = canvas_->GridPitchY();
        break;
    case 17:
        QTimer::singleShot(0, this, [this, value] {
            if (hooks.WhenMergeDevice)
                hooks.WhenMergeDevice(value);
        });
        break;
    case 18:
        if (hooks.WhenQuery) {
            QueryData data;
            int result = -2;
            hooks.WhenQuery(Query::EditDevice, value, data, &result);
        }
        break;
    default:
        break;
    }
}

} // namespace designer
