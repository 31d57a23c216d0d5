#include "ui/controls/EditText.h"

#include <algorithm>

namespace {

// Within the capacity that Reset gave, so that a secret never moves.
void Assign(String& target, StringView text, usize limit)
{
    target.assign(text.substr(0, std::min(limit, text.find(u'\0'))));
}

}  // namespace

void EditText::Reset(StringView initial, usize limit, bool secret)
{
    Wipe();
    secret_ = secret;
    limit_ = limit;
    text_ = String();
    backup_ = String();
    text_.reserve(limit + 1);
    backup_.reserve(limit + 1);
    Assign(text_, initial, limit);
    caret_ = text_.size();
    editing_ = false;
    plainText_ = false;
}

void EditText::SetText(StringView text)
{
    Assign(text_, text, limit_);
    caret_ = std::min(caret_, text_.size());
}

bool EditText::BeginEdit()
{
    if (editing_)
        return false;
    Assign(backup_, text_, limit_);
    editing_ = true;
    caret_ = text_.size();
    plainText_ = true;
    return true;
}

bool EditText::StartFreshEdit()
{
    if (!BeginEdit())
        return false;
    if (secret_)
        std::ranges::fill(text_, u'\0');
    text_.clear();
    caret_ = 0;
    return true;
}

void EditText::Restore()
{
    Assign(text_, backup_, limit_);
    caret_ = text_.size();
    editing_ = false;
}

bool EditText::Insert(char16_t character)
{
    if (text_.size() >= limit_)
        return false;
    caret_ = std::min(caret_, text_.size());
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(caret_), character);
    ++caret_;
    return true;
}

bool EditText::DeleteBackward()
{
    caret_ = std::min(caret_, text_.size());
    if (caret_ == 0)
        return false;
    --caret_;
    text_.erase(caret_, 1);
    return true;
}

bool EditText::DeleteForward()
{
    if (caret_ >= text_.size())
        return false;
    text_.erase(caret_, 1);
    return true;
}

void EditText::MoveCaret(int by)
{
    if (by < 0)
        caret_ = caret_ > 0 ? caret_ - 1 : 0;
    else if (caret_ < text_.size())
        ++caret_;
}

void EditText::Wipe()
{
    if (!secret_)
        return;
    // Erasing moved characters left: the whole capacity holds what was typed.
    WipeString(text_);
    WipeString(backup_);
}
