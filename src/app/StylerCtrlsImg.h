#pragma once

// The skin's control images ("StylerCtrlsImg"): check and option boxes, arrows, button faces and
// scroll bar parts in the skin's blue-grey, drawn once on first use. GUI thread only.

#include <QImage>

#include <array>
#include <string_view>

namespace app::StylerCtrlsImg {

inline constexpr std::array<std::string_view, 15> kNames = {
    "CheckOff",   "CheckOn",    "CheckMixed", "OptionOff",         "OptionOn",
    "ArrowUp",    "ArrowDown",  "ArrowLeft",  "ArrowRight",        "ButtonFace",
    "ButtonPush", "ThumbHorz",  "ThumbVert",  "TrackHorz",         "TrackVert"};

// Size of the check and option boxes.
inline constexpr int kBoxSize = 13;
// The border of button faces and scroll bar parts that keeps its size when they are stretched.
inline constexpr int kFaceMargin = 3;

// The image of that name; a null image for a name outside the list.
const QImage& Get(std::string_view name);

} // namespace app::StylerCtrlsImg
