// A mail client for the tests whose server takes what it is sent, or refuses at a chosen step; the test points
// ScriptedMail::current at its script.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/MailClient.h"
#include "update/flash/FlashScreens.h"

struct ScriptedMail {
    EFI_STATUS openStatus = EFI_SUCCESS;
    EFI_STATUS connectStatus = EFI_SUCCESS;
    EFI_STATUS sendStatus = EFI_SUCCESS;
    std::u16string sender;
    std::string subject, body, recipient;
    std::vector<std::pair<std::u16string, std::vector<u8>>> attachments;
    int opened = 0;
    int closed = 0;
    // What the progress box said, and where its bar stood, after the client's first step.
    std::u16string shownWhileSending;
    u32 percentWhileSending = 0;

    static inline ScriptedMail* current = nullptr;
};

inline const MailClientProtocol ScriptedMailClient{
    .Open =
        [](void** context, const char16_t* sender) EFIAPI {
            ScriptedMail::current->sender = sender;
            *context = ScriptedMail::current;
            ScriptedMail::current->opened += Succeeded(ScriptedMail::current->openStatus);
            return ScriptedMail::current->openStatus;
        },
    .Close =
        [](void*, MailClientProtocol*) EFIAPI {
            ++ScriptedMail::current->closed;
            return EFI_SUCCESS;
        },
    .Connect = [](void*) EFIAPI { return ScriptedMail::current->connectStatus; },
    .Disconnect = [](void*, MailClientProtocol*) EFIAPI { return EFI_SUCCESS; },
    .Send =
        [](void*, const char* subject, const char* body, u16 count, const MailAttachment* attachments,
           MailProgressCallback progress, const char* recipient) EFIAPI {
            ScriptedMail::current->subject = subject;
            ScriptedMail::current->body = body;
            ScriptedMail::current->recipient = recipient;
            for (u16 i = 0; i < count; ++i)
                ScriptedMail::current->attachments.emplace_back(
                    attachments[i].name,
                    std::vector<u8>(attachments[i].data, attachments[i].data + attachments[i].size));
            progress(1);
            ScriptedMail::current->shownWhileSending = ProgressPopupMessage();
            ScriptedMail::current->percentWhileSending = ProgressPopupPercent();
            return ScriptedMail::current->sendStatus;
        },
};
