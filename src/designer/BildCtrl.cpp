#include "designer/BildCtrl.h"

#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/PictureTake.h"
#include "rack/ElementXml.h"

#include <QPainter>

#include <algorithm>

namespace designer {

namespace {
constexpr float kMetresPerPixel = 0.001f;
} // namespace

BildCtrl::BildCtrl(QWidget* parent) : CaptionedCtrl(-1, parent)
{
    SetResizable(true);
    registerProperties();
}

BildCtrl::BildCtrl(const QImage& image, QWidget* parent) : BildCtrl(TakePicture(image), parent)
{
}

BildCtrl::BildCtrl(const PictureIntake& picture, QWidget* parent) : CaptionedCtrl(-1, parent)
{
    registerProperties();
    if (picture.IsTaken())
        setPicture(picture.image, picture.kept);
    const int width = std::max(0, picture.size.width());
    const int height = std::max(0, picture.size.height());
    SetSize(width * kMetresPerPixel, height * kMetresPerPixel);
    setGeometry(0, 0, width, height);
}

BildCtrl::BildCtrl(const rack::ElementState& state, const rack::BitmapData& data) : BildCtrl()
{
    MutableState() = state;
    data_ = data;
    image_ = DecodePicture(QByteArray::fromStdString(data.imageBytes));
    damaged_ = image_.isNull() && !data.imageBytes.empty();
    SetName(data.name);
}

void BildCtrl::registerProperties()
{
    SetMovable(true);
    SetRubberBandSelectable(true);
    RegisterCommonProperties();
    for (int id : {rack::Prop::Width, rack::Prop::Height, rack::Prop::Filename})
        RegisterProperty(id, rack::kPropSingle);
}

void BildCtrl::setPicture(const QImage& image, const QByteArray& kept)
{
    image_ = image;
    data_.imageBytes.assign(kept.constData(), static_cast<size_t>(kept.size()));
    damaged_ = false;
    update();
}

void BildCtrl::SetName(const std::string& name)
{
    data_.name = rack::BoundedText(name);
    CaptionedCtrl::SetName(data_.name);
}

std::unique_ptr<DCtrl> BildCtrl::Clone() const
{
    auto copy = std::make_unique<BildCtrl>();
    copy->CopyFrom(*this);
    copy->image_ = image_;
    copy->data_ = data_;
    copy->CopyCaptionFrom(*this);
    copy->SetName(GetName() + "*");
    return copy;
}

std::string BildCtrl::GetXML() const { return rack::BitmapXml(State(), data_); }

bool BildCtrl::AppendXML(std::string& out, int depth) const
{
    rack::AppendBitmapXml(out, depth, State(), data_);
    return true;
}

int BildCtrl::LoadClassXML(pugi::xml_node child)
{
    bool damaged = false;
    data_.name = GetName();
    if (!rack::LoadBitmapChild(child, data_, damaged))
        return -1;
    SetName(data_.name);
    if (std::string_view(child.name()) == "Bild") {
        image_ = DecodePicture(QByteArray::fromStdString(data_.imageBytes));
        damaged_ = damaged || (image_.isNull() && !data_.imageBytes.empty());
    }
    return 0;
}

void BildCtrl::SetFilename(const std::string& path)
{
    delete take_.data(); // a file chosen before, still being taken in, gives way
    const QString file = QString::fromStdString(path);
    take_ = PictureTake::Run(
        *this, Canvas(), [file] { return TakePictureFile(file); },
        [this, path](PictureIntake picture) { takeFile(path, std::move(picture)); });
}

void BildCtrl::takeFile(const std::string& path, PictureIntake picture)
{
    take_ = nullptr;
    FitInRoom(picture, PictureRoomFor(*this));
    if (picture.IsTaken()) {
        setPicture(picture.image, picture.kept);
        data_.fileName = rack::BoundedText(path);
    }
    if (WhenEvent)
        WhenEvent(this, ElementEvent::FileTaken, 0, QPoint());
    if (!picture.IsTaken())
        TellPictureRefused(picture);
}

void BildCtrl::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    if (!image_.isNull() && image_.width() > 0 && image_.height() > 0) {
        p.drawImage(rect(), image_);
        return;
    }
    p.fillRect(rect(), QColor(128, 128, 128));
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, std::max(width(), 60), 14), Qt::AlignLeft | Qt::AlignTop, tr("no image"));
}

} // namespace designer
