#include "core/forms/ControlType.h"
#include "core/forms/IfrWalk.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/support/Languages.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "tests/variables/SetupVariables.h"
#include "ui/FrameObject.h"
#include "ui/controls/RtcAlarm.h"

namespace {

using namespace testing_variables;

// The platform's five alarm questions on the "Setup" variable, each a byte from offset 2 on, with its own texts.
class RtcAlarm : public WidgetFixture {
protected:
    RtcAlarm()
    {
        UseOwnStrings();
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        const char16_t* prompts[] = {u"RTC Alarm Power On", u"  RTC Alarm Date", u"  RTC Alarm Hour",
                                     u"  RTC Alarm Minute", u"  RTC Alarm Second"};
        records[0] = Switch(prompts[0], 2);
        for (u16 k = 1; k < 5; ++k)
            records[k] = Question(prompts[k], u16(2 + k));
        frame.layout = Graphics()->layout->frames[0];
    }
    ~RtcAlarm() override
    {
        for (HiiHandle package : packages)
            Hii().database->RemovePackageList(Hii().database, package);
    }

    SetupControlRecord Question(std::u16string_view prompt, u16 offset)
    {
        IfrBuilder ifr;
        ifr.Numeric({.prompt = IfrText(prompt), .id = QuestionId(0x40 + offset), .varStore = 1, .offset = offset},
                    IfrNumericSize::Size1, {.minimum = 0, .maximum = 59, .step = 1});
        return Publish(ifr, offset, ControlType::Numeric);
    }

    // The enabling question as the platform's forms give it: an option between off and on.
    SetupControlRecord Switch(std::u16string_view prompt, u16 offset)
    {
        IfrBuilder ifr;
        ifr.OneOf({.prompt = IfrText(prompt), .id = QuestionId(0x40 + offset), .varStore = 1, .offset = offset},
                  IfrNumericSize::Size1, [&] {
                      ifr.Option(u"Disabled", 0, IfrOptionFlags::Default);
                      ifr.Option(u"Enabled", 1);
                  });
        return Publish(ifr, offset, ControlType::OneOf);
    }

    SetupControlRecord Publish(const IfrBuilder& ifr, u16 offset, ControlType type)
    {
        forms.push_back(*IfrSource::CopyOf(ifr.Opcodes()));
        Guid listGuid = "9F8E7D6C-5B4A-4392-A1B0-C9D8E7F6A5B4"_guid;
        listGuid.data1 += offset;
        const auto list = ifr.PackageList(listGuid);
        HiiHandle package = nullptr;
        EXPECT_EQ(
            Hii().database->NewPackageList(
                Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()), nullptr, &package),
            EFI_SUCCESS);
        packages.push_back(package);
        SetupControlRecord record{.package = package, .variableIndex = Variable::Setup};
        record.flags = ControlFlags::Valid;
        record.controlType = std::to_underlying(type);
        record.question = reinterpret_cast<u64>(forms.back()->View().data());
        record.width = record.valueWidth = 1;
        return record;
    }

    static std::vector<u8> SetupBytes() { return ValueOf(Variable::Setup); }

    SetupVariables variables;
    std::vector<std::shared_ptr<IfrSource>> forms;
    std::vector<HiiHandle> packages;
    std::array<SetupControlRecord, 5> records{};
    FrameObject frame;
};

TEST_F(RtcAlarm, TheDayShowsAsEveryDayOrAnOrdinal)
{
    RtcAlarmItem item;
    item.hour = 7;
    item.minute = 30;
    const struct {
        u8 day;
        std::u16string_view text;
    } cases[] = {
        {0, u"Every day, 07:30:00 "}, {1, u"1st, 07:30:00 "},   {2, u"2nd, 07:30:00 "},   {3, u"3rd, 07:30:00 "},
        {4, u"4th, 07:30:00 "},       {11, u"11th, 07:30:00 "}, {12, u"12th, 07:30:00 "}, {13, u"13th, 07:30:00 "},
        {21, u"21st, 07:30:00 "},     {22, u"22nd, 07:30:00 "}, {23, u"23rd, 07:30:00 "}, {31, u"31st, 07:30:00 "},
    };
    for (const auto& row : cases) {
        item.day = row.day;
        EXPECT_EQ(item.SummaryText(), row.text) << int(row.day);
    }

    // Another language writes the day its own way.
    SetCurrentLanguage("de-DE");
    item.day = 21;
    EXPECT_EQ(item.SummaryText(), u"21., 07:30:00 ");
    item.day = 0;
    EXPECT_EQ(item.SummaryText(), u"Jeden Tag, 07:30:00 ");
    SetCurrentLanguage(EnglishLanguage);
}

TEST_F(RtcAlarm, TheValuesAreReadFromTheQuestionsInWhateverOrderTheyCame)
{
    ASSERT_EQ(VariableCache().WriteValue(Variable::Setup, 2, std::vector<u8>{1, 21, 6, 45, 9}), EFI_SUCCESS);
    RtcAlarmItem item;
    item.record = records[0];
    item.AttachDetail(RtcAlarmItem::Detail::Second, records[4]);
    item.AttachDetail(RtcAlarmItem::Detail::Hour, records[2]);
    item.AttachDetail(RtcAlarmItem::Detail::Day, records[1]);
    item.AttachDetail(RtcAlarmItem::Detail::Minute, records[3]);
    item.ReadValues();
    EXPECT_EQ(item.SummaryText(), u"21st, 06:45:09 ");
    EXPECT_EQ(item.enable, 1);
    // A change made elsewhere shows at the next read.
    ASSERT_EQ(VariableCache().WriteValue(Variable::Setup, 4, std::vector<u8>{23}), EFI_SUCCESS);
    item.ReadValues();
    EXPECT_EQ(item.hour, 23);
}

TEST_F(RtcAlarm, AValueIsWrittenAtItsQuestionsPlaceAndWidth)
{
    ASSERT_EQ(VariableCache().WriteValue(Variable::Setup, 0, std::vector<u8>(8, 0)), EFI_SUCCESS);
    ASSERT_EQ(WriteRecordValue(records[3], 0x1234), EFI_SUCCESS);
    EXPECT_EQ(SetupBytes()[5], 0x34);
    EXPECT_EQ(SetupBytes()[6], 0);
    EXPECT_EQ(ReadRecordValue(records[3]), 0x34);
}

TEST_F(RtcAlarm, EnablingOpensTheDialogAndOnlyItsOkStoresTheAlarm)
{
    ASSERT_EQ(VariableCache().WriteValue(Variable::Setup, 2, std::vector<u8>{0, 9, 9, 9, 9}), EFI_SUCCESS);
    for (const SetupControlRecord& record : records)
        ASSERT_NE(AddRtcAlarmControl(frame, record), AlarmRecord::Other);
    ASSERT_EQ(frame.Count(), 1u) << "one line for the five questions";
    auto& item = static_cast<RtcAlarmItem&>(*frame.Control(0));
    item.SetFocus(true);
    ASSERT_EQ(item.Draw(), EFI_SUCCESS);
    const auto alarm = [] {
        const std::vector<u8> bytes = SetupBytes();
        return std::vector<u8>(bytes.begin() + 2, bytes.begin() + 7);
    };
    // As the page's loop hands on an action and then draws.
    const auto press = [&](ActionObject& action) {
        const EFI_STATUS status = item.HandleAction(action);
        static_cast<void>(item.Draw());
        return status;
    };
    const auto chooseEnabled = [&] {
        ASSERT_EQ(press(Enter()), EFI_SUCCESS);
        ASSERT_TRUE(item.popupOpen) << "the option list";
        press(Key(ScanCode::Down));
        press(Enter());
        ASSERT_TRUE(item.expanded) << "the alarm's dialog";
    };

    chooseEnabled();
    EXPECT_EQ(alarm(), (std::vector<u8>{0, 9, 9, 9, 9})) << "nothing is stored while the dialog is open";
    press(Key(ScanCode::Escape));
    EXPECT_FALSE(item.expanded);
    EXPECT_EQ(alarm(), (std::vector<u8>{0, 9, 9, 9, 9})) << "a cancel stores nothing";

    // Only the time is typed; the day that the dialog shows, today's, goes with it.
    machine_.Clock().SetWallClock({.year = 2026, .month = 12, .day = 21, .hour = 18, .minute = 2, .second = 0});
    chooseEnabled();
    for (const char16_t key : std::u16string_view(u"\t07\t30\t05\t"))
        press(Key(ScanCode::Null, key));
    ASSERT_EQ(item.focusIndex, DateTimeFocus::Ok);
    press(Enter());
    EXPECT_FALSE(item.expanded);
    EXPECT_EQ(alarm(), (std::vector<u8>{1, 21, 7, 30, 5}));
    EXPECT_EQ(item.SummaryText(), u"21st, 07:30:05 ");

    // Choosing it again while it is on opens the dialog again, and changes nothing until Ok.
    ASSERT_EQ(press(Enter()), EFI_SUCCESS);
    press(Enter());
    EXPECT_TRUE(item.expanded);
    EXPECT_EQ(alarm(), (std::vector<u8>{1, 21, 7, 30, 5}));
    press(Key(ScanCode::Escape));

    // Off is stored at once; the day and time stay for the next time.
    ASSERT_EQ(press(Enter()), EFI_SUCCESS);
    press(Key(ScanCode::Up));
    press(Enter());
    EXPECT_FALSE(item.expanded);
    EXPECT_EQ(alarm(), (std::vector<u8>{0, 21, 7, 30, 5}));
}

TEST_F(RtcAlarm, ADetailWithoutItsEnablingQuestionStaysAControlOfItsOwn)
{
    EXPECT_EQ(AddRtcAlarmControl(frame, records[2]), AlarmRecord::Other);
    EXPECT_EQ(AddRtcAlarmControl(frame, Question(u"RTC Alarm Hour", 9)), AlarmRecord::Other) << "the prompt is whole";
    EXPECT_EQ(frame.Count(), 0u);
}

}  // namespace
