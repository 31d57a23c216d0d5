// Parsing a driver's forms as setup loads them: a form set of 10,000 questions against one of 1,000, on pages of 100
// questions each. The figure is the larger one's time over the smaller one's, the best of several runs each; the
// parse should grow with the forms and no faster.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "benchmarks/Benchmark.h"
#include "core/forms/FormLists.h"
#include "core/forms/IfrParser.h"
#include "core/forms/builder/IfrBuilder.h"

namespace {

constexpr Guid FormSet = "6A7B8C9D-0E1F-4A2B-8C3D-4E5F6A7B8C9D"_guid;
constexpr Guid Store = "7B8C9D0E-1F2A-4B3C-9D4E-5F6A7B8C9D0E"_guid;
constexpr u32 PerPage = 100;

// Every kind of question that keeps a value, with defaults, conditions and references between the pages. The texts
// are ids, as a driver's own string package would give them.
std::vector<u8> DriverForms(u32 questions)
{
    IfrBuilder ifr;
    const u32 pages = questions / PerPage;
    ifr.FormSet({.guid = FormSet, .title = 1, .help = 2}, [&] {
        ifr.VarStore(1, Store, "Config", 0xFFFF);
        for (u32 page = 0; page < pages; ++page) {
            ifr.Form(static_cast<FormId>(page + 1), 3, [&] {
                for (u32 i = 0; i < PerPage; ++i) {
                    const auto id = static_cast<QuestionId>(page * PerPage + i + 1);
                    const IfrQuestion q{
                        .prompt = 4, .help = 5, .id = id, .varStore = 1, .offset = static_cast<u16>(id % 0xFFF0)};
                    switch (i % 4) {
                    case 0:
                        ifr.Checkbox(q, IfrCheckboxFlags::Default);
                        break;
                    case 1:
                        ifr.SuppressIf([&] { ifr.EqIdVal(static_cast<QuestionId>(id - 1), 0); },
                                       [&] {
                                           ifr.OneOf(q, IfrNumericSize::Size1, [&] {
                                               ifr.Option(6, 0, IfrOptionFlags::Default).Option(7, 1).Option(8, 2);
                                           });
                                       });
                        break;
                    case 2:
                        ifr.Numeric(q, IfrNumericSize::Size2, {.maximum = 1000, .step = 1}, 0,
                                    [&] { ifr.Default(10); });
                        break;
                    default:
                        ifr.Ref({.prompt = 9, .id = id}, static_cast<FormId>((page + 1) % pages + 1));
                        break;
                    }
                }
            });
        }
    });
    return ifr.FormsPackage().value();
}

// A parse of the package, as setup loads a driver's forms.
void Parse(const std::vector<u8>& package)
{
    FormLists lists;
    const FormParseSettings settings;
    FormParser parser(lists, settings);
    if (Failed(parser.ParseFormPackage(package, nullptr)))
        std::exit(1);
}

}  // namespace

int main()
{
    AttachBenchmarkFirmware();

    const std::vector<u8> small = DriverForms(1'000);
    const std::vector<u8> large = DriverForms(10'000);
    const BestPair best = BestSecondsByTurns(9, [&] { Parse(large); }, [&] { Parse(small); });
    std::printf("form_parse_10000_questions_vs_1000 %.2f %.2f\n", best.first / best.second, 15.0);
    return 0;
}
