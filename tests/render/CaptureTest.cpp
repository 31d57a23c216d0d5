#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "PostServicesProtocol.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "render/Capture.h"
#include "tests/firmware/FileTree.h"
#include "tests/firmware/GraphicsOutput.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiDatabase.h"

namespace {

u32 LittleEndian(const std::vector<u8>& bytes, usize at, usize size = 4)
{
    // Bytes are added from the lowest up, so 36 00 00 00 reads as 54. At most 4 bytes fit the
    // result, and at() throws when the file is too short.
    u32 value = 0;
    for (usize i = 0; i < size; ++i)
        value |= u32(bytes.at(at + i)) << (8 * i);
    return value;
}

class Capture : public testing::Test {
protected:
    Capture()
    {
        // Gives the long name 240305140709 (year, month, day, hour, minute, second) and the short
        // name 05140709, which leaves out year and month.
        machine_.Clock().SetWallClock({.year = 2024, .month = 3, .day = 5, .hour = 14, .minute = 7, .second = 9});
    }

    // Every pixel of the display gets a colour of its own place.
    void PaintScreen()
    {
        hosted::Display& display = machine_.Screen();
        for (u32 y = 0; y < display.Height(); ++y) {
            // Paints columns 0, 7, 14 and so on; the others keep what they showed. Among the
            // points compared later, the columns 0, 7 and 350 are painted ones.
            for (u32 x = 0; x < display.Width(); x += 7)
                display.Put(x, y, {u8(x), u8(y), u8(x ^ y), 0});
        }
    }

    Machine machine_;
};

TEST_F(Capture, TheFileOnTheStickHoldsTheScreenBottomRowFirst)
{
    hosted::FileTree& stick = machine_.AddUsbStick();
    machine_.Attach();
    PaintScreen();
    ASSERT_EQ(CaptureScreen(), EFI_SUCCESS);
    const auto file = stick.Read(u"\\240305140709.BMP");
    ASSERT_TRUE(file);
    const hosted::Display& display = machine_.Screen();
    const u32 width = display.Width();
    const u32 height = display.Height();
    // Rounds the row up to a multiple of 4 bytes by integer division.
    const u32 rowSize = (width * 3 + 3) / 4 * 4;
    ASSERT_EQ(file->size(), 54 + usize(rowSize) * height);
    EXPECT_EQ((*file)[0], 'B');
    EXPECT_EQ((*file)[1], 'M');
    EXPECT_EQ(LittleEndian(*file, 2), file->size());
    // The pixels begin behind a file header of 14 bytes and an info header of 40. The offsets from
    // 14 on belong to the info header: its own size, width, height, planes, bits per pixel and, at
    // 34, the size of the pixel data.
    EXPECT_EQ(LittleEndian(*file, 10), 54u);
    EXPECT_EQ(LittleEndian(*file, 14), 40u);
    EXPECT_EQ(LittleEndian(*file, 18), width);
    EXPECT_EQ(LittleEndian(*file, 22), height);
    EXPECT_EQ(LittleEndian(*file, 26, 2), 1u);
    EXPECT_EQ(LittleEndian(*file, 28, 2), 24u);
    EXPECT_EQ(LittleEndian(*file, 34), rowSize * height);
    for (const auto [x, y] : {std::pair<u32, u32>{0, 0}, {7, 3}, {width - 1, height - 1}, {350, 123}}) {
        const auto pixel = display.Pixel(x, y);
        // Rows are stored from the bottom up. With 768 rows, row 3 of the screen is row 764 of the
        // file, and the last one comes directly behind the headers.
        const usize at = 54 + usize(height - 1 - y) * rowSize + usize(x) * 3;
        // A pixel is stored as blue, green, red, and the fourth byte of the display's pixel is
        // dropped.
        EXPECT_EQ((std::array{(*file)[at], (*file)[at + 1], (*file)[at + 2]}),
                  (std::array{pixel.blue, pixel.green, pixel.red}))
            << x << "," << y;
    }
}

TEST_F(Capture, RowsArePaddedToFourBytes)
{
    machine_.Attach();
    // 1366 pixels take 4098 bytes, which is 2 short of a multiple of 4, so a stored row has 4100.
    std::vector<u32> pixels(1366 * 2, 0x123456);
    const auto file = EncodeCapturedBmp(pixels, 1366, 2);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 54u + 2 * 4100);
    EXPECT_EQ((*file)[54 + 4098], 0);
    // The second row starts after the padding, with the blue byte of 0x123456.
    EXPECT_EQ((*file)[54 + 4100], 0x56);
}

TEST_F(Capture, ConcatWithSpaceLeavesOutWhatIsMissing)
{
    EXPECT_EQ(ConcatWithSpace(u"Acme", u"Stick"), u"Acme Stick");
    EXPECT_EQ(ConcatWithSpace(u"", u"Stick"), u"Stick");
    // A null part is treated like an empty one, and the space appears only between two parts that
    // are there.
    EXPECT_EQ(ConcatWithSpace(nullptr, u"Stick"), u"Stick");
    EXPECT_EQ(ConcatWithSpace(u"Acme", nullptr), u"Acme");
    EXPECT_EQ(ConcatWithSpace(nullptr, nullptr), u"");
}

// Our string package, registered as the entry registers it, for the attached machine.
struct OwnStrings {
    // The installed interface points into this vector, so it must stay unchanged until the strings
    // are unregistered. The destructor body does that before the members go.
    std::vector<u8> package;
    explicit OwnStrings(Machine& machine)
    {
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        package.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // The language is stored before the registration, with the terminating zero that the
        // variable's format asks for.
        machine.Nvram().Write(u"PlatformLang", std::vector<u8>{'e', 'n', '-', 'U', 'S', 0});
        EXPECT_TRUE(InstallInterface(EfiHiiPackageListProtocol::Id, package.data(), machine.ImageHandle()));
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    }
    ~OwnStrings()
    {
        UnregisterOwnStrings();
        // The language list and the current language are global and would otherwise carry over
        // into the next test.
        LanguageList().clear();
        SetCurrentLanguage({});
    }
};

// The POST services' message box, as far as the capture uses it.
struct MessageBoxes {
    // Static because Show is a plain function without an object to write to. The texts stay until
    // the next box, across tests too.
    static inline std::u16string title;
    static inline std::u16string message;
    static EFI_STATUS EFIAPI Show(const char16_t* boxTitle, const char16_t* text, u8, u8*)
    {
        title = boxTitle;
        message = text;
        return EFI_SUCCESS;
    }
    PostServicesProtocol protocol{.ShowPostMessageBox = Show};
};

TEST(CaptureReport, SaysWhereTheFileWentOrWhyThereIsNone)
{
    struct Case {
        const char* what;
        bool stick;
        bool readOnly;
        EFI_STATUS result;
        std::u16string message;
    };
    // The read-only stick is reported with the short name, since that is the last one tried. The
    // success message names the full path of the long one.
    const Case cases[] = {
        {"no stick", false, false, EFI_NOT_FOUND, u"Can not Detect USB Storage Device."},
        {"a read-only stick", true, true, EFI_NOT_FOUND, u"Can not Create File. : 05140709.BMP"},
        {"a stick", true, false, EFI_SUCCESS,
         u"Screen Snapshot Succeed. Image File is Saved in  []:[\\240305140709.BMP]\n"},
    };
    for (const Case& test : cases) {
        // Each case has its own machine. It is declared before the strings so that they are
        // unregistered while it still exists.
        Machine machine;
        machine.Clock().SetWallClock({.year = 2024, .month = 3, .day = 5, .hour = 14, .minute = 7, .second = 9});
        if (test.stick)
            machine.AddUsbStick().SetReadOnly(test.readOnly);
        machine.Attach();
        OwnStrings strings(machine);
        MessageBoxes boxes;
        ASSERT_TRUE(InstallProtocol(boxes.protocol));
        EXPECT_EQ(CaptureScreen(), test.result) << test.what;
        EXPECT_EQ(MessageBoxes::title, u"Screen Capture Status");
        EXPECT_EQ(MessageBoxes::message, test.message) << test.what;
    }
}

TEST_F(Capture, TakesTheShortNameWhenTheStickRefusesTheLongOne)
{
    hosted::FileTree& stick = machine_.AddUsbStick();
    machine_.Attach();
    // The 1 limits the refusal to a single write, so the long name fails and the short one goes
    // through.
    stick.FailWrites(EFI_WRITE_PROTECTED, 1);
    ASSERT_EQ(CaptureScreen(), EFI_SUCCESS);
    EXPECT_TRUE(stick.Exists(u"\\05140709.BMP"));
    EXPECT_FALSE(stick.Exists(u"\\240305140709.BMP"));
}

TEST_F(Capture, AFailedWriteIsReportedAsAFailure)
{
    hosted::FileTree& stick = machine_.AddUsbStick();
    // The file exists beforehand, so nothing has to be created and the failure falls on writing
    // the picture.
    stick.Write(u"\\240305140709.BMP", {});
    machine_.Attach();
    OwnStrings strings(machine_);
    MessageBoxes boxes;
    ASSERT_TRUE(InstallProtocol(boxes.protocol));
    stick.FailWrites(EFI_DEVICE_ERROR);
    // The device's own status is passed on, unlike the EFI_NOT_FOUND of a stick on which no file
    // can be created.
    EXPECT_EQ(CaptureScreen(), EFI_DEVICE_ERROR);
    EXPECT_EQ(MessageBoxes::message, u"The image file could not be written.");
}

// A display that cannot be read back, as some adapters answer.
EFI_STATUS EFIAPI UnreadableBlt(EfiGraphicsOutputProtocol*, EfiGraphicsOutputBltPixel*, BltOperation operation, usize,
                                usize, usize, usize, usize, usize, usize)
{
    // Only reading the display back fails; fills and copies to it report success.
    return operation == BltOperation::VideoToBltBuffer ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

TEST_F(Capture, AScreenThatCannotBeReadIsReportedAsSuch)
{
    hosted::FileTree& stick = machine_.AddUsbStick();
    machine_.Attach();
    OwnStrings strings(machine_);
    MessageBoxes boxes;
    ASSERT_TRUE(InstallProtocol(boxes.protocol));
    machine_.Screen().Protocol()->Blt = UnreadableBlt;
    // The first capture looks for the stick, which leaves the text of a missing one behind: it is not what happened.
    EXPECT_EQ(CaptureScreen(), EFI_DEVICE_ERROR);
    EXPECT_EQ(MessageBoxes::message, u"Screen Snapshot Failed.");
    // The fallback has one byte, so a missing file fails this check: the file must exist and be
    // empty.
    EXPECT_EQ(stick.Read(u"\\240305140709.BMP").value_or(std::vector<u8>{1}).size(), 0u) << "no picture in the file";
}

}  // namespace
