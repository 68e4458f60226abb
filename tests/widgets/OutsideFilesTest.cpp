// Pictures and files read for the widgets: a folder or a pipe named where a picture should be is
// refused at once; a picture is decoded from its bytes, whatever its suffix says.

#include "widgets/OutsideFiles.h"

#include "support/PipeWatch.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(OutsideFilesTest, PicturesAreReadFromRegularFilesOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    ASSERT_TRUE(picture.save(folder.filePath("p.png"), "PNG"));
    ASSERT_TRUE(picture.save(folder.filePath("named.jpg"), "PNG"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("d.png"));
    testsupport::PipeWatch pipe(folder.filePath("pipe.png").toStdString());
    ASSERT_TRUE(pipe.IsMade());

    EXPECT_EQ(widgets::ReadImageFile(folder.filePath("p.png")).size(), QSize(3, 2));
    EXPECT_EQ(widgets::ReadImageFile(folder.filePath("named.jpg")).pixelColor(1, 1), QColor(10, 20, 30))
        << "the bytes tell the format";
    QString error;
    for (const char* name : {"d.png", "pipe.png", "none.png"}) {
        EXPECT_TRUE(widgets::ReadImageFile(folder.filePath(name), &error).isNull()) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    QByteArray bytes = "before";
    EXPECT_FALSE(widgets::ReadWholeFile(folder.filePath("p.png"), bytes, 10)) << "above the bound";
    EXPECT_EQ(bytes, "before");
    EXPECT_FALSE(pipe.ReaderWaited());
}

} // namespace
