// A device page's bitmap editor and the rack designer decode their pictures within one bound
// together: a picture the editor loads waits while the designer's decodes hold the room, and comes
// in once they give it back.

#include "DesignerTestSupport.h"
#include "designer/PictureWorkers.h"
#include "designer/Sonvard3Test1.h"
#include "pictures/DecodeGate.h"
#include "pictures/PictureBounds.h"
#include "widgets/MyDrawControl.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace bitmap_editor_decodes {

class ChosenFile : public BitmapFileDialogs {
public:
    explicit ChosenFile(QString path) : path_(std::move(path)) {}
    QString OpenFile(const Request&) override { return path_; }
    QString SaveFile(const Request&) override { return {}; }
    void ShowError(const QString&) override {}

private:
    QString path_;
};

TEST(BitmapEditorBesideTheDesigner, ItsPictureWaitsForTheRoomTheDesignersDecodesHold)
{
    const std::unique_ptr<designer::Sonvard3Test1> window = designer_test::ShownDesigner();
    const std::shared_ptr<pictures::DecodeGate> gate = window->PictureWorkers().Gate();
    std::optional<pictures::DecodeGate::Pass> designersDecodes = gate->Enter(pictures::kMaxDecodingBytes, {});
    ASSERT_TRUE(designersDecodes);

    // A white pixel at (1, 0) of an 8 x 2 picture.
    QTemporaryDir dir;
    QImage picture(8, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixelColor(1, 0, Qt::white);
    ASSERT_TRUE(picture.save(dir.filePath("picture.png")));
    MyDrawControl editor;
    editor.SetFileDialogs(std::make_unique<ChosenFile>(dir.filePath("picture.png")));
    editor.SetBitmapSize(8, 2);
    editor.ShowMenu(true);
    editor.resize(600, 100);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QWindow* frame = editor.windowHandle();
    QPushButton& load = editor.GetButton(MyDrawControl::kLoad);
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->mapFromGlobal(load.mapToGlobal(load.rect().center())));
    QTest::mouseMove(frame, QPoint(590, 90));

    ASSERT_TRUE(QTest::qWaitFor([&gate] { return gate->Waiting() == 1; }, 30000))
        << "the editor's read does not wait for the designer's decodes";
    EXPECT_TRUE(editor.IsLoading());
    designersDecodes.reset();
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return !editor.IsLoading(); }, 30000));
    std::vector<std::uint32_t> words;
    editor.GetBitmap(words);
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0x4D300802, 0x02000000, 0}));
}

} // namespace bitmap_editor_decodes
