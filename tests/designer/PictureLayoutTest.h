#pragma once

// A shown designer whose layouts of bitmaps are read from text, with what it tells the user kept,
// and its bitmaps.

#include "DesignerTestSupport.h"
#include "base/XmlReading.h"
#include "designer/BildCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "rack/Geometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace designer_test {

class PictureLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = ShownDesigner();
        window->Inform = [this](const QString& text) { told.push_back(text.toStdString()); };
    }
    void TearDown() override
    {
        window.reset();
        rack::SetPixelsPerMetre(100.0f);
    }

    void Read(const std::string& layout)
    {
        pugi::xml_document document;
        ASSERT_TRUE(base::LoadXml(document, layout));
        window->ParseXML(document.child("GUI-Objects"));
    }

    std::vector<designer::BildCtrl*> Bitmaps() const
    {
        std::vector<designer::BildCtrl*> bitmaps;
        for (const auto& tile : window->Tiles())
            if (auto* bitmap = dynamic_cast<designer::BildCtrl*>(tile.data()))
                bitmaps.push_back(bitmap);
        return bitmaps;
    }

    // The bitmap holds its picture at the size it is drawn now.
    static bool IsHeld(const designer::BildCtrl& bitmap)
    {
        return !bitmap.Image().isNull() && !bitmap.IsRescalingPicture() &&
               bitmap.Image().size() == bitmap.HeldPictureSize();
    }

    std::unique_ptr<designer::Sonvard3Test1> window;
    std::vector<std::string> told;
};

} // namespace designer_test
