#include "core/forms/IfrWalk.h"

#include "core/support/EarlierLoad.h"

Result<IfrOp> IfrOp::At(Bytes rest)
{
    if (rest.size() < sizeof(EfiIfrOpHeader))
        return Error(EFI_COMPROMISED_DATA);
    // A length below the header's would never move the walk on.
    const usize length = rest[1] & IfrLengthBits;
    if (length < sizeof(EfiIfrOpHeader) || length > rest.size())
        return Error(EFI_COMPROMISED_DATA);
    return IfrOp(rest);
}

namespace {

// The sources that are alive, most recent first. A handful of form packages at most.
constinit IfrSource* sources = nullptr;
// The image's own, which outlive every load.
constinit IfrSource* lastingSources = nullptr;

}  // namespace

Result<std::shared_ptr<IfrSource>> IfrSource::CopyOf(Bytes bytes)
{
    auto copy = TRY(Buffer::CopyOf(bytes));
    std::shared_ptr<IfrSource> source(new (std::nothrow) IfrSource(std::move(copy)));
    if (!source)
        return Error(EFI_OUT_OF_RESOURCES);
    return source;
}

IfrSource::IfrSource(Bytes view) : view_(view)
{
    Link();
}

IfrSource::IfrSource(Buffer bytes) : owned_(std::move(bytes)), view_(owned_.AsBytes())
{
    Link();
}

IfrSource::IfrSource(OfTheImage, Bytes view) : view_(view), lasting_(true)
{
    Link();
}

IfrSource*& IfrSource::List() const
{
    return lasting_ ? lastingSources : sources;
}

void IfrSource::Link()
{
    IfrSource*& list = List();
    next_ = list;
    if (next_)
        next_->previous_ = this;
    list = this;
}

IfrSource::~IfrSource()
{
    if (previous_)
        previous_->next_ = next_;
    else
        List() = next_;
    if (next_)
        next_->previous_ = previous_;
}

void ForgetIfrSources()
{
    ForgetLeftByEarlierLoad(sources);
}

Result<IfrOp> IfrOpAt(const u8* address)
{
    for (const IfrSource* list : {sources, lastingSources}) {
        for (const IfrSource* source = list; source; source = source->next_) {
            const Bytes view = source->View();
            if (address >= view.data() && address < view.data() + view.size())
                return IfrOp::At(view.subspan(static_cast<usize>(address - view.data())));
        }
    }
    return Error(EFI_NOT_FOUND);
}
