#pragma once

// The program folder of the sources, the showcase modules whose pages use every kind, and
// finding a page's objects by control name.

#include "model/DescriptionFiles.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace guitest {

inline const std::string kProgramFolder = SONVARD_SOURCE_DIR "/data";
// Descriptions and pages of four modules (types 4101 to 4104) made to show every kind of page
// object; they are no products of the line.
inline const std::string kShowcaseFolder = SONVARD_SOURCE_DIR "/tests/data/showcase";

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
