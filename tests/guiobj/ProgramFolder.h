#pragma once

// The sample program folder of the sources, and finding a page's objects by control name.

#include "model/DescriptionFiles.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace guitest {

inline const std::string kProgramFolder = SONVARD_SOURCE_DIR "/data";

inline std::string ReadProgramFile(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(model::ReadFileBytes(path, bytes)) << path;
    return bytes;
}

// The object of class K below widget whose control is named name.
template <typename K>
K* FindNamed(QWidget& widget, const std::string& name)
{
    for (QObject* child : widget.children()) {
        if (auto* found = dynamic_cast<K*>(child); found && found->init.name == name)
            return found;
        if (auto* plain = qobject_cast<QWidget*>(child))
            if (K* found = FindNamed<K>(*plain, name))
                return found;
    }
    return nullptr;
}

} // namespace guitest
