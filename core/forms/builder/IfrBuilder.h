// Writes IFR forms in code, so that a form set reads like the pages it describes:
//
//     IfrBuilder ifr;
//     ifr.FormSet({.guid = BoardFormSet, .title = u"Setup"}, [&] {
//         ifr.VarStore(SetupStore, SetupGuid, "Setup", sizeof(SetupRecord));
//         ifr.Form(MainForm, u"Main", [&] {
//             ifr.Subtitle(u"Boot");
//             ifr.Checkbox({.prompt = u"Quiet Boot", .help = u"Shows the logo instead of the POST messages.",
//                           .id = QuietBootQuestion, .varStore = SetupStore, .offset = offsetof(SetupRecord, quiet)},
//                          IfrCheckboxFlags::Default);
//             ifr.SuppressIf([&] { ifr.EqIdVal(QuietBootQuestion, 0); }, [&] {
//                 ifr.OneOf({...}, IfrNumericSize::Size1, [&] {
//                     ifr.Option(u"Logo", 0, IfrOptionFlags::Default);
//                     ifr.Option(u"Black", 1);
//                 });
//             });
//         });
//     });
//     auto list = ifr.PackageList(BoardPackageList);
//
// Texts are given as they read and become strings of the builder's own string package, or as ids of strings that are
// packed elsewhere. A body is code that writes the opcodes inside a scope; an opcode written without one opens none.
// The board, the tests and the build-time programs all write their forms with it, so it needs nothing but the
// standard library and the support library's byte views.
#pragma once

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Result.h"
#include "core/support/Bytes.h"
#include "uefi/Ifr.h"

// Code that writes the opcodes inside a scope. It only refers to the callable, which must outlive the call that it is
// passed to, as a lambda written in the call's arguments does.
class IfrBody {
public:
    IfrBody() = default;

    template <typename F>
        requires std::invocable<const F&> && (!std::same_as<std::remove_cvref_t<F>, IfrBody>)
    IfrBody(const F& code) : code_(&code), call_([](const void* code) { (*static_cast<const F*>(code))(); })
    {
    }

    explicit operator bool() const { return call_ != nullptr; }
    void operator()() const { call_(code_); }

private:
    const void* code_ = nullptr;
    void (*call_)(const void*) = nullptr;
};

// A text of the forms: an id of a string that is packed elsewhere, or the text itself, which the builder gives an id.
class IfrText {
public:
    IfrText() = default;
    IfrText(StringId id) : id_(id) {}
    template <usize N>
    IfrText(const char16_t (&text)[N]) : text_(text, N - 1), isText_(true)
    {
    }
    explicit IfrText(std::u16string_view text) : text_(text), isText_(true) {}

    bool IsText() const { return isText_; }
    StringId Id() const { return id_; }
    std::u16string_view Text() const { return text_; }

private:
    StringId id_ = 0;
    std::u16string_view text_;
    bool isText_ = false;
};

// The header of every question.
struct IfrQuestion {
    IfrText prompt;
    IfrText help;
    QuestionId id = 0;
    u16 varStore = 0;  // 0: the question keeps no value of its own.
    u16 offset = 0;    // In a buffer store; for a name/value store, the id of the value's name (IfrBuilder::Intern).
    IfrQuestionFlags flags = IfrQuestionFlags::None;
};

// The limits of a NUMERIC question, in the size that the question stores.
struct IfrRange {
    u64 minimum = 0;
    u64 maximum = 0;
    u64 step = 0;
};

struct IfrFormSetInfo {
    Guid guid;
    IfrText title;
    IfrText help;
    std::vector<Guid> classGuids = {PlatformSetupFormSetGuid};  // At most three.
};

// A text in another language; an empty view keeps the text as it reads.
using IfrTranslator = std::u16string_view (*)(std::u16string_view text, std::string_view language);

struct IfrFormMapMethod {
    IfrText title;
    Guid method;
};

class IfrBuilder {
public:
    // Texts given as they read get ids from `firstStringId` on, so that they can follow strings packed elsewhere.
    explicit IfrBuilder(StringId firstStringId = 1);

    // Form sets and forms.
    IfrBuilder& FormSet(const IfrFormSetInfo& info, IfrBody body);
    IfrBuilder& Class(u16 formSetClass);
    IfrBuilder& Subclass(u16 subclass);
    IfrBuilder& DefaultStore(IfrText name, u16 defaultId);
    IfrBuilder& Form(FormId id, IfrText title, IfrBody body);
    IfrBuilder& FormMap(FormId id, const std::vector<IfrFormMapMethod>& methods, IfrBody body);

    // Variable stores. Names are ASCII.
    IfrBuilder& VarStore(u16 id, const Guid& guid, std::string_view name, u16 size);
    IfrBuilder& VarStoreEfi(u16 id, const Guid& guid, u32 attributes, std::string_view name, u16 size);
    IfrBuilder& VarStoreNameValue(u16 id, const Guid& guid);
    IfrBuilder& VarStoreDevice(IfrText devicePath);

    // Statements.
    IfrBuilder& Subtitle(IfrText prompt, IfrText help = {}, u8 flags = 0, IfrBody body = {});
    IfrBuilder& Text(IfrText prompt, IfrText help = {}, IfrText textTwo = {}, IfrBody body = {});
    IfrBuilder& ResetButton(IfrText prompt, IfrText help, u16 defaultId, IfrBody body = {});
    IfrBuilder& Locked();
    IfrBuilder& ModalTag();

    // Questions. The body holds options, defaults, checks and refresh opcodes.
    IfrBuilder& OneOf(const IfrQuestion& question, IfrNumericSize size, IfrBody options);
    IfrBuilder& Numeric(const IfrQuestion& question, IfrNumericSize size, const IfrRange& range, u8 display = 0,
                        IfrBody body = {});
    IfrBuilder& Checkbox(const IfrQuestion& question, IfrCheckboxFlags flags = IfrCheckboxFlags::None,
                         IfrBody body = {});
    IfrBuilder& Password(const IfrQuestion& question, u16 minSize, u16 maxSize, IfrBody body = {});
    IfrBuilder& String(const IfrQuestion& question, u8 minSize, u8 maxSize, u8 flags = 0, IfrBody body = {});
    IfrBuilder& Date(const IfrQuestion& question, u8 flags = 0, IfrBody body = {});
    IfrBuilder& Time(const IfrQuestion& question, u8 flags = 0, IfrBody body = {});
    // The options give the elements' type.
    IfrBuilder& OrderedList(const IfrQuestion& question, u8 maxContainers, IfrValueType elementType, u8 flags,
                            IfrBody options);
    // A configuration string of 0 writes the short form, which has none.
    IfrBuilder& Action(const IfrQuestion& question, IfrText config = {}, IfrBody body = {});

    // References, in the standard's five lengths.
    IfrBuilder& Ref(const IfrQuestion& question, FormId form, IfrBody body = {});
    IfrBuilder& RefQuestion(const IfrQuestion& question, FormId form, QuestionId target, IfrBody body = {});
    IfrBuilder& RefFormSet(const IfrQuestion& question, const Guid& formSet, FormId form, QuestionId target,
                           IfrBody body = {});
    IfrBuilder& RefDevice(const IfrQuestion& question, const Guid& formSet, FormId form, QuestionId target,
                          IfrText devicePath, IfrBody body = {});
    IfrBuilder& RefByValue(const IfrQuestion& question, IfrBody body = {});

    // Inside a question. An option or default without a type takes the question's.
    IfrBuilder& Option(IfrText text, u64 value, IfrOptionFlags flags = IfrOptionFlags::None);
    IfrBuilder& Option(IfrText text, IfrValueType type, u64 value, IfrOptionFlags flags = IfrOptionFlags::None);
    IfrBuilder& Default(u64 value, u16 defaultId = IfrDefaultStandard);
    IfrBuilder& Default(u16 defaultId, IfrValueType type, Bytes value, IfrBody body = {});
    // A default whose value is the expression in the body, inside a VALUE opcode.
    IfrBuilder& DefaultFromExpression(u16 defaultId, IfrBody expression);
    IfrBuilder& Refresh(u8 interval);
    IfrBuilder& RefreshId(const Guid& eventGroup);
    IfrBuilder& GuidOp(const Guid& guid, Bytes data = {});
    IfrBuilder& CheckboxVariant();

    // Conditions over the statements of the body, and checks of a question's value.
    IfrBuilder& SuppressIf(IfrBody condition, IfrBody body);
    IfrBuilder& GrayoutIf(IfrBody condition, IfrBody body);
    IfrBuilder& DisableIf(IfrBody condition, IfrBody body);
    IfrBuilder& NoSubmitIf(IfrText error, IfrBody condition);
    IfrBuilder& InconsistentIf(IfrText error, IfrBody condition);
    IfrBuilder& WarningIf(IfrText warning, u8 timeOut, IfrBody condition);
    IfrBuilder& Rule(u8 id, IfrBody expression);

    // Expressions, in the order of evaluation: operands first.
    IfrBuilder& EqIdVal(QuestionId question, u16 value);
    IfrBuilder& EqIdId(QuestionId a, QuestionId b);
    IfrBuilder& EqIdValList(QuestionId question, std::initializer_list<u16> values);
    IfrBuilder& QuestionRef(QuestionId question);
    IfrBuilder& Uint8(u8 value);
    IfrBuilder& Uint16(u16 value);
    IfrBuilder& Uint32(u32 value);
    IfrBuilder& Uint64(u64 value);
    IfrBuilder& Get(u16 varStore, u16 offset, IfrValueType type);
    IfrBuilder& Set(u16 varStore, u16 offset, IfrValueType type);
    IfrBuilder& StringRef(IfrText text);
    IfrBuilder& Value(IfrBody expression);
    IfrBuilder& Map(IfrBody pairs);
    // Any other expression opcode: its fields, if it has any, as bytes.
    IfrBuilder& Op(IfrOpcode opcode, Bytes fields = {});
    IfrBuilder& Not() { return Op(IfrOpcode::Not); }
    IfrBuilder& And() { return Op(IfrOpcode::And); }
    IfrBuilder& Or() { return Op(IfrOpcode::Or); }
    IfrBuilder& True() { return Op(IfrOpcode::True); }
    IfrBuilder& False() { return Op(IfrOpcode::False); }
    IfrBuilder& This() { return Op(IfrOpcode::This); }

    // For forms that no well-behaved producer writes: any opcode, with or without a scope, and bytes as they are.
    IfrBuilder& Scope(IfrOpcode opcode, Bytes fields, IfrBody body);
    IfrBuilder& End();
    IfrBuilder& Raw(Bytes bytes);

    // The id of a text, which is added to the string package when it is new.
    StringId Intern(IfrText text);

    // What was written. The packages fail with EFI_INVALID_PARAMETER when an opcode was too long for its length
    // byte, a scope is still open or an option had no type to take.
    Bytes Opcodes() const { return opcodes_; }
    EFI_STATUS Status() const;
    Result<std::vector<u8>> FormsPackage() const;
    std::vector<u8> StringPackage(std::string_view language = "en-US", IfrTranslator translate = nullptr) const;
    // The forms and the string package, in one list that the HII database takes.
    Result<std::vector<u8>> PackageList(const Guid& listGuid, std::string_view language = "en-US") const;
    // The same with a string package for each language, the texts translated.
    Result<std::vector<u8>> PackageList(const Guid& listGuid, std::span<const std::string_view> languages,
                                        IfrTranslator translate) const;
    // The texts that were given as they read, in the order of their ids.
    std::vector<std::u16string_view> Texts() const;

private:
    template <typename Record>
    IfrBuilder& Put(Record record, Bytes tail = {}, IfrBody body = {});
    IfrBuilder& Emit(IfrOpcode opcode, Bytes fields, Bytes tail, IfrBody body);
    IfrBuilder& Condition(IfrOpcode opcode, Bytes fields, IfrBody condition, IfrBody body);
    IfrBuilder& Question(IfrOpcode opcode, Bytes fields, IfrValueType type, IfrBody body);
    EfiIfrQuestionHeader Header(const IfrQuestion& question);
    void Fail();

    std::vector<u8> opcodes_;
    usize depth_ = 0;
    bool failed_ = false;
    std::vector<IfrValueType> questionTypes_;  // Of the questions whose scopes are open, innermost last.
    StringId nextString_;
    std::vector<std::pair<StringId, std::u16string>> strings_;  // In the order of their ids.
    std::vector<usize> textOrder_;                              // Positions in strings_, by text.
};
