#include "rack/LayoutPictures.h"

#include "base/XmlReading.h"
#include "pictures/PictureBounds.h"
#include "rack/ElementData.h"
#include "rack/ElementXml.h"

namespace rack {

// Every bitmap's, also of those the sheet has no room for: which those are is known only as the
// elements are read, and the file's bound holds what its pictures take.
LayoutPictures LayoutPictures::ReadAhead(pugi::xml_node guiObjects)
{
    LayoutPictures pictures;
    for (pugi::xml_node bitmap : guiObjects.children(kBitmapType.data())) {
        for (pugi::xml_node picture : bitmap.children("Bild")) {
            if (!base::HasNonBlankText(picture))
                continue;
            Read& read = pictures.read_[picture.internal_object()];
            read.damaged = !FromHex(base::XmlText(picture), read.bytes, pictures::kMaxImageBytes);
            if (read.damaged)
                read.bytes.clear();
        }
    }
    return pictures;
}

bool LayoutPictures::Take(pugi::xml_node picture, std::string& bytes, bool& damaged)
{
    const auto found = read_.find(picture.internal_object());
    if (found == read_.end())
        return false;
    bytes = std::move(found->second.bytes);
    damaged = found->second.damaged;
    read_.erase(found);
    return true;
}

} // namespace rack
