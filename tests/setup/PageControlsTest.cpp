#include <gtest/gtest.h>

#include "core/setup/PageControls.h"

namespace {

TEST(PageControls, ATemplatesPromptTakesItsNumberWithoutBeingAFormat)
{
    const struct {
        StringView prompt;
        StringView numbered;
    } cases[] = {
        {u"Boot Option #%d", u"Boot Option #3"},
        {u"Device %02d", u"Device 3"},
        {u"Port %x", u"Port 3"},
        {u"Legacy Devices", u"Legacy Devices"},
        // Another driver's text: nothing but the first number is replaced, and nothing is read for the rest.
        {u"%s at %n%d", u"%s at %n3"},
        {u"%d of %d", u"3 of %d"},
        {u"100%% #%d", u"100% #3"},
        {u"trailing %", u"trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberedPrompt(c.prompt, 3), c.numbered) << UnicodeToAscii(c.prompt);
}

}  // namespace
