// Pictures and layouts the rack designer cannot take whole, in the main window as a user meets
// them: picture files dragged onto the sheet through the window system and one chosen in a
// bitmap's file field are refused with the reason and the size that counts; a layout opened from
// a file that holds more elements than the sheet does asks before a save over that file and lets
// the user choose another name. The messages are left as pictures for people to look at.

#include "../app/MainWindowFixture.h"
#include "../app/ModalSteps.h"
#include "../designer/DesignerTestSupport.h"
#include "designer/BildCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/PropertiesWindow.h"
#include "designer/Sonvard3Test1.h"
#include "rack/LayoutBudget.h"
#include "rack/PropertiesC.h"
#include "sysfile/SystemFileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QDockWidget>
#include <QDrag>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

const char* const kPictureFolder = SONVARD_BINARY_DIR "/test-output/designer";

// The modal dialogs of a command, each answered once as it comes: a step waits for a modal
// widget of its kind that no step answered yet. Actions that open another modal loop are queued.
class Dialogs {
public:
    // A message box: its text is kept and its picture left under name, then button is pressed.
    Dialogs& Box(QMessageBox::StandardButton button, const char* name = nullptr)
    {
        return add([this, button, name](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            texts.push_back(box->text().toStdString());
            if (name) {
                QDir().mkpath(kPictureFolder);
                EXPECT_TRUE(box->grab().save(QString(kPictureFolder) + "/" + name));
            }
            QPointer<QAbstractButton> pressed = box->button(button);
            QTimer::singleShot(0, [pressed] {
                if (pressed)
                    pressed->click();
            });
            return true;
        });
    }
    // A file dialog: the path typed in and accepted as a user does (a file that exists is then
    // asked about by the dialog itself).
    Dialogs& File(const std::string& path)
    {
        return add([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return false;
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(QString::fromStdString(path));
            QPointer<QFileDialog> accepting(dialog);
            QTimer::singleShot(0, [accepting] {
                if (accepting)
                    static_cast<QDialog*>(accepting.data())->accept(); // as the Save button does
            });
            return true;
        });
    }

    // Runs the command with the answers; true when every one was used. A message may come after
    // the command returned (a picture refused once it is taken in).
    bool Run(const std::function<void()>& command)
    {
        ModalSteps run(std::move(steps_));
        command();
        (void)QTest::qWaitFor([&run] { return run.AllRan(); }, 20000);
        QTest::qWait(50);
        return run.AllRan();
    }

    std::vector<std::string> texts;

private:
    Dialogs& add(std::function<bool(QWidget*)> answer)
    {
        steps_.push_back([this, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == answered_)
                return false;
            if (!answer(modal))
                return false;
            answered_ = modal;
            return true;
        });
        return *this;
    }

    std::deque<ModalSteps::Step> steps_;
    QPointer<QWidget> answered_;
};

class DesignerPicturesFlowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window_ = open();
        pane_ = window_->findChild<QDockWidget*>("NewGroupManager");
        ASSERT_NE(pane_, nullptr);
        pane_->setFloating(true);
        pane_->move(20, 20);
        pane_->resize(1000, 720);
        pane_->show();
        pane_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pane_));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window_->EarlyClose();
        window_.reset();
    }

    designer::Sonvard3Test1& Designer() const { return window_->Designer().Designer(); }
    QWindow* Window() const { return pane_->window()->windowHandle(); }
    QPoint InWindow(QWidget& widget, QPoint at) const { return widget.mapTo(pane_->window(), at); }
    void Click(QWidget& widget, QPoint at)
    {
        QTest::mouseClick(Window(), Qt::LeftButton, {}, InWindow(widget, at));
        QApplication::processEvents();
    }
    std::string Path(const char* name) const { return userDir_.path().toStdString() + "/" + name; }
    std::size_t Bitmaps() const
    {
        std::size_t count = 0;
        for (const auto& tile : Designer().Tiles())
            count += tile && tile->GetTypeText() == "BitmapCtrl";
        return count;
    }

    // Drags files from another window onto a point of the sheet and drops them there: the
    // window system carries the drag (the pointer's moves and its release go through it, as a
    // user's do). The action the sheet took.
    Qt::DropAction DragFilesOnto(const QStringList& files, QPoint onCanvas)
    {
        QWidget source;
        source.setWindowTitle("files");
        source.setGeometry(1060, 40, 160, 120);
        source.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&source));
        QTest::mousePress(source.windowHandle(), Qt::LeftButton, {}, QPoint(40, 40));
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
        // On the heap, owned by its source: the window system may end a drag with deleteLater().
        auto* drag = new QDrag(&source);
        drag->setMimeData(data);
        const QPoint target = InWindow(Designer().Canvas(), onCanvas);
        QTimer::singleShot(0, [this, target] {
            for (const QPoint step : {QPoint(-40, 0), QPoint(-20, 0), QPoint(0, 0)})
                QTest::mouseMove(Window(), target + step);
            QTest::mouseRelease(Window(), Qt::LeftButton, {}, target);
        });
        return drag->exec(Qt::CopyAction);
    }

    std::unique_ptr<app::Sonvard3> window_;
    QDockWidget* pane_ = nullptr;
};

QImage Noise(int width, int height)
{
    QImage noise(width, height, QImage::Format_RGB32);
    std::mt19937 random(11);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random() | 0xFF000000u;
    }
    return noise;
}

// Picture files the layout refuses: dropped on the sheet, each is taken as a copy and, once read,
// refused with its reason and the size that counts, and nothing is added; chosen in a bitmap's
// file field, the bitmap stays as it was, its field shows the file it still has, and the user is
// told why.
TEST_F(DesignerPicturesFlowTest, ARefusedPictureSaysWhyWhereverItComesIn)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "a drag through the window system needs an X server (run under xvfb-run)";
    const QString folder = userDir_.path();
    const QString huge = folder + "/huge.png";
    std::ofstream(huge.toStdString(), std::ios::binary) << std::string((std::size_t(17) << 20) + 1, '\0');
    const QString wide = folder + "/wide.png";
    ASSERT_TRUE(QImage(9000, 20, QImage::Format_RGB32).save(wide));
    const QString photo = folder + "/photo.jpg";
    const QImage noise = Noise(2500, 2500);
    ASSERT_TRUE(noise.save(photo, "JPG", 50));
    const auto fileSize = [](const QString& file) { return rack::MegabytesText(QFileInfo(file).size()); };
    prompter_ = app::Prompter(false);

    const struct {
        QString file;
        const char* picture;
        std::string told;
    } refused[] = {
        {huge, "refused_file_too_large.png",
         "huge.png is a file of " + fileSize(huge) + " MB: a picture file may have at most 16 MB."},
        {wide, "refused_side_too_long.png",
         "wide.png is 9000 x 20 pixels: a picture may have at most 8192 pixels on a side."},
        {photo, "refused_kept_too_large.png",
         "photo.jpg is a file of " + fileSize(photo) + " MB, but the rack layout keeps its picture as PNG, which "
         "takes more than 16 MB: a picture may take at most 16 MB there."},
    };
    for (const auto& row : refused) {
        Dialogs dialogs;
        dialogs.Box(QMessageBox::Ok, row.picture);
        Qt::DropAction action = Qt::CopyAction;
        EXPECT_TRUE(dialogs.Run([&] { action = DragFilesOnto({row.file}, QPoint(200, 150)); }))
            << row.file.toStdString() << ": refused without a word";
        EXPECT_EQ(dialogs.texts, std::vector<std::string>{row.told});
        EXPECT_EQ(action, Qt::CopyAction) << row.file.toStdString();
        EXPECT_EQ(Bitmaps(), 0u) << row.file.toStdString();
    }

    // A picture that fits is taken, through the same way.
    const QString logo = folder + "/logo.png";
    QImage small(120, 60, QImage::Format_RGB32);
    small.fill(QColor(30, 60, 120));
    ASSERT_TRUE(small.save(logo));
    EXPECT_EQ(DragFilesOnto({logo}, QPoint(200, 150)), Qt::CopyAction);
    ASSERT_TRUE(designer_test::WaitUntilTakenIn(Designer().Canvas()));
    ASSERT_EQ(Bitmaps(), 1u);

    // The bitmap's file field: the file chooser beside it picks the picture that is too wide.
    auto* bitmap = dynamic_cast<designer::BildCtrl*>(Designer().Tiles().back().data());
    ASSERT_NE(bitmap, nullptr);
    Click(*bitmap, bitmap->rect().center());
    ASSERT_EQ(Designer().Canvas().Selection(), std::vector<designer::DCtrl*>{bitmap});
    designer::PropertiesWindow& properties = Designer().Properties();
    const int row = properties.RowOf(rack::Prop::Filename);
    ASSERT_GE(row, 0);
    QWidget* field = properties.Grid().cellWidget(row, 1);
    ASSERT_NE(field, nullptr);
    auto* chooser = field->findChild<QToolButton*>();
    auto* shown = field->findChild<QLineEdit*>("file");
    ASSERT_TRUE(chooser && shown);
    Dialogs dialogs;
    dialogs.File(wide.toStdString()).Box(QMessageBox::Ok, "refused_in_file_field.png");
    EXPECT_TRUE(dialogs.Run([&] { Click(*chooser, chooser->rect().center()); }));
    EXPECT_EQ(dialogs.texts,
              std::vector<std::string>{"wide.png is 9000 x 20 pixels: a picture may have at most 8192 pixels on a side."});
    EXPECT_EQ(bitmap->Image().size(), small.size()) << "the bitmap keeps its picture";
    EXPECT_EQ(bitmap->GetFilename(), "") << "a dropped picture names no file";
    EXPECT_EQ(shown->text().toStdString(), "") << "the field shows the file the bitmap has";
    QDir().mkpath(kPictureFolder);
    EXPECT_TRUE(pane_->grab().save(QString(kPictureFolder) + "/refused_in_file_field_pane.png"));

    // A picture that fits, chosen there: the bitmap shows it and the field names it once it is in.
    Dialogs choosing;
    choosing.File(logo.toStdString());
    EXPECT_TRUE(choosing.Run([&] { Click(*chooser, chooser->rect().center()); }));
    ASSERT_TRUE(designer_test::WaitUntilTakenIn(Designer().Canvas()));
    EXPECT_EQ(bitmap->GetFilename(), logo.toStdString());
    EXPECT_EQ(shown->text(), logo);
}

// A layout of 1200 labels opened from a file loads 1000 and says so; a save over that file asks
// once (the file dialog leaves it to the program), names how many elements it would lose and lets
// the user choose another name, so the file keeps them; saved over once the user agrees; a file
// opened whole is saved over after the file dialog's own question alone.
TEST_F(DesignerPicturesFlowTest, ASaveOverTheFileALayoutWasCutFromSaysWhatItLoses)
{
    const int labels = rack::kMaxLayoutElements + 200;
    std::string text = window_->SaveSystemFile();
    std::string layout = "<GUI-Objects>";
    for (int i = 0; i < labels; ++i)
        layout += "<TextCtrl><Name>label " + std::to_string(i) + "</Name><PosV x=\"1\" y=\"1\"/></TextCtrl>";
    text = text.substr(0, text.find("<GUI-Objects")) + layout + "</GUI-Objects>";
    const sysfile::SystemFileKeys keys{identity_.FileKey, false};
    const std::string source = Path("festival.dsy");
    std::string error;
    ASSERT_TRUE(sysfile::WriteSystemFile(source, text, keys, error)) << error;
    const auto labelsIn = [&keys](const std::string& file) {
        std::string read, error;
        EXPECT_TRUE(sysfile::ReadSystemFile(file, keys, read, error)) << error;
        std::size_t count = 0;
        for (std::size_t at = read.find("<TextCtrl>"); at != std::string::npos; at = read.find("<TextCtrl>", at + 1))
            ++count;
        return count;
    };
    prompter_ = app::Prompter(false);

    Dialogs opening;
    opening.Box(QMessageBox::No).File(source).Box(QMessageBox::Ok, "cut_layout_opened.png");
    ASSERT_TRUE(opening.Run([&] { window_->ExportImportSystem(false); }));
    ASSERT_EQ(opening.texts.size(), 2u);
    EXPECT_NE(opening.texts[1].find("the first 1000 were loaded, 200 were left out"), std::string::npos)
        << opening.texts[1];
    EXPECT_EQ(Designer().Tiles().size(), std::size_t(rack::kMaxLayoutElements));

    // Over the file it came from: one question, what the file would lose; another name is chosen,
    // and the file keeps all its labels.
    const std::string other = Path("festival 1000.dsy");
    Dialogs saving;
    saving.File(source).Box(QMessageBox::No, "cut_layout_save_over.png").File(other);
    ASSERT_TRUE(saving.Run([&] { window_->ExportImportSystem(true); })) << "saved over without a word";
    EXPECT_EQ(saving.texts, std::vector<std::string>{"festival.dsy holds 200 more texts, racks and bitmaps than the "
                                                     "rack layout could open from it: saving over it loses them."});
    EXPECT_EQ(labelsIn(source), std::size_t(labels));
    EXPECT_EQ(labelsIn(other), std::size_t(rack::kMaxLayoutElements));

    // Saved over once the user agrees; after that the file holds what the layout holds.
    Dialogs agreeing;
    agreeing.File(source).Box(QMessageBox::Yes);
    ASSERT_TRUE(agreeing.Run([&] { window_->ExportImportSystem(true); }));
    EXPECT_EQ(agreeing.texts.size(), 1u);
    EXPECT_EQ(labelsIn(source), std::size_t(rack::kMaxLayoutElements));
    // The name typed without its ending is the same file: the file dialog asks about it.
    Dialogs again;
    again.File(Path("festival")).Box(QMessageBox::Yes);
    ASSERT_TRUE(again.Run([&] { window_->ExportImportSystem(true); })) << "saved over without a word";
    ASSERT_EQ(again.texts.size(), 1u) << "only the file dialog's own question";
    EXPECT_NE(again.texts[0].find("festival.dsy already exists"), std::string::npos) << again.texts[0];
}

// Texts longer than the layout keeps (4096 bytes): opened from a file, they are cut, told and
// counted in the question before a save over that file; typed into a label's Name field, the text
// is cut on a whole character at once, the field shows what is kept and the user is told.
TEST_F(DesignerPicturesFlowTest, TextsLongerThanTheLayoutKeepsAreToldWhereTheyComeIn)
{
    const std::string longName(5000, 'n');
    std::string text = window_->SaveSystemFile();
    text = text.substr(0, text.find("<GUI-Objects")) + "<GUI-Objects><TextCtrl><Name>" + longName +
           "</Name><ScreenSizeV cx=\"2\" cy=\"0.5\"/><PosV x=\"1\" y=\"1\"/></TextCtrl><TextCtrl><Name>" +
           longName + "</Name><ScreenSizeV cx=\"2\" cy=\"0.5\"/><PosV x=\"1\" y=\"2\"/></TextCtrl></GUI-Objects>";
    const std::string source = Path("stage.dsy");
    std::string error;
    ASSERT_TRUE(sysfile::WriteSystemFile(source, text, {identity_.FileKey, false}, error)) << error;
    prompter_ = app::Prompter(false);

    Dialogs opening;
    opening.Box(QMessageBox::No).File(source).Box(QMessageBox::Ok);
    ASSERT_TRUE(opening.Run([&] { window_->ExportImportSystem(false); }));
    ASSERT_EQ(Designer().Tiles().size(), 2u);
    Dialogs saving;
    saving.File(source).Box(QMessageBox::Cancel, "cut_texts_save_over.png");
    ASSERT_TRUE(saving.Run([&] { window_->ExportImportSystem(true); })) << "saved over without a word";
    EXPECT_EQ(saving.texts, std::vector<std::string>{"stage.dsy holds 2 texts longer than 4096 bytes, which the rack "
                                                     "layout cut when it opened them: saving over it loses their "
                                                     "ends."});

    // "ü" takes two bytes: the bound falls inside the third.
    pane_->activateWindow(); // back from the message boxes
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane_));
    designer::DCtrl* label = Designer().Tiles().back().data();
    Click(*label, label->rect().center());
    ASSERT_EQ(Designer().Canvas().Selection(), std::vector<designer::DCtrl*>{label});
    designer::PropertiesWindow& properties = Designer().Properties();
    auto* name = qobject_cast<QLineEdit*>(properties.Grid().cellWidget(properties.RowOf(rack::Prop::Name), 1));
    ASSERT_NE(name, nullptr);
    Click(*name, name->rect().center());
    ASSERT_TRUE(name->hasFocus());
    name->setText(QString::fromStdString(std::string(4091, 'x') + "\u00fc\u00fc\u00fc")); // 4097 bytes, pasted
    Dialogs entering;
    entering.Box(QMessageBox::Ok, "cut_text_entered.png");
    ASSERT_TRUE(entering.Run([&] { QTest::keyClick(Window(), Qt::Key_Return); })) << "cut without a word";
    EXPECT_EQ(entering.texts, std::vector<std::string>{"The text has 4097 bytes: a text of the rack layout keeps at "
                                                       "most 4096 bytes, so its end was cut."});
    const std::string kept = std::string(4091, 'x') + "\u00fc\u00fc";
    EXPECT_EQ(label->GetName(), kept);
    EXPECT_EQ(name->text().toStdString(), kept);
}

} // namespace
