// The one way through IFR bytes: an opcode is its code, then a length byte whose low seven bits give its size and whose
// bit 7 opens a scope; END closes the innermost scope. Forms come from other drivers, so every step is checked against
// the end of the bytes, and an opcode shorter than its header or than what remains is an error, never a hang or a
// read beyond.
#pragma once

#include <cstring>
#include <memory>

#include "Result.h"
#include "core/support/Bytes.h"
#include "core/support/Pool.h"
#include "uefi/Ifr.h"

class IfrOp {
public:
    // The opcode at the start of `rest`, which runs to the end of the opcodes that hold it.
    static Result<IfrOp> At(Bytes rest);

    IfrOpcode Opcode() const { return static_cast<IfrOpcode>(rest_[0]); }
    u8 Length() const { return static_cast<u8>(rest_[1] & IfrLengthBits); }
    bool OpensScope() const { return (rest_[1] & IfrScopeBit) != 0; }
    bool Is(IfrOpcode opcode) const { return Opcode() == opcode; }

    const u8* Address() const { return rest_.data(); }
    Bytes Data() const { return rest_.first(Length()); }
    Bytes Rest() const { return rest_; }
    bool IsLast() const { return rest_.size() == Length(); }
    Result<IfrOp> Next() const { return At(rest_.subspan(Length())); }

    // The opcode as its record; an opcode shorter than the record is an error.
    template <PlainValue Record>
    Result<Record> Read() const
    {
        if (Length() < sizeof(Record))
            return Error(EFI_COMPROMISED_DATA);
        Record record;
        std::memcpy(static_cast<void*>(&record), rest_.data(), sizeof(Record));
        return record;
    }

    // The bytes behind the first `offset` of the opcode, up to its end.
    Bytes Tail(usize offset) const { return offset < Length() ? Data().subspan(offset) : Bytes{}; }

private:
    explicit IfrOp(Bytes rest) : rest_(rest) {}

    Bytes rest_;
};

// Walks the scope of `start`, `start` included: the depth rises at every opcode that opens a scope and falls at every
// END, and the walk ends when it is back at 0, so an opcode without a scope is walked alone. `visit(op, depth)` sees
// each opcode with the depth at which it stands: 0 for `start`, 1 for what its scope holds and the END that closes
// it. It returns true to go on. Bytes that end inside the scope are EFI_COMPROMISED_DATA.
template <typename Visit>
EFI_STATUS WalkScope(IfrOp start, Visit&& visit)
{
    IfrOp op = start;
    usize depth = 0;
    for (;;) {
        if (!visit(static_cast<const IfrOp&>(op), depth))
            return EFI_SUCCESS;
        if (op.Is(IfrOpcode::End)) {
            if (depth > 0 && --depth == 0)
                return EFI_SUCCESS;
        } else if (op.OpensScope()) {
            ++depth;
        }
        if (depth == 0)
            return EFI_SUCCESS;
        op = TRY(op.Next());
    }
}

// Walks every opcode of `opcodes` in order; `visit(op)` returns true to go on.
template <typename Visit>
EFI_STATUS WalkOpcodes(Bytes opcodes, Visit&& visit)
{
    while (!opcodes.empty()) {
        const IfrOp op = TRY(IfrOp::At(opcodes));
        if (!visit(op))
            return EFI_SUCCESS;
        opcodes = opcodes.subspan(op.Length());
    }
    return EFI_SUCCESS;
}

// The opcode at an address that a record holds; EFI_NOT_FOUND when no live source holds it.
Result<IfrOp> IfrOpAt(const u8* address);
// At a load of the image: the sources that an earlier load kept alive are gone with its memory. The image's own
// sources stay.
void ForgetIfrSources();

// IFR bytes that records point into. While one lives, an opcode address that a record holds can be walked up to the
// end of the bytes around it, and no further.
class IfrSource {
public:
    // Keeps a copy of the bytes.
    static Result<std::shared_ptr<IfrSource>> CopyOf(Bytes bytes);
    // Bytes that someone else owns, for as long as this lives.
    explicit IfrSource(Bytes view);
    // Bytes of the image's own, for a source that the image keeps in its own storage: every load of the image walks
    // them, also a load that finds the source made by an earlier one.
    enum class OfTheImage { Lasting };
    IfrSource(OfTheImage, Bytes view);
    explicit IfrSource(Buffer bytes);
    ~IfrSource();
    IfrSource(const IfrSource&) = delete;
    IfrSource& operator=(const IfrSource&) = delete;

    Bytes View() const { return view_; }

private:
    friend Result<IfrOp> IfrOpAt(const u8* address);
    IfrSource*& List() const;
    void Link();

    Buffer owned_;
    Bytes view_;
    bool lasting_ = false;
    IfrSource* next_ = nullptr;
    IfrSource* previous_ = nullptr;
};

inline Result<IfrOp> IfrOpAt(u64 address)
{
    return IfrOpAt(reinterpret_cast<const u8*>(address));
}
inline u64 AddressOf(const IfrOp& op)
{
    return reinterpret_cast<u64>(op.Address());
}
