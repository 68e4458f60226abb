/*
 * Moves a packed image between the pixel editor and the subscribed parameter. Init sets the editor
 * up from the descriptor's texts and then refreshes from the hub. OnGuiDispatch feeds arriving
 * lists to the editor, and OnEditorChange, hooked to WhenChange by the constructor, packs the
 * image again and publishes it to the first subscription. Setup values that are unreadable or out
 * of range leave the editor's setting as it was.
 */
#include "guiobj/MonoBitmapObj.h"

#include "guiobj/CommaList.h"
#include "maths/MonoBitmap.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectT.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace guiobj {

namespace {

constexpr int kMaxPixelSize = 19;

// Accepts a text only when from_chars consumes all of it: "12" gives 12, while "12px", " 12",
// "+12", an empty text and a number too big for int give nothing.
std::optional<int> DecimalOf(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> DecimalParam(const CInit& descriptor, std::string_view name)
{
    const std::string* text = descriptor.FindParam(name);
    return text ? DecimalOf(*text) : std::nullopt;
}

bool IsSide(int side) { return side >= 1 && side <= maths::kMiconMaxSide; }

} // namespace

CMonoBitmapObj::CMonoBitmapObj() : GuiDispatch<int>(this), CObjectBase0(this)
{
    WhenChange = [this](int sent) { OnEditorChange(sent); };
}

bool CMonoBitmapObj::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    // The header keeps each side in 8 bits, and an empty side makes no image: 1..255 only.
    if (const std::string* size = descriptor.FindParam("BitmapSize")) {
        const auto parts = SplitCommaList(*size);
        if (parts.size() >= 2) {
            const auto width = DecimalOf(parts[0]);
            const auto height = DecimalOf(parts[1]);
            // Both sides must pass, so "64,0" changes neither.
            if (width && height && IsSide(*width) && IsSide(*height))
                SetBitmapSize(*width, *height);
        }
    }
    if (const auto unit = DecimalParam(descriptor, "UNIT"); unit && *unit >= 1 && *unit <= kMaxPixelSize)
        SetUnit(*unit);
    if (const auto menu = DecimalParam(descriptor, "MENU"); menu && (*menu == 0 || *menu == 1))
        ShowMenu(*menu == 1);
    Refresh();
    return true;
}

int CMonoBitmapObj::OnGuiDispatch(int, const model::ObjectO& object, int)
{
    const auto* parameter = dynamic_cast<const model::ObjectT<int>*>(&object);
    if (!parameter || parameter->data.empty())
        return -1;
    // The conversion to unsigned keeps the bit pattern: a word stored as -1 arrives as 0xFFFFFFFF.
    const std::vector<std::uint32_t> words(parameter->data.begin(), parameter->data.end());
    SetBitmap(words); // the editor keeps its image for a list without the tag or too short
    return 0;
}

int CMonoBitmapObj::SetLabel(const char* text)
{
    labelText = text ? text : "";
    return 0;
}

void CMonoBitmapObj::SetReadOnly(bool readOnly)
{
    editable_ = !readOnly;
    SetEditable(editable_);
}

void CMonoBitmapObj::OnEditorChange(int sent)
{
    const auto& subscriptions = GetSubscriptions();
    if (!publish || subscriptions.empty() || !GetDispatcher())
        return;
    std::vector<std::uint32_t> words;
    GetBitmap(words);
    const std::vector<int> values(words.begin(), words.end());
    // An unsent edit carries FromDevice, so it is treated as a value the device already has; a
    // sent one carries no flag.
    const int flags = sent ? 0 : model::DispatchFlag::FromDevice;
    const model::Subscription& first = subscriptions.front();
    GetDispatcher()->PublishValue<int>(first.device, first.Address(), values, flags, this);
}

} // namespace guiobj
