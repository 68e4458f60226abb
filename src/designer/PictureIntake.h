#pragma once

// The designer takes its pictures through the program's one picture intake (pictures), by these
// names; a picture placed on the sheet is measured against the room the layout's pictures have
// left of rack::kMaxLayoutPictureBytes.

#include "pictures/intake/PictureIntake.h"
#include "rack/LayoutBudget.h"

#include <cstdint>

namespace designer {

using pictures::Decoding;
using pictures::HeldFor;
using pictures::KeptForm;
using pictures::kMaxPictureSide;
using pictures::PictureIntake;
using pictures::ReadKeptPicture;
using pictures::RefusalText;
using pictures::TakePicture;
using pictures::TakePictureBytes;
using pictures::TakePictureFile;
using pictures::UnreadText;

inline void FitInRoom(PictureIntake& intake, std::uint64_t left)
{
    pictures::FitInRoom(intake, {left, rack::kMaxLayoutPictureBytes});
}

} // namespace designer
