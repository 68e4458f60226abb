// Pictures and layouts the rack designer cannot take whole, in the main window as a user meets
// them: picture files dragged onto the sheet through the window system and one chosen in a
// bitmap's file field are refused with the reason and the size that counts; a layout opened from
// a file that holds more elements than the sheet does asks before a save over that file and lets
// the user choose another name. The messages are left as pictures for people to look at.
//
// A system file whose layout holds large pictures opens while the window answers: a watch pings
// its event loop and keeps the longest time it went unanswered; the sheet shows the busy cursor
// and the designer's status bar how many pictures are in while they load, every picture lands in
// its own bitmap, and a save while they load keeps every picture as the file held it. The pictures
// are made here, a few of a few megabytes so that the test stays quick; for a measure by hand,
// SONVARD_LAYOUT_PICTURES="24x2200" makes 24 pictures of 2200 x 2200 pixels (14.5 MB each), and
// the figures are printed.

#include "../app/MainWindowFixture.h"
#include "../app/ModalAnswers.h"
#include "../app/ModalSteps.h"
#include "../designer/DesignerTestSupport.h"
#include "designer/BildCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/PictureWorkers.h"
#include "designer/PropertiesWindow.h"
#include "designer/Sonvard3Test1.h"
#include "pictures/MegabytesText.h"
#include "pictures/PictureBounds.h"
#include "rack/ElementXml.h"
#include "rack/LayoutBudget.h"
#include "rack/PropertiesC.h"
#include "sysfile/SystemFileStore.h"

#include <QDir>
#include <QFileInfo>
#include <QDockWidget>
#include <QDrag>
#include <QFile>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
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
    // user's do). The action the sheet took. A drag whose drop never reached the sheet's window
    // (the X server placed the pointer elsewhere while the machine was starved) is made again:
    // what is tested is what the sheet does with a drop.
    Qt::DropAction DragFilesOnto(const QStringList& files, QPoint onCanvas)
    {
        DropsInto drops(*pane_->window());
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const Qt::DropAction action = DragFilesOnceOnto(files, onCanvas);
            if (drops.Seen() > 0)
                return action;
            std::printf("the drag's drop did not reach the window (attempt %d)\n", attempt);
        }
        return Qt::IgnoreAction;
    }

    // Counts the drops delivered to the widgets of one window.
    class DropsInto : public QObject {
    public:
        explicit DropsInto(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
        ~DropsInto() override { qApp->removeEventFilter(this); }
        int Seen() const { return seen_; }

    protected:
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (event->type() == QEvent::Drop && widget && widget->window() == &window_)
                ++seen_;
            return false;
        }

    private:
        QWidget& window_;
        int seen_ = 0;
    };

    Qt::DropAction DragFilesOnceOnto(const QStringList& files, QPoint onCanvas)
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

QImage Noise(int width, int height, unsigned seed = 11)
{
    QImage noise(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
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
    const QString progressive = folder + "/progressive.jpg";
    {
        QFile file(progressive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(designer_test::ProgressiveJpegHead(7000, 7000));
    }
    const auto fileSize = [](const QString& file) { return pictures::MegabytesText(QFileInfo(file).size()); };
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
        // Its decoder would keep the coefficients of the whole picture: 4:2:0 over 438 x 438 blocks of
        // 16 x 16, 1,151,064 blocks of 128 bytes.
        {progressive, "refused_decode_too_large.png",
         "progressive.jpg is 7000 x 7000 pixels and takes 140.6 MB to decode: a picture may take at most 128 MB to "
         "decode."},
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
    EXPECT_EQ(bitmap->PictureSize(), small.size()) << "the bitmap keeps its picture";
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

struct PictureSet {
    int count = 4;
    int side = 1200; // a picture of noise takes about 3 bytes a pixel as PNG: 4.1 MB
};

PictureSet ChosenPictures()
{
    PictureSet set;
    if (const char* chosen = std::getenv("SONVARD_LAYOUT_PICTURES"))
        std::sscanf(chosen, "%dx%d", &set.count, &set.side);
    return set;
}

std::string PictureName(int i) { return "picture " + std::to_string(i); }

// Turns with the event loop every few milliseconds, each time noting what the user sees: the
// turns it takes while a phase shows are the window answering meanwhile.
class AnswerWatch {
public:
    explicit AnswerWatch(std::function<void()> look) : look_(std::move(look))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look_(); });
        timer_.start();
    }

private:
    std::function<void()> look_;
    QTimer timer_;
};

class LayoutPicturesTest : public DesignerPicturesFlowTest {
protected:
    void SetUp() override
    {
        DesignerPicturesFlowTest::SetUp();
        prompter_ = app::Prompter(false);
    }

    // A system file whose layout holds the pictures, each in a bitmap of its own named after it.
    void WriteLayout(const std::string& path, const PictureSet& set)
    {
        for (int i = 0; i < set.count; ++i)
            pictures_.push_back(designer::KeptForm(Noise(set.side, set.side, unsigned(i + 1))));
        WritePictures(path, pictures_);
    }
    // Each picture in a bitmap of 1 m, six to a row.
    void WritePictures(const std::string& path, const std::vector<QByteArray>& pictures)
    {
        std::string text = window_->SaveSystemFile();
        text.resize(text.find("<GUI-Objects"));
        text += "<GUI-Objects>";
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const std::string place = "<ScreenSizeV cx=\"1\" cy=\"1\"/><PosV x=\"" + std::to_string(i % 6 * 1.5) +
                                      "\" y=\"" + std::to_string(i / 6 * 1.5) + "\"/>";
            const std::string name = PictureName(static_cast<int>(i));
            text += "<BitmapCtrl><Name>" + name + "</Name><Filename>/stage/" + name + ".png</Filename><Bild>";
            rack::AppendHex(text, std::string_view(pictures[i].constData(), size_t(pictures[i].size())));
            text += "</Bild>" + place + "</BitmapCtrl>";
        }
        text += "</GUI-Objects>";
        std::string error;
        ASSERT_TRUE(sysfile::WriteSystemFile(path, std::move(text), Keys(), error)) << error;
    }
    // Whether the sheet holds count bitmaps, each showing its picture.
    bool AllShown(int count) const
    {
        const auto bitmaps = BitmapsByName();
        return int(bitmaps.size()) == count && !designer_test::IsBusy(Designer().Canvas()) &&
               std::all_of(bitmaps.begin(), bitmaps.end(), [](const auto& b) { return !b.second->Image().isNull(); });
    }

    // The picture bytes of each bitmap of a saved file, by name.
    std::map<std::string, std::string> SavedPictures(const std::string& path)
    {
        std::string text, error;
        EXPECT_TRUE(sysfile::ReadSystemFile(path, Keys(), text, error)) << error;
        pugi::xml_document document;
        document.load_buffer_inplace(text.data(), text.size());
        std::map<std::string, std::string> saved;
        for (pugi::xml_node bitmap : document.child("GUI-Objects").children("BitmapCtrl")) {
            std::string bytes;
            EXPECT_TRUE(rack::FromHex(bitmap.child_value("Bild"), bytes, pictures::kMaxImageBytes));
            saved[bitmap.child_value("Name")] = std::move(bytes);
        }
        return saved;
    }

    std::map<std::string, designer::BildCtrl*> BitmapsByName() const
    {
        std::map<std::string, designer::BildCtrl*> bitmaps;
        for (const auto& tile : Designer().Tiles())
            if (auto* bitmap = dynamic_cast<designer::BildCtrl*>(tile.data()))
                bitmaps[bitmap->GetName()] = bitmap;
        return bitmaps;
    }

    // The designer's count of the pictures in, while it shows.
    const QProgressBar* ShownProgress() const
    {
        const auto* bar = Designer().statusBar()->findChild<QProgressBar*>("PicturesLoading");
        return bar && bar->isVisible() ? bar : nullptr;
    }

    void Open(const std::string& path)
    {
        ModalAnswers answers;
        answers.Box(QMessageBox::No).File(path); // the clearing question, then the file chooser
        window_->ExportImportSystem(false);
        ASSERT_TRUE(answers.AllAnswered());
        ASSERT_EQ(answers.Unexpected(), 0);
    }

    sysfile::SystemFileKeys Keys() const { return {identity_.FileKey, false}; }

    std::vector<QByteArray> pictures_;
};

// The file opens while the window answers: the busy cursor shows while the file is read, then the
// sheet is busy and the count of pictures shows until the last picture is in, each in its own
// bitmap; its loop turns meanwhile, again and again while the file is read (counted, not timed: how
// long it went without a turn is a benchmark's figure, bench_designer_pictures).
TEST_F(LayoutPicturesTest, ALayoutWithLargePicturesOpensWhileTheWindowAnswers)
{
    const PictureSet set = ChosenPictures();
    const std::string path = Path("pictures.dsy");
    ASSERT_NO_FATAL_FAILURE(WriteLayout(path, set));
    QApplication::processEvents();
    designer_test::ResetPeakMemory();
    int readingTurns = 0; // of the event loop, while the file was read
    int busyTurns = 0;    // while the pictures loaded
    bool progressSeen = false;
    bool readingShown = false;
    QElapsedTimer readingFor;
    bool picturesShown = false;
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/designer");
    const auto leaveScreen = [](const char* name) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString(SONVARD_BINARY_DIR "/test-output/designer/") +
                                                             name);
    };
    AnswerWatch watch([&] {
        // The file's progress window once it has shown a while: the window system has drawn it.
        const auto* reading = window_->findChild<QProgressDialog*>("WorkProgress");
        if (!reading || !reading->isVisible())
            readingFor.invalidate();
        else if (!readingFor.isValid())
            readingFor.start();
        else if (readingFor.elapsed() > 300 && !readingShown) {
            readingShown = true;
            leaveScreen("layout_file_reading.png");
        }
        const QCursor* everywhere = QGuiApplication::overrideCursor();
        readingTurns += everywhere && everywhere->shape() == Qt::BusyCursor;
        const bool busy = designer_test::IsBusy(Designer().Canvas());
        busyTurns += busy;
        const QProgressBar* progress = ShownProgress();
        progressSeen |= progress != nullptr;
        if (busy && progress && progress->value() > 0 && !picturesShown) {
            picturesShown = true;
            leaveScreen("layout_pictures_loading.png");
        }
    });
    ASSERT_NO_FATAL_FAILURE(Open(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllShown(set.count); }, 60000)) << "the pictures did not come in";
    std::printf("%d pictures of %d x %d: the window's loop turned %d times while the file was read and %d times "
                "while the pictures loaded; peak memory %ld MB\n",
                set.count, set.side, set.side, readingTurns, busyTurns, designer_test::MemoryKilobytes("VmHWM:") / 1024);

    EXPECT_GE(readingTurns, 2) << "the window did not answer while the file was read";
    EXPECT_GE(busyTurns, 1) << "the window did not answer while its pictures loaded";
    EXPECT_TRUE(progressSeen) << "no count of the pictures in showed while they loaded";
    EXPECT_TRUE(QTest::qWaitFor([this] { return ShownProgress() == nullptr; }, 5000)) << "the count stays once all are in";
    // Each bitmap of 1 m holds its picture at the 100 pixels it is drawn at (104 in steps of 8).
    const auto bitmaps = BitmapsByName();
    for (int i = 0; i < set.count; ++i) {
        const auto found = bitmaps.find(PictureName(i));
        ASSERT_NE(found, bitmaps.end()) << i;
        EXPECT_EQ(found->second->PictureSize(), QSize(set.side, set.side)) << PictureName(i);
        const int held = std::min(104, set.side);
        EXPECT_EQ(found->second->Image().size(), QSize(held, held)) << PictureName(i);
    }
}

// Saved while its pictures still load, the file holds every picture as the opened file held it.
TEST_F(LayoutPicturesTest, ASaveWhileThePicturesLoadKeepsThem)
{
    PictureSet set;
    set.count = 6;
    const std::string path = Path("pictures.dsy");
    ASSERT_NO_FATAL_FAILURE(WriteLayout(path, set));
    ASSERT_NO_FATAL_FAILURE(Open(path));
    EXPECT_TRUE(designer_test::IsBusy(Designer().Canvas())) << "the pictures were in before the save";
    const std::string saved = Path("saved.dsy");
    ModalAnswers answers;
    answers.File(saved);
    window_->ExportImportSystem(true);
    ASSERT_TRUE(answers.AllAnswered());
    const auto pictures = SavedPictures(saved);
    ASSERT_EQ(pictures.size(), size_t(set.count));
    for (int i = 0; i < set.count; ++i)
        EXPECT_TRUE(pictures.at(PictureName(i)) == pictures_[size_t(i)].toStdString()) << PictureName(i);
    ASSERT_TRUE(designer_test::WaitUntilTakenIn(Designer().Canvas()));
}

// A file opened while another's pictures still decode does not wait for them: opening it clears
// the first file's layout, whose decodes stop, those waiting for their room never entering the
// gate, and the 4 small pictures of the second come in, though 12 large ones (5792 x 5792 pixels of
// one colour) were opened before. How long they take is a benchmark's figure
// (bench_designer_pictures: a layout of 4 read right after one of 12 began, against 4 alone).
TEST_F(LayoutPicturesTest, AFileOpenedWhileAnothersPicturesDecodeIsNotHeldByThem)
{
    QImage plain(5792, 5792, QImage::Format_RGB32);
    plain.fill(QColor(30, 60, 120));
    const QByteArray large = designer::KeptForm(plain);
    plain = QImage();
    const std::string twelve = Path("twelve.dsy");
    const std::string four = Path("four.dsy");
    ASSERT_NO_FATAL_FAILURE(WritePictures(twelve, std::vector<QByteArray>(12, large)));
    ASSERT_NO_FATAL_FAILURE(WritePictures(four, std::vector<QByteArray>(4, designer::KeptForm(Noise(100, 100)))));

    ASSERT_NO_FATAL_FAILURE(Open(twelve));
    QThreadPool& workers = Designer().PictureWorkers().Pool();
    const pictures::DecodeGate& gate = *Designer().PictureWorkers().Gate();
    const int busy = std::min(12, workers.maxThreadCount());
    ASSERT_TRUE(QTest::qWaitFor([&workers, busy] { return workers.activeThreadCount() >= busy; }))
        << "the large pictures' decodes did not start";
    ASSERT_LT(gate.Entries(), 12u) << "all large pictures had entered: none waits to be left out";
    ASSERT_NO_FATAL_FAILURE(Open(four));
    ASSERT_TRUE(QTest::qWaitFor([this] { return AllShown(4); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&workers] { return workers.activeThreadCount() == 0; }, 60000));
    EXPECT_LT(gate.Entries() - 4, 12u) << "every large picture's decode entered the gate once its layout was cleared";
}

} // namespace
