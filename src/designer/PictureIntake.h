#pragma once

// The designer takes its pictures through the program's one picture intake (widgets), by these
// names.

#include "widgets/PictureIntake.h"

namespace designer {

using widgets::Decoding;
using widgets::FitInRoom;
using widgets::HeldFor;
using widgets::KeptForm;
using widgets::kMaxPictureSide;
using widgets::PictureIntake;
using widgets::ReadKeptPicture;
using widgets::RefusalText;
using widgets::TakePicture;
using widgets::TakePictureBytes;
using widgets::TakePictureFile;
using widgets::UnreadText;

} // namespace designer
