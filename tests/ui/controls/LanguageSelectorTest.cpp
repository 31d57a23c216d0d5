/*
 * Tests the language button in two ways: alone, against a hand-made question record, and on the
 * pages of a booted setup. The fixture builds its surroundings in order of dependence, from the
 * stored language through the forms and the variable cache to the selector itself. A choice then
 * travels from the popup through the selector's ValueChanged event to the fixture's handler, which
 * writes it to the variable cache, and the tests read the result back from NVRAM. Tests clear the
 * application's repaint flag before a choice, so that its state afterwards tells whether the
 * choice had an effect.
 */
#include "core/forms/IfrWalk.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/support/AccessLevel.h"
#include "core/support/Languages.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "tests/variables/SetupVariables.h"
#include "uefi/HiiDatabase.h"
#include "ui/ApplicationObject.h"
#include "ui/controls/LanguageSelector.h"
#include "ui/dialogs/ListBox.h"
#include "ui/widgets/Button.h"

namespace {

using namespace testing_variables;

// Appends the terminating zero, so "en-US" becomes six bytes; the comparisons with NVRAM therefore
// cover the terminator too.
std::vector<u8> Text(std::string_view text)
{
    std::vector<u8> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// The board's language question over the languages of the list, each option the language's place in it, and a
// language that the selector's table does not know.
class LanguageSelection : public WidgetFixture {
protected:
    LanguageSelection()
    {
        // Has to come before the cache is built below, because the cache takes the stored language
        // at Build; a test that changes the variable later frees and rebuilds the cache.
        machine_.Nvram().Write(u"PlatformLang", Text("en-US"));
        UseOwnStrings();
        // A language's place here is its option value below, so ja-JP is 2 in both; the two lists
        // must keep the same order.
        for (const char* code : {"en-US", "de-DE", "ja-JP", "tlh-KL"})
            LanguageList().push_back({.code = code});
        IfrBuilder ifr;
        ifr.OneOf({.prompt = u"System Language", .help = u"Chooses the language.", .id = 0x30, .varStore = 1},
                  IfrNumericSize::Size2, [&] {
                      const char16_t* names[] = {u"English", u"Deutsch", u"日本語", u"tlhIngan Hol"};
                      for (u16 index = 0; index < std::size(names); ++index)
                          ifr.Option(IfrText(std::u16string_view(names[index])), index);
                  });
        // The question record holds a bare address into these opcodes, so this copy has to live as
        // long as the selector uses the record.
        forms = *IfrSource::CopyOf(ifr.Opcodes());
        const auto list = ifr.PackageList("8E7D6C5B-4A39-4281-9F0E-D1C2B3A49586"_guid);
        EXPECT_EQ(
            Hii().database->NewPackageList(
                Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()), nullptr, &package),
            EFI_SUCCESS);
        // The id repeats the one given to the IFR question above, and the width of 2 below matches
        // its Size2; they have to change together.
        question = {.package = package, .variableIndex = Variable::Language, .questionId = 0x30};
        question.flags = ControlFlags::Valid;
        question.controlType = 6;
        question.question = reinterpret_cast<u64>(forms->View().data());
        question.width = question.valueWidth = 2;
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        auto app = TryMake<ApplicationObject>();
        EXPECT_TRUE(app.has_value());
        application = std::move(*app);
        auto made = TryMake<LanguageSelector>();
        EXPECT_TRUE(made.has_value());
        selector = std::move(*made);
        EXPECT_EQ(selector->Initialize(&question), EFI_SUCCESS);
        selector->SetPosition(585, 733);
        // Does the storing that the selector leaves to its event handler: without it a choice
        // would raise ValueChanged and nothing here would write the cache.
        selector->SetEventHandler([](ControlBase&, const ControlEvent& event) {
            if (event.kind == ControlEventKind::ValueChanged)
                EXPECT_EQ(VariableCache().WriteValue(event.variableIndex, event.offset, event.value), EFI_SUCCESS);
        });
    }
    // Takes things down in the reverse order of their making: the selector goes while the
    // application, the package and the opcodes still exist.
    ~LanguageSelection() override
    {
        selector.reset();
        application.reset();
        Hii().database->RemovePackageList(Hii().database, package);
    }

    // Opens the list from the button, moves the selection to the row and chooses it.
    void Choose(u16 row)
    {
        ASSERT_EQ(selector->Draw(), EFI_SUCCESS);
        selector->OpenLanguageList();
        ASSERT_NE(selector->Popup(), nullptr);
        selector->Draw();
        // Sets the row directly instead of pressing arrow keys; the Enter that follows goes to the
        // selector, which acts on its open popup.
        selector->Popup()->selected = row;
        EXPECT_EQ(selector->HandleAction(Enter()), EFI_SUCCESS);
        EXPECT_EQ(selector->Popup(), nullptr) << "the list closes";
    }

    SetupVariables variables;
    std::shared_ptr<IfrSource> forms;
    HiiHandle package = nullptr;
    SetupControlRecord question{};
    std::unique_ptr<ApplicationObject> application;
    std::unique_ptr<LanguageSelector> selector;
};

TEST_F(LanguageSelection, TheButtonShowsTheCurrentLanguagesCode)
{
    ASSERT_EQ(selector->Draw(), EFI_SUCCESS);
    EXPECT_EQ(selector->Label(), u"EN");
    // One entry for each listed language, in list order. The empty one belongs to tlh-KL, which is
    // why that language falls back to its option text further down.
    EXPECT_EQ(selector->nameIds, (std::vector<std::optional<u16>>{0, 3, 13, std::nullopt}));
    machine_.Nvram().Write(u"PlatformLang", Text("tlh-KL"));
    VariableCache().Free();
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    ASSERT_EQ(selector->Draw(), EFI_SUCCESS);
    EXPECT_EQ(selector->Label(), u"tlhIngan Hol") << "a language that the table lacks shows its own name";
}

TEST_F(LanguageSelection, AnotherLanguageAppliesAtOnce)
{
    application->repaintScreen = false;
    // Row 2 is ja-JP. The write reaches NVRAM within the choice itself, with no separate save.
    Choose(2);
    EXPECT_EQ(machine_.Nvram().Read(u"PlatformLang"), Text("ja-JP"));
    EXPECT_EQ(CurrentLanguage(), "ja-JP");
    EXPECT_TRUE(application->repaintScreen);
    selector->Draw();
    EXPECT_EQ(selector->Label(), u"日本語");
}

TEST_F(LanguageSelection, TheSameLanguageClosesTheListWithoutAWrite)
{
    application->repaintScreen = false;
    // Row 0 is en-US, the language already stored, so the popup closes and the repaint flag stays
    // as it was cleared.
    Choose(0);
    EXPECT_EQ(machine_.Nvram().Read(u"PlatformLang"), Text("en-US"));
    EXPECT_EQ(CurrentLanguage(), "en-US");
    EXPECT_FALSE(application->repaintScreen);
}

TEST_F(LanguageSelection, AUserWithASetupPasswordCannotOpenTheList)
{
    std::vector<u8> passwords(PasswordRecordSize, 0);
    // One nonzero byte in an otherwise zero record is enough, together with the User level, to
    // keep the list shut.
    passwords[0] = 'a';
    ASSERT_EQ(VariableCache().WriteValue(Variable::Passwords, 0, passwords), EFI_SUCCESS);
    SetAccessLevel(AccessLevel::User);
    selector->Draw();
    selector->OpenLanguageList();
    EXPECT_EQ(selector->Popup(), nullptr);
    // The password record stays in place, so the list opening now shows that the access level made
    // the difference.
    SetAccessLevel(AccessLevel::Administrator);
    selector->OpenLanguageList();
    EXPECT_NE(selector->Popup(), nullptr);
}

}  // namespace

namespace {

TEST(LanguageButton, EveryPageOfSetupHasItWhereverTheLanguageQuestionStands)
{
    Machine machine;
    machine.EnterSetup();
    machine.Run([] {
        const ApplicationObject& application = *Application();
        ASSERT_TRUE(application.languageQuestion.has_value());
        for (u32 index = 0; index < application.PageCount(); ++index) {
            const PageObject* page = application.Page(index);
            // A page index may have no page object; such gaps are passed over, not counted as
            // failures.
            if (!page)
                continue;
            const FrameObject* frame = page->FrameOfType(FrameType::LanguageSelector);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->Count(), 1u) << "page " << index;
        }
    });
}

}  // namespace
