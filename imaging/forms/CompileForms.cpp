// Compiles the board's forms for the setup data: writes them with the same code that the board publishes them with,
// parses them with the engine's own parser on the hosted firmware, and writes the records that it made, with the
// addresses of opcodes turned into offsets into the forms package. The setup-data packer takes it from there.
//
// The output is JSON: {"package_length": n, "form_sets": [...], "pages": ["hex", ...], "controls": "hex",
// "variables": ["hex", ...]}, page 0 being the root page.
#include <cstdio>
#include <span>
#include <string>

#include "board/FormTexts.h"
#include "board/forms/BoardForms.h"
#include "core/forms/FormLists.h"
#include "core/forms/IfrParser.h"
#include "core/support/HiiStrings.h"
#include "tests/firmware/Machine.h"
#include "uefi/HiiDatabase.h"

namespace {

constexpr Guid CompiledListGuid = "2F8E5A71-4C3B-4D6E-9A0F-1B2C3D4E5F60"_guid;

std::string Hex(Bytes bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (u8 byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::string Utf8(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t c : text) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | c >> 6);
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | c >> 12);
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// The forms are written in English: every text of theirs needs a row of the board's form texts, or setup would show
// it in English whatever the language.
bool EveryTextTranslated(const IfrBuilder& ifr)
{
    bool whole = true;
    for (const std::u16string_view text : ifr.Texts()) {
        std::string missing;
        for (const std::string_view language : std::span(BoardFormLanguages).subspan(1)) {
            if (TranslateBoardText(text, language).empty())
                missing += (missing.empty() ? "" : ", ") + std::string(language);
        }
        if (!missing.empty()) {
            std::fprintf(stderr, "board forms: \"%s\" has no %s text in assets/strings/board/Forms.toml\n",
                         Utf8(text).c_str(), missing.c_str());
            whole = false;
        }
    }
    return whole;
}

// An opcode address as an offset from `from`; 0 for none.
u64 OffsetIn(u64 address, u64 from)
{
    if (address == 0)
        return 0;
    return address - from;
}

int Compile(const char* output)
{
    hosted::Machine machine;
    machine.Attach();
    if (Failed(LocateHiiProtocols()))
        return 1;
    IfrBuilder ifr;
    WriteBoardForms(ifr);
    if (!EveryTextTranslated(ifr))
        return 1;
    const auto list = ifr.PackageList(CompiledListGuid);
    const auto forms = ifr.FormsPackage();
    if (!list || !forms)
        return 1;
    HiiHandle handle = nullptr;
    if (Failed(Hii().database->NewPackageList(
            Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()), nullptr, &handle)))
        return 1;
    const auto package = IfrSource::CopyOf(*forms);
    if (!package)
        return 1;
    const Bytes bytes = (*package)->View();
    const u64 base = reinterpret_cast<u64>(bytes.data());

    std::string json = "{\"package_length\": " + std::to_string(bytes.size()) + ", \"pages\": [";
    {
        FormLists lists;
        FormParseSettings settings;
        if (!lists.StoreControl(BytesOf(SetupControlRecord{})))
            return 1;
        FormParser parser(lists, settings);
        if (Failed(parser.ParseFormPackage(bytes, handle)))
            return 1;

        for (u32 index = 0; index < lists.PageCount(); ++index) {
            SetupPageRecord& page = lists.Page(index);
            page.package = nullptr;
            const usize size = sizeof(SetupPageRecord) + sizeof(u32) * usize{page.controlCount};
            json += (index ? ", \"" : "\"") + Hex(Bytes(reinterpret_cast<const u8*>(&page), size)) + "\"";
        }
        json += "], \"controls\": \"";
        // The control area, record by record: each at a multiple of 8, as the parser stored it.
        std::vector<u8> area(lists.ControlArea().View().begin(), lists.ControlArea().View().end());
        for (usize at = 0; at + sizeof(SetupControlRecord) <= area.size();) {
            SetupControlRecord head;
            std::memcpy(static_cast<void*>(&head), area.data() + at, sizeof(head));
            const u64 question = head.question;
            head.question = OffsetIn(question, base);
            head.condition = OffsetIn(head.condition, question ? question : base);
            head.package = nullptr;
            std::memcpy(area.data() + at, &head, sizeof(head));
            const usize size = ControlRecordSize(head.valueWidth, head.extraDefaultCount);
            at += (size + 7) / 8 * 8;
        }
        json += Hex(area) + "\", \"variables\": [";
        for (u32 index = 0; index < lists.VariableCount(); ++index) {
            SetupVariableRecord variable = lists.Variable(index);
            variable.package = nullptr;
            json += (index ? ", \"" : "\"") + Hex(BytesOf(variable)) + "\"";
        }
        json += "], \"form_sets\": [";
        for (u32 index = 0; index < lists.FormSetCount(); ++index)
            json += (index ? ", \"" : "\"") + Hex(BytesOf(lists.FormSet(index))) + "\"";
        json += "]}\n";
        QuestionRefreshEvents().Clear();
    }
    Hii().database->RemovePackageList(Hii().database, handle);

    FILE* file = std::fopen(output, "wb");
    if (!file)
        return 1;
    std::fwrite(json.data(), 1, json.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.json\n", argv[0]);
        return 2;
    }
    return Compile(argv[1]);
}
