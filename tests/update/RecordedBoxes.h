// The message boxes of the POST services, through which the tools ask and report: each one is kept, as the user read
// it, and answered from the test's list (the first button when the list is used up).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "PostServicesProtocol.h"
#include "core/support/Protocols.h"

struct RecordedBox {
    std::u16string title;
    std::u16string message;
    u8 type;
};

struct RecordedBoxes {
    static inline std::vector<RecordedBox> shown;
    static inline std::deque<u8> answers;

    static EFI_STATUS EFIAPI Show(const char16_t* title, const char16_t* message, u8 type, u8* result)
    {
        shown.push_back({title, message, type});
        const u8 answer = answers.empty() ? 0 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (result)
            *result = answer;
        return EFI_SUCCESS;
    }

    PostServicesProtocol post{};
    RecordedBoxes()
    {
        shown.clear();
        answers.clear();
        post.ShowPostMessageBox = Show;
        InstallProtocol(post);
    }

    static std::u16string Messages()
    {
        std::u16string all;
        for (const RecordedBox& box : shown)
            all += box.message + u"|";
        return all;
    }
};
