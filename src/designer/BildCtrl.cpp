#include "designer/BildCtrl.h"

#include "designer/DesignerCommands.h"
#include "rack/ElementXml.h"
#include "widgets/OutsideFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace designer {

namespace {

constexpr int kMaxPictureSide = 8192;
constexpr float kMetresPerPixel = 0.001f;

QImage Decode(QImageReader& reader)
{
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QByteArray EncodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QImage DecodePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) > rack::kMaxImageBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Decode(reader);
}

QImage DecodePictureFile(const QString& path)
{
    QByteArray bytes;
    if (!widgets::ReadWholeFile(path, bytes, rack::kMaxImageBytes))
        return {};
    return DecodePicture(bytes);
}

BildCtrl::BildCtrl(QWidget* parent) : CaptionedCtrl(-1, parent)
{
    SetResizable(true);
    registerProperties();
}

BildCtrl::BildCtrl(const QImage& image, QWidget* parent) : CaptionedCtrl(-1, parent)
{
    registerProperties();
    setImage(image);
    SetSize(image.width() * kMetresPerPixel, image.height() * kMetresPerPixel);
    setGeometry(0, 0, image.width(), image.height());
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

// The document reads pictures up to rack::kMaxImageBytes: a larger one would be lost on the way
// back, so it is not taken.
bool BildCtrl::setImage(const QImage& image)
{
    const QByteArray png = EncodePng(image);
    if (static_cast<size_t>(png.size()) > rack::kMaxImageBytes)
        return false;
    image_ = image;
    data_.imageBytes.assign(png.constData(), static_cast<size_t>(png.size()));
    damaged_ = false;
    update();
    return true;
}

QString BildCtrl::PictureTooLargeText() { return tr("The picture is too large for the rack layout."); }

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

std::string BildCtrl::GetXML() const
{
    rack::BitmapData data = data_;
    data.name = GetName();
    return rack::BitmapXml(State(), data);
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
    const QImage image = DecodePictureFile(QString::fromStdString(path));
    if (image.isNull())
        return;
    if (!setImage(image)) {
        InformDesigner(PictureTooLargeText());
        return;
    }
    data_.fileName = path;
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
